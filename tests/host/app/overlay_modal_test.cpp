#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/app/overlay_modal.h"
#include "host/video/present.h"
#include "persist/overlay/hud.h"
#include "persist/rewind/rewind_ring.h"
#include "persist/overlay/statemenu.h"
#include "platform/env.h"
#include "tests/support/full_disk.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {
std::vector<uint32_t> surface;
int surface_width, surface_height, ends;

void begin(int width, int height, uint32_t** pixels, int* pitch) {
    surface_width = width;
    surface_height = height;
    surface.assign((size_t)width * height, 0x12345678u);
    *pixels = surface.data();
    *pitch = width * 4;
}

void end() { ++ends; }

TEST(OverlayDump, BrowserCoversTheDoubledFrameAndIsDumpedOncePerRun) {
    const std::filesystem::path kept = std::filesystem::current_path();
    const std::string dir = test_temp_dir("overlay_dump");
    std::filesystem::current_path(dir);  // the browser looks for saves/ here
    const present_ops saved_ops = host_present_ops;
    host_present_ops.begin_frame = begin;
    host_present_ops.end_frame = end;
    last_presented_width = 256;
    last_presented_height = 224;
    const std::string dump = dir + "/browser.ppm";
    platform_setenv("OSTREL_OVERLAY_DUMP", dump.c_str());
    statemenu_reset();
    hud_reset();  // no toast left by an earlier test
    statemenu_pad_open(0);
    ASSERT_EQ(1, statemenu_pad_open(statemenu_open_mask));
    ends = 0;
    overlay_dump();
    EXPECT_EQ(512, surface_width);
    EXPECT_EQ(448, surface_height);
    EXPECT_EQ(1, ends);
    const uint32_t* image;
    int w, h;
    ASSERT_EQ(1, statemenu_image(&image, &w, &h));
    EXPECT_EQ(std::vector<uint32_t>(image, image + w * h), surface);
    EXPECT_EQ(15u + 512 * 448 * 3, std::filesystem::file_size(dump));
    std::filesystem::remove(dump);
    overlay_dump();
    EXPECT_FALSE(std::filesystem::exists(dump));  // once per run
    statemenu_close();
    overlay_dump();  // no overlay: the doubled frame alone, still presented
    EXPECT_EQ(last_presented_frame[0], surface[0]);
    EXPECT_EQ(last_presented_frame[0], surface[513]);  // doubled
    EXPECT_EQ(3, ends);
    platform_setenv("OSTREL_OVERLAY_DUMP", nullptr);
    host_present_ops = saved_ops;
    last_presented_width = last_presented_height = 0;
    statemenu_reset();
    std::filesystem::current_path(kept);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
// One channel of a over b at alpha a, as the overlays mix.
uint32_t mix(uint32_t top, uint32_t under) {
    const uint32_t a = top >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((top >> shift) & 0xFF) * a + ((under >> shift) & 0xFF) * (255 - a)) / 255) << shift;
    return out;
}

// The rewind filmstrip open over two captured frames of a running game,
// drawn into the test's surface; everything is put back at the end.
class FilmstripDump : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
        runner.set_drawing(false);
        rewind_free();
        rewind_configure(1, 4, 1);
        testing::internal::CaptureStderr();
        rewind_init();
        for (int i = 0; i < 2; ++i) {
            runner.run_frames(1);
            rewind_capture();
        }
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(1, rewind_begin());
        hud_reset();
        saved_ops = host_present_ops;
        host_present_ops.begin_frame = begin;
        host_present_ops.end_frame = end;
    }
    void TearDown() override {
        rewind_cancel();
        rewind_free();
        rewind_configure(1, 60, 6);
        rewind_free();
        host_present_ops = saved_ops;
        last_presented_width = last_presented_height = 0;
    }
    snes_runner runner;
    present_ops saved_ops{};
};

TEST_F(FilmstripDump, BandSpansTheWidthAtTheBottom) {
    const uint32_t game = 0xFF336699u, band_background = 0xE0101014u, footer = 0xFF171B25u;
    // The band is the filmstrip's own 176 rows while they fit in half the
    // picture, else a third of it.
    struct row { int frame_width, frame_height, width, height, band; } cases[] = {
        {256, 224, 512, 448, 176}, {256, 150, 512, 300, 100}};
    for (const row& c : cases) {
        last_presented_width = c.frame_width;
        last_presented_height = c.frame_height;
        std::fill_n(last_presented_frame, c.frame_width * c.frame_height, game);
        overlay_dump();
        ASSERT_EQ(c.width, surface_width);
        ASSERT_EQ(c.height, surface_height);
        const int top = c.height - c.band;
        for (int y = 0; y < c.height; ++y) {
            for (int x : {0, c.width / 2, c.width - 1}) {
                const uint32_t got = surface[(size_t)y * c.width + x];
                if (y < top) EXPECT_EQ(game, got) << "row " << y << " column " << x;
                else if (y == top) EXPECT_EQ(mix(band_background, game), got) << "row " << y << " column " << x;
                else EXPECT_NE(game, got) << "row " << y << " column " << x;
            }
        }
        EXPECT_EQ(footer, surface[(size_t)(c.height - 1) * c.width]);  // the footer is opaque
    }
}
// A dump the disk cannot take whole (a full disk: the file size limit in a
// child, SIGXFSZ ignored) is said with its reason and leaves no cut picture.
TEST_F(FilmstripDump, AFullDiskLeavesNoCutPicture) {
    last_presented_width = 256;
    last_presented_height = 224;
    const std::string dump = test_temp_dir("overlay_dump_full") + "/filmstrip.ppm";
    const std::string err = on_a_full_disk(100000, [&] {
        platform_setenv("OSTREL_REWIND_DUMP", dump.c_str());
        overlay_dump();
    });
    EXPECT_EQ(err, "[overlay_dump] cannot write " + dump + ": File too large\n");
    EXPECT_FALSE(std::filesystem::exists(dump));
}
}  // namespace
