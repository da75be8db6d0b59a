#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/app/overlay_modal.h"
#include "host/video/present.h"
#include "persist/statemenu.h"
#include "platform/env.h"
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
}  // namespace
