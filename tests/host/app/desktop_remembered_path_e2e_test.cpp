// The built program and the path it remembers in rom.cfg: a path longer
// than the launcher holds starts no game, neither its own nor the one at its
// first 511 characters, and rom.cfg stays as it was; a rom.cfg the disk
// cannot take is told while the game starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/full_disk.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/long_path.h"
#include "tests/support/test_paths.h"

namespace {

TEST(DesktopRememberedPathE2E, ALongRememberedPathStartsNeitherItsGameNorTheOneAtItsCut) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    gl_test_context probe;
    if (!probe.open()) GTEST_SKIP() << "OpenGL is not available here (" << probe.failure << ")";
    std::string rom;
    ASSERT_TRUE(read_file_bytes(test_rom_path("lorom", "frame_irq"), &rom));
    const std::string held = path_of_length(test_temp_dir("remembered_long_games"), 512);
    write_test_file(held, rom);
    write_test_file(held.substr(0, 511), rom);
    const std::string program = test_temp_dir("remembered_long_program");
    write_test_file(program + "/config.ini", "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n");
    write_test_file(program + "/rom.cfg", held + "\n");

    // PLAY sits at (971, 818) in the launcher's window of 1100 x 880.
    const std::vector<std::pair<std::string, std::string>> env = {
        {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
        {"QMT_TEST_HIDDEN", "1"},        {"QMT_FORCE_USABLE_BOUNDS", "4000x4000"},
        {"QMT_SCRIPT", "wait:3;click:971,818;wait:5;quit"},
        {"OSTREL_RUN_FRAMES", "3"},      {"ASAN_OPTIONS", desktop_program_asan_options_without_leak_check()}};
    const program_result r = desktop_program_run_in_within(program, {}, env, 120000);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("[launcher] a game file's path longer than 511 characters is not selected: '" + held + "'"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("launcher: action=1"), std::string::npos) << "PLAY did nothing, the script quit\n" << r.err;
    EXPECT_EQ(r.err.find("rom loaded"), std::string::npos) << r.err;
    EXPECT_EQ(read_test_file(program + "/rom.cfg"), held + "\n");
}

TEST(DesktopRememberedPathE2E, ARomCfgTheDiskCannotTakeIsToldAndTheGameStarts) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    const std::string rom = test_rom_path("lorom", "frame_irq");
    // No file may grow past 16 bytes: rom.cfg's line is longer.
    const program_result r = desktop_program_run_during(
        full_disk_wrapper_passing_stderr(16), {"--no-launcher", rom},
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "2"}},
        [](int, const std::string&) {});
    EXPECT_NE(r.err.find("rom loaded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("rom.cfg: could not remember '" + rom + "' in it: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
}

// One PLAY remembers its game once: a rom.cfg that cannot be replaced (a
// folder in its place) is told once, and the game starts.
TEST(DesktopRememberedPathE2E, ARomCfgThatCannotBeWrittenIsToldOnceForOnePlay) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    gl_test_context probe;
    if (!probe.open()) GTEST_SKIP() << "OpenGL is not available here (" << probe.failure << ")";
    const std::string rom = test_rom_path("lorom", "frame_irq");
    const std::string program = test_temp_dir("remembered_told_once");
    write_test_file(program + "/config.ini", "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n");
    std::filesystem::create_directory(program + "/rom.cfg");

    const std::vector<std::pair<std::string, std::string>> env = {
        {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
        {"QMT_TEST_HIDDEN", "1"},        {"QMT_FORCE_USABLE_BOUNDS", "4000x4000"},
        {"QMT_SCRIPT", "wait:3;click:971,818;wait:5;quit"},
        {"OSTREL_RUN_FRAMES", "3"},      {"ASAN_OPTIONS", desktop_program_asan_options_without_leak_check()}};
    const program_result r = desktop_program_run_in_within(program, {"--launcher", rom}, env, 120000);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("rom loaded"), std::string::npos) << "PLAY started the game\n" << r.err;
    const std::string told = "rom.cfg: could not remember '" + rom + "' in it: ";
    const size_t first = r.err.find(told);
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(told, first + 1), std::string::npos) << "told twice\n" << r.err;
}

}  // namespace
