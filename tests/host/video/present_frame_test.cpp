/*
 * Drives present_frame through a memory backend installed in host_present_ops. The backend counts
 * begin and end calls and hands out a surface wider than any raster, prefilled with 0xDEADBEEF so
 * unwritten pixels show. Before each test the fixture clears the screenshot environment variables,
 * resets screenshot state, installs a zeroed game_descriptor and recomputes the raster geometry.
 * Tests then fill host_frame_buffer with a coordinate pattern and check copying, geometry clamping
 * and stride, the rasterizer hook, thumbnails, HUD compositing, frame blending, one-shot and
 * ranged screenshots, and the present log. write_ppm, including under a simulated full disk, and
 * overlay_blit_alpha are also tested directly.
 */
#include "host/video/present.h"

#include <SDL.h>
#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/video/frame_blend.h"
#include "host/config/host_config.h"
#include "host/video/sdl_renderer.h"
#include "persist/overlay/hud.h"
#include "src/gen/game_descriptor.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_paths.h"

namespace {

// A backend that hands out a plain memory surface with a wide pitch, so a
// test can see what present_frame delivered.
struct memory_backend {
    // Rebuilt by every begin call and filled with 0xDEADBEEF, so pixels that present_frame did not
    // write keep that value.
    std::vector<uint32_t> surface;
    // Surface row width in pixels; 1100 is wider than the 1024-pixel widest raster, so a column
    // past the raster can always be read.
    int pitch_pixels = 1100;
    // Counts of begin and end calls, used to check that present_frame pairs them.
    int begins = 0, ends = 0;
    // When false, begin returns without setting the pixel pointer or the pitch.
    bool give_pixels = true;
};
memory_backend backend;

// Allocates height rows of pitch_pixels each and reports the pitch in bytes, 4 per pixel; the
// pitch alone sets the row length, so width is unused.
void mem_begin(int width, int height, uint32_t** pixels, int* pitch) {
    ++backend.begins;
    if (!backend.give_pixels) return;
    backend.surface.assign((size_t)backend.pitch_pixels * height, 0xDEADBEEF);
    (void)width;
    *pixels = backend.surface.data();
    *pitch = backend.pitch_pixels * 4;
}
void mem_end() { ++backend.ends; }
// Reports a fixed 640 x 480 output size.
void mem_size(int* w, int* h) {
    *w = 640;
    *h = 480;
}

int count_lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class PresentFrame : public ::testing::Test {
protected:
    game_descriptor descriptor{};

    void SetUp() override {
        backend = memory_backend{};
        // Only the size, begin and end slots of the ops table are set; the others stay null.
        host_present_ops = present_ops{nullptr, nullptr, mem_size, mem_begin, mem_end, nullptr};
        // Clearing these keeps screenshot and log settings from the surrounding environment out of
        // every test.
        for (const char* name : {"OSTREL_SCREENSHOT", "OSTREL_SCREENSHOT_FRAME",
                                 "OSTREL_SCREENSHOT_DIR", "OSTREL_PRESENT_LOG",
                                 "OSTREL_SCREENSHOT_FROM", "OSTREL_SCREENSHOT_TO",
                                 "OSTREL_SCREENSHOT_EVERY"})
            unsetenv(name);
        // Screenshot state is reset, and the zeroed descriptor is installed with no window, frame
        // count 0 and blending off, so each test starts from the same state.
        present_screenshot_reset();
        present_set_descriptor(&descriptor);
        present_set_window(nullptr);
        host_frames_done = 0;
        g_config.frame_blend = 0;
        // A recognisable frame: pixel (x, y) = y << 12 | x, rows at the stride
        // the geometry hands the picture unit.
        update_raster_geometry();
    }
    void TearDown() override {
        present_screenshot_reset();
        present_set_descriptor(nullptr);
        host_present_ops = present_ops{};
    }
    void fill_frame() {
        // The stride is kept in bytes; dividing by 4 gives pixels, so the default 256-wide raster
        // with 1024 bytes gives 256.
        const int stride = (int)host_frame_buffer_stride_bytes / 4;
        for (int y = 0; y < raster_height; ++y)
            for (int x = 0; x < raster_width; ++x)
                host_frame_buffer[y * stride + x] = (uint32_t)(y << 12 | x);
    }
    // Reads the backend surface at its own pitch, not at the raster stride.
    uint32_t surface_at(int x, int y) { return backend.surface[(size_t)y * backend.pitch_pixels + x]; }
};

TEST_F(PresentFrame, CopiesTheFrameToTheBackendAtItsPitch) {
    fill_frame();
    present_frame();
    ASSERT_EQ(backend.begins, 1);
    EXPECT_EQ(backend.ends, 1);
    // The zeroed descriptor gives the default 256 x 224 raster.
    EXPECT_EQ(raster_width, 256);
    EXPECT_EQ(raster_height, 224);
    EXPECT_EQ(surface_at(0, 0), 0u);
    EXPECT_EQ(surface_at(255, 223), (223u << 12) | 255u);
    EXPECT_EQ(surface_at(256, 0), 0xDEADBEEFu) << "nothing past the raster width";
    EXPECT_EQ(last_presented_width, 256);
    // last_presented_frame is packed at the raster width, 256 pixels per row, with no stride
    // padding.
    EXPECT_EQ(last_presented_frame[10 * 256 + 7], (10u << 12) | 7u);
}

TEST_F(PresentFrame, BackendWithoutPixelsStillEndsTheFrame) {
    // Even when begin hands out no pixels, present_frame must still call end once.
    backend.give_pixels = false;
    present_frame();
    EXPECT_EQ(backend.begins, 1);
    EXPECT_EQ(backend.ends, 1);
}

struct geometry_case {
    int native_width, native_height;
    int widescreen;
    int width, height, margin;
    uint32_t stride_bytes;
};

TEST_F(PresentFrame, RasterGeometryClampsAndStridesEveryAllowedSize) {
    // Widths of 0 or above 1024 fall back to 256, and heights of 0 or above 240 fall back to 224.
    // A widescreen width of 400 keeps its size with a margin of 72, which is (400 - 256) / 2,
    // while 801 falls back to 256 with no margin. In every row the stride is the width times 4
    // bytes.
    const geometry_case cases[] = {
        {0, 0, 0, 256, 224, 0, 1024},
        {256, 241, 0, 256, 224, 0, 1024},
        {1024, 240, 0, 1024, 240, 0, 4096},  // the widest raster fits the buffer
        {1025, 240, 0, 256, 240, 0, 1024},
        {801, 224, 1, 256, 224, 0, 1024},
        {400, 224, 1, 400, 224, 72, 1600},
        {512, 239, 0, 512, 239, 0, 2048},
    };
    for (const auto& c : cases) {
        descriptor.native_width = c.native_width;
        descriptor.native_height = c.native_height;
        descriptor.widescreen = c.widescreen;
        update_raster_geometry();
        EXPECT_EQ(raster_width, c.width) << c.native_width;
        EXPECT_EQ(raster_height, c.height) << c.native_height;
        EXPECT_EQ(ws_margin, c.margin) << c.native_width;
        EXPECT_EQ(host_frame_buffer_stride_bytes, c.stride_bytes) << c.native_width;
        // The last pixel of the last row, at stride times (height - 1) plus width, must lie inside
        // the host frame buffer.
        EXPECT_LE((uint64_t)host_frame_buffer_stride_bytes / 4 * (raster_height - 1) + raster_width,
                  (uint64_t)host_frame_buffer_width * host_frame_buffer_height);
    }
}

TEST_F(PresentFrame, WideRasterIsReadWithTheStrideThePictureUnitWrote) {
    descriptor.native_width = 1024;
    descriptor.native_height = 240;
    update_raster_geometry();
    // At 1024 wide the rows lie 1024 pixels apart; both the far corner and a pixel mid-frame must
    // arrive intact.
    fill_frame();
    present_frame();
    EXPECT_EQ(surface_at(1023, 239), (239u << 12) | 1023u);
    EXPECT_EQ(surface_at(5, 100), (100u << 12) | 5u);
}

TEST_F(PresentFrame, RasterizerHookReplacesTheCopy) {
    // The hook writes rows at the byte pitch it is given and returns 1, so present_frame marks the
    // frame rasterized and the pattern never reaches the surface.
    descriptor.rasterizer_hook = [](uint32_t* pixels, int pitch, const uint32_t*, int width,
                                    int height, double) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ((uint32_t*)((uint8_t*)pixels + (int64_t)y * pitch))[x] = 0x123456;
        return 1;
    };
    fill_frame();
    present_frame();
    EXPECT_EQ(descriptor_rasterized, 1);
    EXPECT_EQ(surface_at(100, 100), 0x123456u);
}

TEST_F(PresentFrame, ThumbnailComesFromTheRasterizerElseTheLastPresentedFrame) {
    std::vector<uint32_t> thumb(256 * 224);
    int w = 0, h = 0;
    last_presented_width = last_presented_height = 0;
    // With the presented width and height zeroed there is nothing to give, so the source returns
    // 0.
    EXPECT_EQ(thumbnail_frame_source(thumb.data(), thumb.size(), &w, &h), 0) << "nothing presented yet";
    fill_frame();
    hud_toast("ON TOP", 100000);
    present_frame();
    hud_reset();
    // Overwriting the host buffer after presenting shows that the thumbnail comes from the copy
    // kept at present time, not from the live buffer.
    std::fill_n(host_frame_buffer, host_frame_buffer_width * host_frame_buffer_height, 0x00FF00u);  // not presented
    // A capacity one pixel short of 256 x 224 is refused.
    EXPECT_EQ(thumbnail_frame_source(thumb.data(), thumb.size() - 1, &w, &h), 0) << "too small";
    ASSERT_EQ(thumbnail_frame_source(thumb.data(), thumb.size(), &w, &h), 1);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 224);
    EXPECT_EQ(thumb[5 * 256 + 5], (5u << 12) | 5u) << "the presented picture, without the HUD";
    EXPECT_EQ(thumb[223 * 256 + 255], (223u << 12) | 255u);
    // With a rasterizer hook, the hook draws the thumbnail; this one marks pixel 0 only when
    // called with alpha 1.0, and the size check still applies.
    descriptor.rasterizer_hook = [](uint32_t* pixels, int, const uint32_t*, int, int, double alpha) {
        pixels[0] = alpha == 1.0 ? 0xABCDEFu : 0u;
        return 1;
    };
    EXPECT_EQ(thumbnail_frame_source(thumb.data(), thumb.size() - 1, &w, &h), 0) << "too small";
    ASSERT_EQ(thumbnail_frame_source(thumb.data(), thumb.size(), &w, &h), 1);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 224);
    EXPECT_EQ(thumb[0], 0xABCDEFu);
}

// The HUD's composite remembers its last result: a new toast over the same
// picture must still show.
TEST_F(PresentFrame, HudChangesShowOnAnUnchangedPicture) {
    fill_frame();
    hud_reset();
    hud_toast("AAAA", 100000);
    present_frame();
    const std::vector<uint32_t> with_a = backend.surface;
    hud_toast("BBBB", 100000);
    present_frame();
    // The surface is rebuilt on each begin, so comparing whole surfaces compares what each present
    // drew.
    EXPECT_NE(backend.surface, with_a);
    hud_toast("AAAA", 100000);
    present_frame();
    // Going back to AAAA must reproduce the first picture exactly.
    EXPECT_EQ(backend.surface, with_a);
    hud_reset();
}

TEST_F(PresentFrame, BlendedFrameIsKeptAndPresented) {
    g_config.frame_blend = 1;
    frame_blend_apply();
    ASSERT_NE(frameblend, nullptr);
    // Red and then blue over the whole buffer, at frame numbers 1 and 2, must average to
    // 0x007F007F in both the backend surface and the kept presented frame.
    std::fill_n(host_frame_buffer, host_frame_buffer_width * host_frame_buffer_height, 0x00FF0000u);
    host_frames_done = 1;
    present_frame();
    std::fill_n(host_frame_buffer, host_frame_buffer_width * host_frame_buffer_height, 0x000000FFu);
    host_frames_done = 2;
    present_frame();
    EXPECT_EQ(surface_at(3, 3), 0x007F007Fu);
    EXPECT_EQ(last_presented_frame[3], 0x007F007Fu);
    // Blending is switched off again through apply so that later tests run unblended.
    g_config.frame_blend = 0;
    frame_blend_apply();
}

TEST_F(PresentFrame, OneShotScreenshotFiresOnceAtItsFrame) {
    const std::string dir = test_temp_dir("present_oneshot");
    const std::string path = dir + "/shot.ppm";
    setenv("OSTREL_SCREENSHOT", path.c_str(), 1);
    // The frame number is given in hex; 0x3 is frame 3.
    setenv("OSTREL_SCREENSHOT_FRAME", "0x3", 1);
    fill_frame();
    for (uint32_t f = 1; f <= 2; ++f) {
        host_frames_done = f;
        present_frame();
    }
    EXPECT_TRUE(read_test_file(path).empty()) << "not before frame 3";
    host_frames_done = 3;
    present_frame();
    const std::string first = read_test_file(path);
    // The file is the 15-byte header plus 3 bytes per pixel of the 256 x 224 raster, which is
    // 172032 pixel bytes.
    ASSERT_EQ(first.size(), std::string("P6\n256 224\n255\n").size() + 256 * 224 * 3);
    EXPECT_EQ(first.substr(0, 15), "P6\n256 224\n255\n");
    // Pixel (1, 2) = 0x002001 -> R 0x00, G 0x20, B 0x01.
    const size_t at = 15 + (2 * 256 + 1) * 3;
    EXPECT_EQ((uint8_t)first[at], 0x00);
    EXPECT_EQ((uint8_t)first[at + 1], 0x20);
    EXPECT_EQ((uint8_t)first[at + 2], 0x01);
    // Removing the file and then presenting frame 4 shows that no second write happens.
    std::remove(path.c_str());
    host_frames_done = 4;
    present_frame();
    EXPECT_TRUE(read_test_file(path).empty()) << "the one-shot fires once";
}

TEST_F(PresentFrame, PresentLogCoversTheRangeAndDirectoryGetsEveryNth) {
    const std::string dir = test_temp_dir("present_range");
    setenv("OSTREL_SCREENSHOT_DIR", dir.c_str(), 1);
    setenv("OSTREL_SCREENSHOT_FROM", "10", 1);
    setenv("OSTREL_SCREENSHOT_TO", "12", 1);
    // Frames 8 to 14 are presented, and only 10 to 12 are in range. The log therefore holds its
    // header and three rows, numbered 0 to 2 for frames 10 to 12. With an interval of 0, each of
    // those three presents is also written as a picture, and no fourth picture is.
    setenv("OSTREL_SCREENSHOT_EVERY", "0", 1);
    std::fill_n(host_frame_buffer, host_frame_buffer_width * host_frame_buffer_height, 0u);
    for (uint32_t f = 8; f <= 14; ++f) {
        host_frames_done = f;
        present_frame();
    }
    const std::string log = read_test_file(dir + "/presents.csv");
    EXPECT_EQ(count_lines(log), 4) << log;
    EXPECT_EQ(log.substr(0, 31), "present,frame,alpha,crc32,luma\n");
    EXPECT_NE(log.find("\n0,10,"), std::string::npos);
    EXPECT_NE(log.find("\n2,12,"), std::string::npos);
    EXPECT_NE(log.find(",0.000\n"), std::string::npos) << "black frame has luma 0";
    for (const char* name : {"/present_000000.ppm", "/present_000001.ppm", "/present_000002.ppm"})
        EXPECT_FALSE(read_test_file(dir + name).empty()) << name;
    EXPECT_TRUE(read_test_file(dir + "/present_000003.ppm").empty());
}

TEST(WritePpm, UnwritablePathAndBadSizeFailCleanly) {
    uint32_t pixels[4] = {0x00FF8040, 0, 0, 0};
    // A missing directory and a zero width both return 0; a 2 x 2 picture at 8 bytes per row
    // returns 1.
    EXPECT_EQ(write_ppm("/nonexistent-dir/x.ppm", pixels, 8, 2, 2, 0, 0), 0);
    const std::string path = test_temp_dir("ppm") + "/a.ppm";
    EXPECT_EQ(write_ppm(path.c_str(), pixels, 8, 0, 2, 0, 0), 0);
    EXPECT_EQ(write_ppm(path.c_str(), pixels, 8, 2, 2, 0, 0), 1);
    std::string text;
    ASSERT_TRUE(read_file_bytes(path, &text));
    // The file is the 11-byte header plus 3 bytes per pixel: 0x00FF8040 gives FF 80 40 in red,
    // green, blue order, and the three zero pixels give 9 zero bytes.
    EXPECT_EQ(text, std::string("P6\n2 2\n255\n\xFF\x80\x40", 14) + std::string(9, '\0'));
}

// A picture the disk cannot take whole (a full disk: the file size limit in
// a child, SIGXFSZ ignored) fails with its reason and leaves no cut file.
TEST(WritePpm, AFullDiskLeavesNoCutPicture) {
    const std::vector<uint32_t> pixels(256 * 224, 0x00336699u);
    const std::string path = test_temp_dir("ppm_full") + "/frame.ppm";
    // The answer starts with the value write_ppm returned in the child and also holds the text the
    // child printed.
    const std::string answer = on_a_full_disk(50000, [&] {
        // The 256 x 224 picture needs 172032 pixel bytes, more than the 50000 limit given to the
        // child.
        return std::to_string(write_ppm(path.c_str(), pixels.data(), 256 * 4, 256, 224, 7, 1)) + "|";
    });
    EXPECT_EQ(answer.rfind("0|", 0), 0u) << answer;
    EXPECT_NE(answer.find("screenshot: cannot write " + path + ": File too large\n"), std::string::npos) << answer;
    // No partial file may remain at the path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

namespace {

TEST(OverlayBlit, ScalesClipsAndBlends) {
    // 2 x 1 source: opaque red, half-transparent white; drawn 4 x 2 at x = 2
    // into a 5-pixel-wide frame, so the last column is clipped.
    const uint32_t src[2] = {0xFFFF0000u, 0x80FFFFFFu};
    std::vector<uint32_t> frame(5 * 3, 0x00000000u);
    // The frame is 5 x 3 with a 20-byte pitch. The 2 x 1 source is stretched to 4 x 2 at column 2,
    // row 1, so each source pixel covers two columns, rows 1 and 2 are drawn, and column 5 falls
    // outside the frame.
    overlay_blit_alpha(frame.data(), 5 * 4, 5, 3, src, 2, 1, 2, 1, 4, 2);
    const uint32_t blended = 0xFF000000u | (0x80u * 0x010101u);  // 255 x 128 / 255 per channel
    const uint32_t expected_row[5] = {0, 0, 0xFFFF0000u, 0xFFFF0000u, blended};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(frame[x], 0u) << "row 0 untouched";
        EXPECT_EQ(frame[5 + x], expected_row[x]) << x;
        EXPECT_EQ(frame[10 + x], expected_row[x]) << x;
    }
    const uint32_t clear[1] = {0x00FFFFFFu};
    // A source with alpha 0, stretched over the whole frame, must leave every pixel as it was.
    overlay_blit_alpha(frame.data(), 20, 5, 3, clear, 1, 1, 0, 0, 5, 3);
    EXPECT_EQ(frame[5 + 2], 0xFFFF0000u) << "alpha 0 draws nothing";
}

}  // namespace
