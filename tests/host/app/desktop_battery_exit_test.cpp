// A battery save that fails at exit loses the run's progress: the run ends
// with the failure status, and the error box that says so fits the screen.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "tests/host/desktop_program_runner.h"
#include "tests/host/x11/x_program_window.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;

// The game's battery RAM cannot be written: saves/ is read-only. Permissions
// do not stop root, so as root the program runs in a user namespace of its
// own where it is an ordinary user.
class DesktopBatteryExit : public testing::Test {
protected:
    std::string saves;
    std::vector<std::string> as_ordinary_user;
    std::string rom = test_rom_path("lorom", "frame_irq");

    void SetUp() override {
        if (desktop_program_path().empty()) GTEST_SKIP() << "build the mossel3 target first";
        if (geteuid() == 0) as_ordinary_user = {"unshare", "--user", "--map-user=1000", "--map-group=1000"};
    }
    void TearDown() override {
        if (!saves.empty()) chmod(saves.c_str(), 0755);
    }

    // saves/ in the working folder, read-only; false when the program could
    // still write it (or cannot be run as an ordinary user here).
    bool read_only_saves(const std::string& working) {
        write_test_file(working + "/t.ini", "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n");
        saves = working + "/saves";
        fs::create_directory(saves);
        if (chmod(saves.c_str(), 0555) != 0) return false;
        std::vector<std::string> touch = as_ordinary_user;
        touch.insert(touch.end(), {"touch", saves + "/probe"});
        platform_start_options options;
        options.output = child_output::log_file;
        options.log_path = working + "/probe.log";
        const bool refused = platform_start(touch, options) != 0;
        fs::remove(working + "/probe.log");
        return refused && !fs::exists(saves + "/probe");
    }

    std::vector<std::string> game_args(const std::string& working) const {
        return {"--config", working + "/t.ini", "--no-launcher", rom};
    }
};

TEST_F(DesktopBatteryExit, a_failed_exit_save_ends_with_status_one) {
    const temp_working_folder working("battery_exit_status");
    if (!read_only_saves(working.path)) GTEST_SKIP() << "no way to keep the program from writing saves/ here";
    const program_result r = desktop_program_run_during(
        as_ordinary_user, game_args(working.path),
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "5"}},
        [](int, const std::string&) {});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("battery save FAILED: saves/save.srm"), std::string::npos) << r.err;
}

// Closes the box that says the save failed after noting where it is; ends
// the program when the box never shows or does not go. Returns what went
// wrong, "" when nothing did.
std::string close_exit_box(int wrapper_pid, const std::string& err_path, x_window_place* place) {
    if (!desktop_program_wait_for_text(err_path, "battery save FAILED", 60000)) return "the save never failed";
    const int pid = desktop_program_child(wrapper_pid, "mossel3");
    if (pid == 0) return "the program's process was not found";
    const std::string display = desktop_program_environment(pid, "DISPLAY");
    const std::string authority = desktop_program_environment(pid, "XAUTHORITY");
    x_program_window box;
    std::string error;
    if (!wait_until(10000, [&] {
            return x_dialog_window_find(display, authority, "Mossel's Brightvale 3 (Recompiled)", &box, &error);
        })) {
        kill(pid, SIGKILL);
        return "no error box showed within 10 s: " + error;
    }
    // A box still being laid out may not have its final size yet: its place
    // counts once two readings a tenth of a second apart agree.
    x_window_place last;
    const bool placed = wait_until(10000, [&] {
        platform_sleep_ms(100);
        x_window_place now;
        if (!x_program_window_place(box, &now)) return false;
        const bool settled = now.x == last.x && now.y == last.y && now.width == last.width &&
                             now.height == last.height && now.screen_width == last.screen_width &&
                             now.screen_height == last.screen_height;
        last = now;
        return settled;
    });
    *place = last;
    x_program_window_close(box, x_close_way::ask);
    x_program_window_release(&box);
    if (!wait_until(10000, [pid] { return kill(pid, 0) != 0; })) {
        kill(pid, SIGKILL);
        return "the box did not close within 10 s";
    }
    return placed ? "" : "the box's place could not be read, or it kept changing";
}

TEST_F(DesktopBatteryExit, the_exit_box_fits_the_screen) {
    std::string xvfb_run;
    if (!platform_find_program("xvfb-run", &xvfb_run)) GTEST_SKIP() << "xvfb-run is not installed";
    if (!x_program_window_available()) GTEST_SKIP() << "the tests were built without the X client library";
    const temp_working_folder working("battery_exit_box");
    if (!read_only_saves(working.path)) GTEST_SKIP() << "no way to keep the program from writing saves/ here";
    std::vector<std::string> wrapper = {xvfb_run, "-a", "-s", "-screen 0 1280x1024x24"};
    wrapper.insert(wrapper.end(), as_ordinary_user.begin(), as_ordinary_user.end());
    x_window_place place;
    std::string failure;
    const program_result r = desktop_program_run_during(
        wrapper, game_args(working.path),
        {{"SDL_VIDEODRIVER", "x11"},
         {"SDL_AUDIODRIVER", "dummy"},
         {"OSTREL_RUN_FRAMES", "5"},
         {"ASAN_OPTIONS", desktop_program_asan_options_without_leak_check()}},
        [&](int pid, const std::string& err_path) { failure = close_exit_box(pid, err_path, &place); });
    ASSERT_EQ(failure, "") << r.err;
    EXPECT_EQ(place.screen_width, 1280);
    EXPECT_GE(place.x, 0) << place.width;
    EXPECT_LE(place.x + place.width, place.screen_width)
        << "the box runs off the screen: " << place.width << " px wide";
    EXPECT_GE(place.y, 0);
    EXPECT_LE(place.y + place.height, place.screen_height);
    EXPECT_EQ(r.exit_code, 1) << r.err;
}

}  // namespace
