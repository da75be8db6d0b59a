// Starts on an X display that has just reset, as an X server does when its
// last client leaves, or that has gone away. The launcher and the game after
// it each open a window the player can see, or the start ends with status 1
// and says why; neither runs unseen on a driver that shows nothing.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/host/x11/resetting_x_display.h"
#include "tests/host/x11/x_program_window.h"
#include "tests/host/x11/x_test_server.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

namespace {

// Each wait has its bound, told when it runs out: alone a case takes a few
// seconds.
constexpr int launcher_window_within_ms = 60000;
constexpr int run_ends_within_ms = 60000;

// Looks, while the launcher runs, for a window of the process with the
// launcher's title on the server, for launcher_window_within_ms at most:
// "" once seen, otherwise what happened instead.
std::string launcher_window_missed(const std::string& server, int pid, const std::string& err_path) {
    std::string instead;
    const bool over = wait_until(launcher_window_within_ms, [&] {
        x_program_window window;
        std::string error;
        if (x_program_window_find(server, "", pid, &window, &error)) {
            const bool launcher = x_program_window_title(window).find("Launcher") != std::string::npos;
            x_program_window_release(&window);
            if (launcher) return true;
        }
        std::string err;
        read_file_bytes(err_path, &err);
        if (err.find("launcher: action=") != std::string::npos)
            instead = "the launcher closed without a window on the display";
        else if (desktop_program_ended(pid))
            instead = "the program ended with no launcher window on the display";
        return !instead.empty();
    });
    if (over) return instead;
    return "no launcher window on the display within " + std::to_string(launcher_window_within_ms / 1000) +
           " s of the start";
}

TEST(DesktopDisplayReset, the_launcher_and_the_game_after_it_are_seen_or_the_start_says_why) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    if (!x_program_window_available()) GTEST_SKIP() << "the tests were built without the X client library";
    x_test_server server;
    std::string failure;
    if (!server.start(&failure)) GTEST_SKIP() << failure;
    const struct {
        const char* what;
        x_display_after_last_client after;
        bool reset_at_start;
        int exit_code;
        const char* says;
    } cases[] = {
        {"the display resets as the launcher closes", x_display_after_last_client::resets, false, 0,
         "SDL init ok: video=x11"},
        {"the display has just reset as the program starts", x_display_after_last_client::resets, true, 0,
         "SDL init ok: video=x11"},
        {"the display goes away as the launcher closes", x_display_after_last_client::is_gone, false, 1,
         "(DISPLAY) cannot be reached, so no window could be seen (SDL fell back to its 'offscreen' video driver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetting_x_display display(server.socket_path(), c.after, c.reset_at_start);
        ASSERT_TRUE(display.ready(&failure)) << failure;
        const std::string folder = test_temp_dir("display_reset");
        write_test_file(folder + "/t.ini", "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n");
        std::string missed;
        // The script presses PLAY after a second or so, on whatever driver
        // the launcher got; the game then runs 30 frames.
        const program_result r = desktop_program_run_during(
            {}, {"--config", folder + "/t.ini", "--launcher", test_rom_path("lorom", "frame_irq")},
            {{"DISPLAY", display.name()},
             {"WAYLAND_DISPLAY", ""},
             {"SDL_VIDEODRIVER", ""},
             {"SDL_AUDIODRIVER", "dummy"},
             {"QMT_SCRIPT", "wait:60;key:Backspace;wait:1;key:Space;wait:3"},
             {"OSTREL_RUN_FRAMES", "30"},
             {"ASAN_OPTIONS", desktop_program_asan_options_without_leak_check()}},
            [&](int pid, const std::string& err_path) {
                missed = launcher_window_missed(server.name(), pid, err_path);
                desktop_program_end_within(pid, run_ends_within_ms);
            });
        EXPECT_EQ(missed, "") << r.err;
        EXPECT_NE(r.term_signal, SIGKILL) << "still running " << run_ends_within_ms / 1000
                                          << " s after the launcher was looked for; killed\n"
                                          << r.err;
        EXPECT_EQ(r.term_signal, 0) << "ended by a signal\n" << r.err;
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_GE(display.dropped(), 1) << "no start met the display's reset";
    }
}

}  // namespace
