// HDMA drawn after the frame starts from the display start, on assembled
// cartridges: HDMAEN turned off during the display, or a table address
// written during the display for the next frame, leaves this frame's
// picture as the console draws it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

using frame_picture = std::vector<uint32_t>;

std::vector<frame_picture> first_frames(const char* name, int count) {
    snes_runner runner;
    std::vector<frame_picture> frames;
    if (!runner.load_file(test_rom_path("lorom", name))) {
        ADD_FAILURE() << runner.error();
        return frames;
    }
    for (int k = 0; k < count; k++) {
        runner.run_frames(1);
        frames.emplace_back(runner.frame(), runner.frame() + runner_frame_width * runner_frame_height);
    }
    return frames;
}

uint32_t row_pixel(const frame_picture& frame, int row) { return frame[size_t(row) * runner_frame_width + 128]; }

// Dark rows at the top of the picture, or -1 when the rest is not one lit colour.
int dark_rows_on_top(const frame_picture& frame) {
    int dark = 0;
    while (dark < runner_frame_height && row_pixel(frame, dark) == 0) dark++;
    if (dark == runner_frame_height) return -1;
    for (int row = dark; row < runner_frame_height; row++) {
        if (row_pixel(frame, row) != row_pixel(frame, dark)) return -1;
    }
    return dark;
}

TEST(hdma_display_start_rom, hdma_turned_off_after_its_table_ended_draws_the_same_frames) {
    const std::vector<frame_picture> on = first_frames("hdma_first_line", 8);
    const std::vector<frame_picture> off = first_frames("hdma_first_line_off", 8);
    ASSERT_EQ(on.size(), 8u);
    ASSERT_EQ(off.size(), 8u);
    // Frame 0 is the reset frame; the NMI enables HDMA from frame 1 on.
    for (int k = 1; k < 8; k++) {
        EXPECT_EQ(dark_rows_on_top(on[k]), 1) << "frame " << k;
        EXPECT_EQ(dark_rows_on_top(off[k]), 1) << "frame " << k;
        EXPECT_TRUE(on[k] == off[k]) << "frame " << k;
    }
}

TEST(hdma_display_start_rom, a_table_address_written_during_the_display_is_for_the_next_frame) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "hdma_table_switch"))) << runner.error();
    runner.run_frames(1);
    for (int k = 1; k < 9; k++) {
        runner.run_frames(1);
        const int switches = runner.wram_byte(0x0000);
        ASSERT_EQ(switches, k + 1) << "one switch per frame, the reset frame's included";
        // Odd switches point A1T at the two-line table; this frame drew what
        // the switch before its display left.
        const int expected = (switches - 1) % 2 == 1 ? 2 : 1;
        const frame_picture frame(runner.frame(), runner.frame() + runner_frame_width * runner_frame_height);
        EXPECT_EQ(dark_rows_on_top(frame), expected) << "frame " << k;
    }
}

}  // namespace
