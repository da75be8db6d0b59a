// The pause as the player sees it, in a real window under an X server
// (xvfb-run), read back from the server as a screenshot tool would: the
// PauseDimmed key darkens the picture on the default output (OpenGL) and on
// the SDL software renderer, and a toast raised while paused (a failed
// hotkey save) shows at once, over the dimmed picture or the plain one, and
// goes away again when it runs out; the save-state browser, opened and
// closed during the dimmed pause, leaves the dimmed picture behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/host/desktop_program_runner.h"
#include "tests/host/x11/x_program_window.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

namespace {

struct window_shot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

// A part of the window in fractions of its size.
struct window_part {
    double left, top, right, bottom;
};
const window_part whole_window{0.0, 0.0, 1.0, 1.0};
// Where the toast box sits (top left), and the lower half it never reaches.
const window_part toast_corner{0.0, 0.0, 0.5, 0.06};
const window_part lower_half{0.0, 0.5, 1.0, 1.0};

// Mean of (r + g + b) / 3 over the part, 0..255.
double shot_brightness(const window_shot& shot, const window_part& part) {
    double sum = 0;
    long count = 0;
    for (int y = int(part.top * shot.height); y < int(part.bottom * shot.height); y++)
        for (int x = int(part.left * shot.width); x < int(part.right * shot.width); x++) {
            const uint32_t p = shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)];
            sum += double((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3.0;
            count++;
        }
    return count > 0 ? sum / double(count) : 0.0;
}

// Mean difference per channel between two shots of one size over the part,
// the first one's channels scaled by `scale` first.
double shot_difference(const window_shot& a, const window_shot& b, const window_part& part, double scale = 1.0) {
    if (a.width != b.width || a.height != b.height) return 255.0;
    double sum = 0;
    long count = 0;
    for (int y = int(part.top * a.height); y < int(part.bottom * a.height); y++)
        for (int x = int(part.left * a.width); x < int(part.right * a.width); x++) {
            const size_t at = size_t(y) * size_t(a.width) + size_t(x);
            for (int shift : {16, 8, 0})
                sum += std::fabs(double(a.pixels[at] >> shift & 0xFF) * scale - double(b.pixels[at] >> shift & 0xFF));
            count += 3;
        }
    return count > 0 ? sum / double(count) : 255.0;
}

struct paused_player {
    x_program_window window;
    std::string failure;

    bool shoot(window_shot* shot) {
        return x_program_window_capture(window, &shot->pixels, &shot->width, &shot->height);
    }
    // Takes shots until `until` holds for one, for at most timeout_ms; the
    // last shot stays in *shot.
    template <typename Check>
    bool shoot_until(window_shot* shot, uint32_t timeout_ms, Check until) {
        return wait_until(timeout_ms, [&] { return shoot(shot) && until(*shot); });
    }
    // The same for a picture that has settled: two shots in a row, some 50 ms
    // apart, alike (a shot may catch a frame on its way to the screen), and
    // `until` holding.
    template <typename Check>
    bool settled_shot_until(window_shot* shot, uint32_t timeout_ms, Check until) {
        window_shot last;
        return shoot_until(shot, timeout_ms, [&](const window_shot& s) {
            platform_sleep_ms(30);  // besides the helper's own 20 ms between tries
            const bool settled = shot_difference(s, last, whole_window) == 0.0 && until(s);
            last = s;
            return settled;
        });
    }
    bool fail(const std::string& what) {
        failure = what;
        return false;
    }

    // The running picture, once it has settled and is not dark.
    bool steady_picture(window_shot* running) {
        return settled_shot_until(running, 10000,
                                  [](const window_shot& shot) { return shot_brightness(shot, whole_window) > 40.0; }) ||
               fail("the game's picture never settled");
    }

    // A toast appears in the corner over `under` while the lower half stays
    // as it is; with `expiry`, it also goes away again after its two seconds.
    bool toast_shows_over(const window_shot& under, bool expiry, const char* pause_kind) {
        x_program_window_key(window, "k");  // Save slot 0: its file is a folder, so it fails
        window_shot shot;
        if (!settled_shot_until(&shot, 1500, [&](const window_shot& s) {
                return shot_difference(under, s, toast_corner) > 8.0;
            }))
            return fail(std::string("no toast showed for the failed save in a ") + pause_kind + " pause");
        if (shot_difference(under, shot, lower_half) > 1.0)
            return fail(std::string("the picture under the toast changed in a ") + pause_kind + " pause");
        if (expiry && !shoot_until(&shot, 4000, [&](const window_shot& s) {
                return shot_difference(under, s, whole_window) < 0.5;
            }))
            return fail(std::string("the toast stayed after its time in a ") + pause_kind + " pause");
        return true;
    }

    // Presses the key until the progress log shows the text (a key may
    // land before the program listens).
    bool press_until_logged(const char* key, const std::string& err_path, const std::string& text) {
        for (int attempt = 0; attempt < 5; attempt++) {
            x_program_window_key(window, key);
            if (desktop_program_wait_for_text(err_path, text, 2000)) return true;
        }
        return fail(std::string("pressing ") + key + " never showed: " + text);
    }

    // The player's part; false with `failure` set at the first thing that
    // did not show.
    bool play(int wrapper_pid, const std::string& err_path, bool expiry) {
        if (!desktop_program_wait_for_text(err_path, "first frame simulated", 120000))
            return fail("the game did not start");
        const int pid = desktop_program_child(wrapper_pid, "mossel3");
        if (pid == 0) return fail("the program's process was not found");
        std::string error;
        if (!x_program_window_find(desktop_program_environment(pid, "DISPLAY"),
                                   desktop_program_environment(pid, "XAUTHORITY"), pid, &window, &error))
            return fail(error);
        window_shot running;
        if (!steady_picture(&running)) return false;

        // PauseDimmed: black at alpha 0x9F, so each channel keeps 96/255.
        x_program_window_key(window, "p");
        window_shot dimmed;
        if (!settled_shot_until(&dimmed, 3000, [&](const window_shot& s) {
                return shot_brightness(s, whole_window) < 0.6 * shot_brightness(running, whole_window);
            }))
            return fail("PauseDimmed left the picture as bright as it was, or it never settled");
        const double veil_error = shot_difference(running, dimmed, whole_window, 96.0 / 255.0);
        if (veil_error > 2.0)
            return fail("the dimmed picture is not the picture under black at alpha 0x9F (mean error " +
                        std::to_string(veil_error) + ")");
        if (!toast_shows_over(dimmed, expiry, "dimmed")) return false;

        // The save-state browser shows the picture without the veil; once
        // it closes, the pause's dimmed picture is back.
        if (!press_until_logged("F11", err_path, "save-state browser OPEN") ||
            !press_until_logged("Escape", err_path, "save-state browser CLOSED"))
            return false;
        window_shot shot;
        if (!shoot_until(&shot, 1500, [&](const window_shot& s) {
                return shot_difference(dimmed, s, lower_half) < 0.5;
            }))
            return fail("the picture left by the save-state browser is not the dimmed one");

        x_program_window_key(window, "p");
        if (!shoot_until(&shot, 3000, [&](const window_shot& s) {
                return shot_difference(running, s, whole_window) < 0.5;
            }))
            return fail("resuming did not bring the bright picture back");

        // A plain pause keeps the picture and shows the toast over it.
        x_program_window_key(window, "j");
        platform_sleep_ms(300);
        if (!settled_shot_until(&shot, 3000, [](const window_shot&) { return true; }))
            return fail("the picture of the plain pause never settled");
        if (shot_difference(running, shot, whole_window) > 0.5) return fail("the plain pause changed the picture");
        return toast_shows_over(running, false, "plain");
    }
};

struct output_case {
    const char* name;
    const char* graphics;  // lines of [Graphics] besides the window scale
    const char* renderer;  // what the start-up logs it presents through
    bool expiry;           // also wait for the toast to run out
};

// Test names and failures name the output.
void PrintTo(const output_case& c, std::ostream* out) { *out << c.name; }

class DesktopPausedPictureE2E : public ::testing::TestWithParam<output_case> {};

TEST_P(DesktopPausedPictureE2E, dimmed_and_plain_pause_show_the_veil_and_the_toasts) {
    REQUIRE_SHARED_TESTROMS();
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    std::string xvfb_run;
    if (!platform_find_program("xvfb-run", &xvfb_run))
        GTEST_SKIP() << "xvfb-run is not installed: the pause is seen only in a real window";
    if (!x_program_window_available())
        GTEST_SKIP() << "the tests were built without the X client library: the window cannot be read back";

    const output_case& c = GetParam();
    const std::string dir = test_temp_dir(std::string("paused_picture_") + c.name);
    const std::string config = dir + "/t.ini";
    std::ofstream(config) << "[General]\nDisableFrameDelay = 0\n[Graphics]\nWindowScale = 1\n"
                          << c.graphics << "[Sound]\nEnableAudio = 0\n"
                          << "[KeyMap]\nPauseDimmed = p\nPause = j\nSave = k\nSaveStateMenu = F11\n";
    // The slot's file cannot be written where a folder stands.
    std::filesystem::create_directories(dir + "/saves/save0.sav");
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // saves/ is the working directory's
    paused_player player;
    const program_result r = desktop_program_run_during(
        {xvfb_run, "-a", "-s", "-screen 0 1280x1024x24"},
        {"--config", config, "--no-launcher", shared_testrom_path("ppu/8x8BGMap4BPP32x328PAL.sfc")},
        {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"},
         // The run's own end, should the window never be closed.
         {"OSTREL_RUN_FRAMES", "3000"}},
        [&](int wrapper_pid, const std::string& err_path) {
            player.play(wrapper_pid, err_path, c.expiry);
            if (player.window.display != nullptr) {
                x_program_window_close(player.window, x_close_way::ask);
                x_program_window_release(&player.window);
            }
        });
    std::filesystem::current_path(kept);
    EXPECT_NE(r.err.find(std::string("renderer initialized: ") + c.renderer), std::string::npos) << r.err;
    EXPECT_TRUE(player.failure.empty()) << player.failure << "\n" << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Outputs, DesktopPausedPictureE2E,
                         ::testing::Values(output_case{"default_output", "", "opengl", true},
                                           output_case{"sdl_software", "OutputMethod = SDL-Software\n", "sdl-software", false}),
                         [](const ::testing::TestParamInfo<output_case>& info) { return info.param.name; });

}  // namespace
