// Battery RAM written by the guest reaches saves/save.srm at shutdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

TEST(DesktopBatteryE2E, battery_ram_is_saved_at_exit) {
    ASSERT_FALSE(desktop_program_path().empty()) << "build the mossel3 target first";
    const std::string dir = test_temp_dir("desktop_battery");
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // saves/ is made in the working directory
    const program_result r = desktop_program_run(
        {"--config", config, "--no-launcher", test_rom_path("lorom", "frame_irq")},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "5"}});
    std::filesystem::current_path(kept);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string sram;
    ASSERT_TRUE(read_file_bytes(dir + "/saves/save.srm", &sram)) << r.err;
    ASSERT_EQ(sram.size(), 8192u);
    EXPECT_EQ(uint8_t(sram[0]), 0xA5) << "the guest's mark in battery RAM";
}
