// HDMA's priority over general DMA on an assembled cartridge through the
// headless runner: a channel's pending general DMA is stopped by its HDMA
// table load at the frame start, so its bytes never reach INIDISP and the
// table keeps drawing the lit band from line 41.
#include <gtest/gtest.h>

#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

TEST(hdma_stops_dma_rom, the_frame_start_table_load_stops_the_channels_pending_dma) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "hdma_stops_dma"))) << runner.error();
    runner.run_frames(1);
    for (int frame = 0; frame < 6; frame++) {
        runner.run_frames(1);
        const uint32_t* pixels = runner.frame();
        const uint32_t dark = pixels[0];
        const uint32_t lit = pixels[40 * runner_frame_width];
        ASSERT_NE(dark, lit) << "frame " << frame;
        // Output row r shows line r + 1: dark lines 1-40, lit 41-140, dark after.
        for (int row = 0; row < runner_frame_height; row++) {
            const uint32_t want = row >= 40 && row < 140 ? lit : dark;
            ASSERT_EQ(pixels[row * runner_frame_width + 128], want) << "frame " << frame << " row " << row;
        }
    }
    EXPECT_EQ(runner.wram_word(0x0000), 6) << "one NMI per frame";
    EXPECT_EQ(runner.wram_word(0x0002), 0) << "A1T1 moved away from the table start";
    EXPECT_EQ(runner.wram_word(0x0004), 0) << "DAS1 changed";
}

}  // namespace
