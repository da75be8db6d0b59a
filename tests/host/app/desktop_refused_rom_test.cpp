// A ZIP archive named like a ROM, on every way the built program can be
// started: a direct start refuses it with the launcher's reason, the skipped
// launcher opens instead of booting it, and a launcher closed with it
// selected keeps the game remembered last in rom.cfg.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_builder.h"

namespace {

const char* const refused_zip_reason =
    "This is a ZIP archive, not a ROM. Extract it first, then select the ROM file that was inside.";

class DesktopRefusedRom : public ::testing::Test {
protected:
    std::string dir, program, game, zip;

    void SetUp() override {
        if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
        dir = test_temp_dir("desktop_refused_rom");
        game = test_rom_path("lorom", "frame_irq");
        std::string rom;
        ASSERT_TRUE(read_file_bytes(game, &rom)) << game;
        // The game itself, zipped: what a download holds before extraction.
        zip = dir + "/z.sfc";
        zip_build_archive archive;
        archive.entries.push_back(zip_stored("game.sfc", rom));
        write_test_file(zip, build_zip(archive));
        // The program's folder remembers the game and holds its settings.
        program = test_temp_dir("desktop_refused_rom_program");
        write_test_file(program + "/rom.cfg", game + "\n");
    }

    void settings(const std::string& general) {
        write_test_file(program + "/config.ini",
                        "[General]\nDisableFrameDelay = 1\n" + general + "[Sound]\nEnableAudio = 0\n");
    }
    std::string remembered() const { return read_test_file(program + "/rom.cfg"); }
};

// The launcher window drawn headless with real OpenGL, driven by a script.
std::vector<std::pair<std::string, std::string>> refused_rom_launcher_env(const std::string& script) {
    return {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
            {"QMT_TEST_HIDDEN", "1"},        {"QMT_FORCE_USABLE_BOUNDS", "4000x4000"},
            {"QMT_SCRIPT", script},          {"OSTREL_RUN_FRAMES", "3"},
            {"ASAN_OPTIONS", desktop_program_asan_options_without_leak_check()}};
}

bool refused_rom_gl_missing(std::string* why) {
    gl_test_context probe;
    if (probe.open()) return false;
    *why = probe.failure;
    return true;
}

TEST_F(DesktopRefusedRom, DirectStartRefusesTheArchiveWithTheLaunchersReason) {
    settings("");
    const std::vector<std::pair<std::string, std::string>> headless = {
        {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "2"}};
    const std::vector<std::vector<std::string>> starts = {
        {"--no-launcher", zip}, {zip}, {"--rom", zip}};
    for (const std::vector<std::string>& args : starts) {
        const program_result r = desktop_program_run_in(program, args, headless);
        EXPECT_EQ(r.exit_code, 1) << args[0] << "\n" << r.err;
        EXPECT_NE(r.err.find("Error: unable to load rom '" + zip + "': " + refused_zip_reason), std::string::npos)
            << args[0] << "\n" << r.err;
        EXPECT_EQ(r.err.find("rom loaded"), std::string::npos) << args[0] << "\n" << r.err;
        EXPECT_EQ(remembered(), game + "\n") << args[0];
    }
}

TEST_F(DesktopRefusedRom, SkippedLauncherOpensForARememberedArchive) {
    std::string why;
    if (refused_rom_gl_missing(&why)) GTEST_SKIP() << "OpenGL is not available here (" << why << ")";
    settings("SkipLauncher = 1\n");
    write_test_file(program + "/rom.cfg", zip + "\n");
    const program_result r = desktop_program_run_in(program, {}, refused_rom_launcher_env("wait:2;quit"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("launcher not skipped: rom.cfg names " + zip + " (Archive, not a ROM)"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("launcher: opening GUI"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("rom loaded"), std::string::npos) << r.err;
}

TEST_F(DesktopRefusedRom, LauncherClosedOnTheArchiveKeepsTheRememberedGame) {
    std::string why;
    if (refused_rom_gl_missing(&why)) GTEST_SKIP() << "OpenGL is not available here (" << why << ")";
    settings("");
    const program_result r = desktop_program_run_in(program, {"--launcher", zip}, refused_rom_launcher_env("wait:2;quit"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("launcher: action=1"), std::string::npos) << r.err;
    EXPECT_EQ(remembered(), game + "\n");
}

}  // namespace
