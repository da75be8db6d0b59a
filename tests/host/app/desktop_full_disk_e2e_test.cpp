// The built program's developer frame-timing table on a full disk: no file
// may grow past a few kilobytes (a write past that fails as on a full disk,
// SIGXFSZ ignored). A table cut short is said with its reason and removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_working_folder.h"

namespace {

TEST(DesktopFullDiskE2E, AFrameTimingTableCutShortIsSaidAndRemoved) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    temp_working_folder folder("full_disk_frame_timing");
    const std::string config = folder.file("t.ini");
    write_test_file(config, "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n");
    const std::string table = folder.file("timing.csv");
    const std::vector<std::string> full_disk = full_disk_wrapper(4096);
    const program_result result = desktop_program_run_during(
        full_disk, {"--config", config, "--no-launcher", test_rom_path("lorom", "frame_irq")},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "300"},
         {"OSTREL_FRAME_TIMING", table}},
        [](int, const std::string&) {});
    // The game's 8 KiB battery save does not fit this disk either: its
    // failure at exit ends the run with 1.
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find("battery save FAILED: saves/save.srm"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("could not write frame timing file: " + table + ": File too large\n"), std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(table));
}

}  // namespace
