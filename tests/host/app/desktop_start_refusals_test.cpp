// Starts that end before the game: no display to show a window on, the
// usage, a refused option. Each ends at once with a message and its exit
// code, and leaves nothing in the folder it was started from.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "tests/host/desktop_program_runner.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const char* const start_refusal_config = "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n";

// Takes away, while it lives, every variable that tells SDL where a display
// is or which driver to use; the program inherits the environment.
struct no_display_environment {
    std::vector<std::pair<std::string, std::string>> kept;
    no_display_environment() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
            if (const char* value = platform_getenv(name)) kept.emplace_back(name, value);
            platform_setenv(name, nullptr);
        }
    }
    ~no_display_environment() {
        for (const auto& [name, value] : kept) platform_setenv(name.c_str(), value.c_str());
    }
};

std::vector<std::string> names_in_folder(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class DesktopStartRefusals : public testing::Test {
protected:
    void SetUp() override {
        if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    }
};

// Counts the places text is found in where.
size_t times_found(const std::string& where, const std::string& text) {
    size_t count = 0;
    for (size_t at = where.find(text); at != std::string::npos; at = where.find(text, at + text.size())) count++;
    return count;
}

// With no display and no driver asked for, SDL either runs the launcher or
// the game on a driver that shows nothing, for as long as nobody kills it,
// or (an SDL that does not fall back; the preloaded library makes this one
// do so) fails its video start. Either way the start ends there with status
// 1 and one line saying why: no file picker, no game, no launcher start over
// again, and rom.cfg as it was. A driver the player named runs, and its
// failure is told as that driver's.
TEST_F(DesktopStartRefusals, without_a_display_the_start_ends_at_once_says_why_and_keeps_rom_cfg) {
    const std::string rom = test_rom_path("lorom", "frame_irq");
    const char* const nowhere = "no display: neither DISPLAY nor WAYLAND_DISPLAY names one, so no window could be seen";
    const char* const failed = "no display: neither DISPLAY nor WAYLAND_DISPLAY names one, so no window could be seen "
                               "(SDL's video did not start: No available video device)";
    const struct {
        const char* what;
        bool start_fails;  // SDL fails its video start instead of falling back
        bool remembered;   // rom.cfg names the game before the start
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        int exit_code;
        const char* says;
        size_t video_starts;  // each says it once
    } cases[] = {
        {"the game", false, false, {"--no-launcher", rom}, {}, 1, nowhere, 1},
        {"the launcher", false, false, {}, {}, 1, nowhere, 1},
        {"the launcher with a game remembered", false, true, {}, {}, 1, nowhere, 1},
        // No game named and none remembered: the file picker is the way, and
        // it cannot be shown either.
        {"the file picker", false, false, {"--no-launcher"}, {}, 1, nowhere, 1},
        {"a display that is not there", false, false, {"--no-launcher", rom}, {{"DISPLAY", ":987"}}, 1,
         "no display: the display ':987' (DISPLAY) cannot be reached", 1},
        {"the game, video failing", true, false, {"--no-launcher", rom}, {}, 1, failed, 1},
        {"the launcher, video failing", true, false, {}, {}, 1, failed, 1},
        {"the launcher with a game remembered, video failing", true, true, {}, {}, 1, failed, 1},
        {"the file picker, video failing", true, false, {"--no-launcher"}, {}, 1, failed, 1},
        {"a display that is not there, video failing", true, false, {"--no-launcher", rom}, {{"DISPLAY", ":987"}}, 1,
         "no display: the display ':987' (DISPLAY) cannot be reached, so no window could be seen (SDL's video did "
         "not start: No available video device)",
         1},
        // The launcher falls back to the host's own selection, whose start of
        // the game's video fails the same way.
        {"the launcher on a driver named, video failing", true, true, {}, {{"SDL_VIDEODRIVER", "x11"}}, 1,
         "the video driver 'x11' that SDL_VIDEODRIVER names did not start (No available video device)", 2},
        {"the offscreen driver asked for", false, false, {"--no-launcher", rom}, {{"SDL_VIDEODRIVER", "offscreen"}},
         0, "video=offscreen", 1},
        {"the dummy driver asked for", false, false, {"--no-launcher", rom}, {{"SDL_VIDEODRIVER", "dummy"}}, 0,
         "video=dummy", 1},
    };
    const no_display_environment no_display;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = test_temp_dir("no_display");
        write_test_file(folder + "/t.ini", start_refusal_config);
        const std::string rom_cfg = folder + "/rom.cfg";
        if (c.remembered) write_test_file(rom_cfg, rom + "\n");
        const fs::file_time_type written = c.remembered ? fs::last_write_time(rom_cfg) : fs::file_time_type{};
        std::vector<std::string> args = {"--config", folder + "/t.ini"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::pair<std::string, std::string>> env = c.env;
        // The system's GL and D-Bus libraries keep allocations to the end of
        // the process, which the sanitizer build's leak check would count.
        // The preloaded library comes before the sanitizer's runtime.
        env.insert(env.end(), {{"LD_PRELOAD", c.start_fails ? MOSSEL_VIDEO_START_REFUSED_LIBRARY : ""},
                               {"SDL_AUDIODRIVER", "dummy"},
                               {"OSTREL_RUN_FRAMES", "3"},
                               {"ASAN_OPTIONS", desktop_program_asan_options_without_leak_check() +
                                                    ":verify_asan_link_order=0"}});
        const program_result r = desktop_program_run_in_within(folder, args, env, 10000);
        EXPECT_NE(r.term_signal, SIGKILL) << "still running after 10 s\n" << r.err;
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_EQ(times_found(r.err, c.says), c.video_starts) << r.err;
        if (c.exit_code == 0) continue;
        for (const char* later : {"No ROM selected", "usage:", "rom resolved", "SDL init ok", "entering main loop"})
            EXPECT_EQ(r.err.find(later), std::string::npos) << "started after the failed start: " << later << "\n"
                                                            << r.err;
        EXPECT_EQ(r.out.find("Failed to init SDL"), std::string::npos) << r.out;
        if (c.remembered) {
            EXPECT_EQ(read_test_file(rom_cfg), rom + "\n");
            EXPECT_EQ(fs::last_write_time(rom_cfg), written) << "rom.cfg was written again";
        } else {
            EXPECT_FALSE(fs::exists(rom_cfg)) << read_test_file(rom_cfg);
        }
    }
}

// The usage and a refused option are all such a run says; its report goes
// beside the program, where every run's files go, and the folder it was
// started from stays as it was.
TEST_F(DesktopStartRefusals, help_and_refused_options_leave_the_working_folder_alone) {
    const std::string elsewhere = test_temp_dir("command_line_ends_elsewhere");
    write_test_file(elsewhere + "/game.sfc", "not a folder");
    const struct {
        std::vector<std::string> args;
        int exit_code;
        const char* says;
    } cases[] = {
        {{"--help"}, 0, "usage:"},
        {{"--no-such-option"}, 2, "unknown option: --no-such-option"},
        {{"--rom"}, 2, "--rom requires a path"},
        {{"--framedump", elsewhere + "/game.sfc"}, 2, "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::string program_folder = test_temp_dir("command_line_ends_program");
        const temp_working_folder working("command_line_ends_working");
        const program_result r = desktop_program_run_in(program_folder, c.args, {});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(names_in_folder(working.path), std::vector<std::string>{}) << r.err;
        EXPECT_TRUE(fs::exists(program_folder + "/last_run_report.json")) << r.err;
    }
}

// --framedump takes a folder: a file or a FIFO given in its place is
// refused as a bad value and left as it is (the FIFO never opened).
TEST_F(DesktopStartRefusals, framedump_refuses_what_is_not_a_folder) {
    const std::string folder = test_temp_dir("framedump_refused");
    write_test_file(folder + "/t.ini", start_refusal_config);
    write_test_file(folder + "/f.txt", "the player's notes\n");
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {folder + "/f.txt", "--framedump: '" + folder + "/f.txt' is not a folder"},
        {folder + "/pipe", "is not a folder"},
        {folder + "/no_such_parent/frames", "--framedump: cannot make the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<std::string> args = {"--config",   folder + "/t.ini", "--no-launcher",
                                               "--framedump", c.path,            test_rom_path("lorom", "frame_irq")};
        const program_result r = desktop_program_run_in_within(
            folder, args, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "3"}},
            10000);
        EXPECT_NE(r.term_signal, SIGKILL) << "still running after 10 s\n" << r.err;
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("framedump: writing"), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_test_file(folder + "/f.txt"), "the player's notes\n");
    EXPECT_TRUE(fs::is_fifo(folder + "/pipe"));
    EXPECT_FALSE(fs::exists(folder + "/no_such_parent"));
}

}  // namespace
