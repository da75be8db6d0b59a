// A file the launcher refuses (a ZIP archive named like a ROM, a file too
// short to be one, something that is no file), on every way the built
// program can be started: a direct start refuses it with the reason, the
// skipped launcher opens instead of booting it, and a launcher closed with
// it selected keeps the game remembered last in rom.cfg.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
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

TEST_F(DesktopRefusedRom, DirectStartRefusesWhatTheLauncherRefusesWithTheReason) {
    settings("");
    const std::string tiny = dir + "/tiny.sfc";
    write_test_file(tiny, std::string(100, 'x'));
    const std::vector<std::pair<std::string, std::string>> headless = {
        {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "2"}};
    const struct {
        std::string file, reason;
    } refused[] = {
        {zip, refused_zip_reason},
        {tiny, "too short to be a ROM (100 bytes, at least 32768 needed)"},
    };
    for (const auto& c : refused) {
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"--no-launcher", c.file}, {c.file}, {"--rom", c.file}}) {
            SCOPED_TRACE(args[0] + " " + c.file);
            const program_result r = desktop_program_run_in(program, args, headless);
            EXPECT_EQ(r.exit_code, 1) << r.err;
            EXPECT_NE(r.err.find("Error: unable to load rom '" + c.file + "': " + c.reason), std::string::npos)
                << r.err;
            EXPECT_EQ(r.err.find("rom loaded"), std::string::npos) << r.err;
            EXPECT_EQ(remembered(), game + "\n");
        }
    }
}

// A remembered file the launcher refuses opens the launcher with its
// verdict; none of them is opened before that (a FIFO would wait for a
// writer for good), and none is replaced.
TEST_F(DesktopRefusedRom, SkippedLauncherOpensForARememberedFileItRefuses) {
    std::string why;
    if (refused_rom_gl_missing(&why)) GTEST_SKIP() << "OpenGL is not available here (" << why << ")";
    settings("SkipLauncher = 1\n");
    const std::string tiny = dir + "/tiny.sfc", fifo = dir + "/fifo.sfc", folder = dir + "/folder.sfc";
    write_test_file(tiny, std::string(100, 'x'));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    const struct {
        std::string file;
        const char* verdict;
    } remembered_files[] = {
        {zip, "Archive, not a ROM"},
        {tiny, "ROM unreadable"},
        {fifo, "ROM unreadable"},
        {folder, "ROM unreadable"},
    };
    for (const auto& c : remembered_files) {
        SCOPED_TRACE(c.file);
        write_test_file(program + "/rom.cfg", c.file + "\n");
        const program_result r =
            desktop_program_run_in_within(program, {}, refused_rom_launcher_env("wait:2;quit"), 30000);
        EXPECT_NE(r.term_signal, SIGKILL) << "the start hung\n" << r.err;
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find("launcher not skipped: rom.cfg names " + c.file + " (" + c.verdict + ")"),
                  std::string::npos) << r.err;
        EXPECT_NE(r.err.find("launcher: opening GUI"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("rom loaded"), std::string::npos) << r.err;
        EXPECT_EQ(remembered(), c.file + "\n");
    }
}

// rom.cfg itself no regular file: it names nothing, so the launcher opens,
// and it is left as it was.
TEST_F(DesktopRefusedRom, SkippedLauncherOpensWhenRomCfgIsNoFile) {
    std::string why;
    if (refused_rom_gl_missing(&why)) GTEST_SKIP() << "OpenGL is not available here (" << why << ")";
    settings("SkipLauncher = 1\n");
    const std::string rom_cfg = program + "/rom.cfg";
    const struct {
        const char* what;
        std::function<void()> make;
        std::filesystem::file_type kept;
    } nodes[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(rom_cfg.c_str(), 0600), 0); }, std::filesystem::file_type::fifo},
        {"a folder", [&] { std::filesystem::create_directory(rom_cfg); }, std::filesystem::file_type::directory},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/zero", rom_cfg); },
         std::filesystem::file_type::symlink},
        {"a dangling link", [&] { std::filesystem::create_symlink(dir + "/gone", rom_cfg); },
         std::filesystem::file_type::symlink},
    };
    for (const auto& c : nodes) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(rom_cfg);
        c.make();
        const program_result r =
            desktop_program_run_in_within(program, {}, refused_rom_launcher_env("wait:2;quit"), 30000);
        EXPECT_NE(r.term_signal, SIGKILL) << "the start hung\n" << r.err;
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find("launcher: opening GUI"), std::string::npos) << r.err;
        EXPECT_EQ(std::filesystem::symlink_status(rom_cfg).type(), c.kept);
    }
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
