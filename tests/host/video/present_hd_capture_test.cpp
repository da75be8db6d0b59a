// The high-resolution Mode 7 hand-off of present_frame: which frames hand a
// capture to the OpenGL backend, the overlay rows taken from the capture, and
// the HUD drawn into them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/video/gl_backend.h"
#include "host/config/host_config.h"
#include "host/video/present.h"
#include "ppu/debug/mode7_capture.h"
#include "src/gen/game_descriptor.h"
#include "tests/support/snes_runner.h"

namespace {

// Pixels the fake backend hands out. Each begin call refills them with zeros, so any nonzero pixel
// found later was written by present_frame.
std::vector<uint32_t> presented_surface;
void presented_begin(int width, int height, uint32_t** pixels, int* pitch) {
    presented_surface.assign((size_t)width * height, 0);
    *pixels = presented_surface.data();
    *pitch = width * 4;
}
void presented_end() {}

// Capture the descriptor hook returns. TearDown frees it, and the case loop frees each case's set
// itself before making the next one.
ppu_capture_set* descriptor_set;
ppu_capture_set* descriptor_capture() { return descriptor_set; }

// Tags a pixel with its own coordinates: the top bit set, y from bit 12 up and x in the low bits.
// For example, (255, 223) gives 0x800DF0FF, so a row or column copied to the wrong place shows up
// as a different value.
uint32_t overlay_pixel(uint32_t x, uint32_t y) { return 0x80000000u | y << 12 | x; }

// Native-state lines whose second pixel area carries a recognisable overlay.
ppu_capture_set* make_set(uint32_t width, uint32_t lines) {
    ppu_capture_set* set = ppu_capture_set_create(width, lines);
    // One scratch line is filled and passed for every row. Its first ppu_capture_max_width entries
    // are the native area, and the entries after them are the overlay area. It is freed once all
    // rows are put.
    auto* line = static_cast<ppu_capture_line*>(std::calloc(1, sizeof(ppu_capture_line)));
    for (uint32_t y = 0; y < lines; ++y) {
        line->state = ppu_capture_native;
        for (uint32_t x = 0; x < width; ++x) {
            line->pixels[x] = 0x00112233;
            line->pixels[ppu_capture_max_width + x] = overlay_pixel(x, y);
        }
        ppu_capture_set_put_line(set, y, line);
    }
    std::free(line);
    // A set made by ppu_capture_set_create with no lines and never completed is not handed over,
    // as AnIncompleteCaptureIsNotHanded checks.
    ppu_capture_set_complete(set);
    return set;
}

class PresentHdCapture : public ::testing::Test {
protected:
    host_config saved{};
    game_descriptor descriptor{};

    void SetUp() override {
        // The global config is saved for TearDown. The three settings below are the matching case,
        // and each entry in FramesThatHandNothingOver departs from them in one way; output method
        // 0 is the SDL renderer case.
        saved = g_config;
        g_config.mode7_enabled = 1;
        g_config.frame_blend = 0;
        g_config.output_method = 2;
        descriptor.hd_capture_hook = descriptor_capture;
        present_set_descriptor(&descriptor);
        present_set_window(nullptr);
        // Only begin_frame and end_frame are installed, so present_frame draws into
        // presented_surface.
        host_present_ops = present_ops{nullptr, nullptr, nullptr, presented_begin, presented_end, nullptr};
        // Drops any capture handed over by an earlier test, so handed() reflects only this test's
        // frame.
        gl_set_hd_capture(nullptr, nullptr, 0);
    }
    void TearDown() override {
        ppu_capture_set_free(descriptor_set);
        descriptor_set = nullptr;
        gl_set_hd_capture(nullptr, nullptr, 0);
        host_present_ops = present_ops{};
        present_set_descriptor(nullptr);
        g_config = saved;
    }
    // The out-parameters are optional, so the no-hand-off cases can ask for the set alone.
    const ppu_capture_set* handed(const uint32_t** overlay = nullptr, int* pitch = nullptr) {
        return gl_hd_capture_handed(overlay, pitch);
    }
};

TEST_F(PresentHdCapture, AMatchingCaptureIsHandedWithItsOverlayRows) {
    descriptor_set = make_set(256, 224);
    present_frame();
    const uint32_t* overlay = nullptr;
    int pitch = 0;
    ASSERT_EQ(handed(&overlay, &pitch), descriptor_set);
    // The overlay is hd_capture_pixels with a pitch of 1024 bytes. Its rows are the 256-pixel
    // raster width, not ppu_capture_max_width.
    EXPECT_EQ(overlay, hd_capture_pixels);
    EXPECT_EQ(pitch, 256 * 4);
    EXPECT_EQ(hd_capture_valid, 0) << "valid only until the hand-off";
    ASSERT_GE(hd_capture_capacity, 256u * 224u);
    EXPECT_EQ(hd_capture_pixels[0], overlay_pixel(0, 0));
    // In a 256 x 224 raster the last pixel is at index 223 * 256 + 255 = 57343. It must hold
    // overlay_pixel(255, 223), which shows the rows were taken in order from the second area.
    EXPECT_EQ(hd_capture_pixels[223 * 256 + 255], overlay_pixel(255, 223));
    // The first pixel stays 0. It is not the capture's native colour 0x00112233.
    EXPECT_EQ(presented_surface[0], 0u) << "the presented frame is the host frame, not the capture";
}

TEST_F(PresentHdCapture, FramesThatHandNothingOver) {
    struct hand_off_case {
        const char* why;
        uint32_t width, lines;
        uint8_t mode7, frame_blend, output_method;
    } cases[] = {
        {"capture one line short", 256, 223, 1, 0, 2},
        {"capture wider than the raster", 512, 224, 1, 0, 2},
        {"frame blending wins", 256, 224, 1, 1, 2},
        {"Mode 7 re-rendering off", 256, 224, 0, 0, 2},
        {"SDL renderer output", 256, 224, 1, 0, 0},
    };
    // Clearing the hand-off before each frame means a set handed over in an earlier iteration
    // cannot satisfy the check.
    for (const auto& c : cases) {
        descriptor_set = make_set(c.width, c.lines);
        g_config.mode7_enabled = c.mode7;
        g_config.frame_blend = c.frame_blend;
        g_config.output_method = c.output_method;
        gl_set_hd_capture(nullptr, nullptr, 0);
        present_frame();
        EXPECT_EQ(handed(), nullptr) << c.why;
        EXPECT_EQ(hd_capture_valid, 0) << c.why;
        // The next case replaces descriptor_set. Setting it to null leaves nothing for TearDown to
        // free.
        ppu_capture_set_free(descriptor_set);
        descriptor_set = nullptr;
    }
}

TEST_F(PresentHdCapture, AnIncompleteCaptureIsNotHanded) {
    descriptor_set = ppu_capture_set_create(256, 224);  // no lines recorded
    present_frame();
    EXPECT_EQ(handed(), nullptr);
}

TEST_F(PresentHdCapture, HudImagesAreBlendedIntoTheOverlayScaledAndClipped) {
    descriptor_set = make_set(256, 224);
    present_frame();  // sizes hd_capture_pixels to the raster
    ASSERT_GE(hd_capture_capacity, 256u * 224u);
    // Every pixel is set to opaque 0xFF204060, so any pixel the draw does not touch can be checked
    // against that value.
    for (uint64_t i = 0; i < 256u * 224u; ++i) hd_capture_pixels[i] = 0xFF204060;
    // 4 x 2 image: left half opaque red, right half half-transparent white.
    const uint32_t image[8] = {0xFFFF0000, 0xFFFF0000, 0x80FFFFFF, 0x80FFFFFF,
                               0xFFFF0000, 0xFFFF0000, 0x80FFFFFF, 0x80FFFFFF};
    // Halved (divisor 2) to 2 x 1 at the right edge, so its second column is
    // the last of the raster and a third would be clipped.
    hd_capture_draw_image(image, 4, 2, 254, 10, 2, 1, 256, 224);
    EXPECT_EQ(hd_capture_pixels[10 * 256 + 254], 0xFFFF0000u) << "column 0 takes source column 0";
    // Column 1 takes source column 1 x 4 / 2 = 2: white at alpha 128 over
    // 0x204060: (255 x 128 + c x 127) / 255 per channel.
    const uint32_t r = (255 * 128 + 0x20 * 127) / 255, g = (255 * 128 + 0x40 * 127) / 255,
                   b = (255 * 128 + 0x60 * 127) / 255, a = 128 + 255 * 127 / 255;
    // With the numbers filled in, red is 36704 / 255 = 143 and alpha is 128 + 127 = 255, so an
    // opaque destination stays opaque.
    EXPECT_EQ(hd_capture_pixels[10 * 256 + 255], a << 24 | r << 16 | g << 8 | b);
    EXPECT_EQ(hd_capture_pixels[11 * 256 + 254], 0xFF204060u) << "one row only";
    // The column left of x = 254 is untouched.
    EXPECT_EQ(hd_capture_pixels[10 * 256 + 253], 0xFF204060u);
    // Over a transparent destination the alpha is the image's own.
    hd_capture_pixels[0] = 0;
    // This one-pixel image starts at source pixel 2, the half-transparent white 0x80FFFFFF, and is
    // drawn at divisor 1.
    hd_capture_draw_image(image + 2, 1, 1, 0, 0, 1, 1, 256, 224);
    // With destination alpha 0, each colour channel is 255 x 128 / 255 = 128 and alpha is 128,
    // which gives 0x80808080.
    EXPECT_EQ(hd_capture_pixels[0], 0x80808080u);
}

// The picture unit records its Mode 7 lines only while the OpenGL output
// re-renders them from its own capture.
TEST(PresentHdCaptureAttach, TheCaptureFollowsTheOutputAndTheDescriptor) {
    // A real ROM is loaded so that unit->capture belongs to a running picture unit.
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "smoke"))) << runner.error();
    ppu* unit = runner.system()->ppu;
    const host_config saved = g_config;
    game_descriptor with_hook{};
    with_hook.hd_capture_hook = descriptor_capture;
    struct attach_case {
        const char* why;
        uint8_t mode7, output_method;
        const game_descriptor* descriptor;
        bool attached;
    } cases[] = {
        {"OpenGL with Mode 7 re-rendering", 1, 2, nullptr, true},
        {"SDL renderer", 1, 0, nullptr, false},
        {"OpenGL again", 1, 2, nullptr, true},
        {"Mode 7 re-rendering off", 0, 2, nullptr, false},
        {"the descriptor has its own capture", 1, 2, &with_hook, false},
    };
    // The cases run in order on the same unit. "OpenGL again" therefore checks that the capture is
    // attached again after the SDL case took it away. Each change takes effect only through
    // update_raster_geometry.
    for (const auto& c : cases) {
        g_config.mode7_enabled = c.mode7;
        g_config.output_method = c.output_method;
        present_set_descriptor(c.descriptor);
        update_raster_geometry();
        if (c.attached) {
            ASSERT_NE(hd_capture, nullptr) << c.why;
            EXPECT_EQ(unit->capture, hd_capture) << c.why;
            EXPECT_EQ(hd_capture->line_count, (uint32_t)raster_height) << c.why;
        } else {
            EXPECT_EQ(unit->capture, nullptr) << c.why;
        }
    }
    // Putting the descriptor, config and geometry back leaves the picture unit as other tests
    // expect it.
    present_set_descriptor(nullptr);
    g_config = saved;
    update_raster_geometry();
}

}  // namespace
