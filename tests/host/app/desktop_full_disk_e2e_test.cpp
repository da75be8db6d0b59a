// The built program's developer files on a full disk: no file may grow past
// a few kilobytes (a write past that fails as on a full disk, SIGXFSZ
// ignored), or the device that is always full. A table cut short is said
// with its reason and removed; a trace or a default config.ini that could
// not be written is said with the reason of its failed write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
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

TEST(DesktopFullDiskE2E, AStateTraceOnTheFullDeviceIsToldWithTheReasonOfItsFailedWrite) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    struct stat full {};
    if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "no /dev/full here";
    temp_working_folder folder("full_device_state_trace");
    const std::string config = folder.file("t.ini");
    write_test_file(config, "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n");
    // 90 lines of trace (45 bytes to frame 9, then 46) end on a failed write
    // that leaves nothing for the close to write, so the close fails no
    // call; and a capture folder that does not exist fails a call every frame
    // (errno then reads ENOENT), as other calls between frames may.
    const program_result result = desktop_program_run_in_within(
        folder.path, {"--config", config, "--no-launcher", test_rom_path("lorom", "smoke")},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "90"},
         {"OSTREL_STATE_TRACE", "/dev/full"}, {"OSTREL_SCREENSHOT_DIR", folder.file("missing")}},
        60000);
    ASSERT_EQ(result.term_signal, 0) << "the program did not end within 60 s\n" << result.err;
    EXPECT_NE(result.err.find("Could not write /dev/full (" + std::string(std::strerror(ENOSPC)) + ")\n"),
              std::string::npos)
        << result.err;
}

// Started by a path with a folder in it from the folder above, the program
// settles in its own folder, which cannot take config.ini (1983 bytes).
TEST(DesktopFullDiskE2E, ADefaultConfigIniNotWrittenIsToldWithItsReason) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    const std::string base = std::filesystem::canonical(test_temp_dir("full_disk_default_config")).string();
    std::filesystem::create_directories(base + "/prog");
    ASSERT_FALSE(desktop_program_copy_into(base + "/prog").empty());
    std::vector<std::string> argv = full_disk_wrapper_passing_stderr(1024);
    argv.insert(argv.end(), {"timeout", "-s", "KILL", "60", "prog/mossel3", "--no-launcher",
                             test_rom_path("lorom", "smoke")});
    platform_start_options options;
    options.env_overrides = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "OSTREL_RUN_FRAMES=2"};
    options.working_folder = base;
    options.output = child_output::log_file;
    options.log_path = base + "/log.txt";
    platform_start(argv, options);
    const std::string told = read_test_file(options.log_path);
    ASSERT_NE(told.find("RUN_FRAMES reached"), std::string::npos)
        << "the program did not finish its run (it is killed after 60 s)\n" << told;
    // One line, with the reason: the program's folder is the only one tried.
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = told.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = told.substr(start, end - start);
        if (line.find("write") != std::string::npos && line.find("config.ini") != std::string::npos)
            lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u) << told;
    EXPECT_EQ(lines[0].rfind("Could not write config.ini (cannot write config.ini.tmp.", 0), 0u) << told;
    EXPECT_TRUE(lines[0].ends_with(std::string(std::strerror(EFBIG)) + ")")) << told;
    EXPECT_FALSE(std::filesystem::exists(base + "/prog/config.ini"));
}

}  // namespace
