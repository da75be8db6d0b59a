// Closing the program's window from outside, as a window manager does, while
// the game runs with sound and after the save-state browser and rewind were
// used: the run ends without a crash or a memory fault and battery RAM is
// saved. The faults this guards against corrupt the heap only now and then;
// the sanitizer build, which runs this test too, catches them every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "tests/host/desktop_program_runner.h"
#include "tests/host/x11/x_program_window.h"
#include "tests/support/test_paths.h"

namespace {

// Presses the key until the progress log shows the text (a key may land
// before the program listens); false when it never does.
bool press_until(const x_program_window& window, const char* key, const std::string& err_path,
                 const std::string& text) {
    for (int attempt = 0; attempt < 10; attempt++) {
        x_program_window_key(window, key);
        if (desktop_program_wait_for_text(err_path, text, 3000)) return true;
    }
    return false;
}

// Plays the player's part: the save-state browser opened and closed, then
// rewind, then the window closed from outside. Returns what went wrong.
std::string use_browser_and_rewind_then_close(int wrapper_pid, const std::string& err_path, x_close_way way) {
    // The progress log flushes standard error with each line.
    if (!desktop_program_wait_for_text(err_path, "first frame simulated", 120000)) return "the game did not start";
    const int pid = desktop_program_child(wrapper_pid, "mossel3");
    if (pid == 0) return "the program's process was not found";
    x_program_window window;
    std::string error;
    if (!x_program_window_find(desktop_program_environment(pid, "DISPLAY"), desktop_program_environment(pid, "XAUTHORITY"), pid,
                               &window, &error))
        return error;
    const struct {
        const char* key;
        const char* shows;
    } steps[] = {{"F11", "save-state browser OPEN"},
                 {"Escape", "save-state browser CLOSED"},
                 {"F12", "rewind filmstrip OPEN"},
                 {"Escape", "rewind filmstrip CLOSED"}};
    for (const auto& step : steps) {
        if (!press_until(window, step.key, err_path, step.shows)) {
            x_program_window_release(&window);
            return std::string("pressing ") + step.key + " never showed: " + step.shows;
        }
    }
    x_program_window_close(window, way);
    x_program_window_release(&window);
    return "";
}

struct close_case {
    x_close_way way;
    const char* tag;
};

TEST(WindowCloseTeardown, closing_the_window_from_outside_ends_the_run_in_order) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    std::string xvfb_run;
    if (!platform_find_program("xvfb-run", &xvfb_run)) GTEST_SKIP() << "xvfb-run is not installed";
    const close_case cases[] = {{x_close_way::ask, "asked"}, {x_close_way::destroy, "destroyed"}};
    for (const close_case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string dir = test_temp_dir(std::string("window_close_") + c.tag);
        const std::string config = dir + "/t.ini";
        // Paced frames with sound, so the device thread mixes while the run ends.
        std::ofstream(config) << "[General]\nDisableFrameDelay = 0\n[Sound]\nEnableAudio = 1\n"
                                 "[KeyMap]\nSaveStateMenu = F11\nRewind = F12\n";
        const std::filesystem::path kept = std::filesystem::current_path();
        std::filesystem::current_path(dir);  // saves/ is made in the working directory
        std::string failure;
        const program_result r = desktop_program_run_during(
            {xvfb_run, "-a", "-s", "-screen 0 640x480x24"},
            {"--config", config, "--no-launcher", test_rom_path("lorom", "frame_irq")},
            {{"SDL_VIDEODRIVER", "x11"},
             {"SDL_AUDIODRIVER", "dummy"},
             {"ASAN_OPTIONS", desktop_program_asan_options_without_leak_check()},
             // The run's own end, should the window never be closed.
             {"OSTREL_RUN_FRAMES", "3000"}},
            [&](int wrapper_pid, const std::string& err_path) {
                failure = use_browser_and_rewind_then_close(wrapper_pid, err_path, c.way);
            });
        std::filesystem::current_path(kept);
        ASSERT_TRUE(failure.empty()) << failure << "\n" << r.err;
        EXPECT_EQ(r.term_signal, 0) << r.err;
        // A window asked to close quits in order; one destroyed under the
        // program ends it through the X library's error handler, which exits with 1.
        if (c.way == x_close_way::ask) EXPECT_EQ(r.exit_code, 0) << r.err;
        else EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << "\n" << r.err;
        EXPECT_EQ(r.err.find("exit: RUN_FRAMES reached"), std::string::npos) << "the window was not closed\n" << r.err;
        for (const char* fault : {"AddressSanitizer", "runtime error:", "*** CRASH", "*** SEH CRASH", "corrupted"})
            EXPECT_EQ(r.err.find(fault), std::string::npos) << fault << "\n" << r.err;
        std::string sram;
        ASSERT_TRUE(read_file_bytes(dir + "/saves/save.srm", &sram)) << r.err;
        ASSERT_EQ(sram.size(), 8192u);
        EXPECT_EQ(uint8_t(sram[0]), 0xA5) << "the guest's mark in battery RAM";
    }
}

}  // namespace
