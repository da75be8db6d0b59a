// The built program with window sizes larger than the screen: it opens a
// window that fits the display (SDL's dummy display, 1024 x 768) instead of
// ending without one or opening one far off screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/test_paths.h"

namespace {

struct oversized_case {
    const char* what;
    const char* graphics;  // the [Graphics] lines
    int width, height;     // the window the display has room for
};

TEST(DesktopWindowSize, a_window_larger_than_the_display_opens_inside_it) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "mossel3 is not built";
    // The dummy display's 768 lines less the default 32 of borders; a 4:3
    // window at the largest whole scale of 320 x 240 that fits.
    const oversized_case cases[] = {
        {"WindowSize 100000x100000", "WindowSize = 100000x100000\n", 736, 736},
        {"WindowSize 4000x1000", "WindowSize = 4000x1000\n", 1022, 255},
        {"WindowScale 40", "WindowScale = 40\n", 960, 720},
    };
    for (const oversized_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string config = test_temp_dir("desktop_window_size") + "/t.ini";
        std::ofstream(config) << "[General]\nDisableFrameDelay = 1\n[Sound]\nEnableAudio = 0\n[Graphics]\n"
                              << c.graphics;
        const program_result r = desktop_program_run(
            {"--config", config, "--no-launcher", test_rom_path("lorom", "frame_irq")},
            {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"OSTREL_RUN_FRAMES", "2"}});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        const size_t at = r.err.find("window created: ");
        ASSERT_NE(at, std::string::npos) << r.out << r.err;
        int width = 0, height = 0;
        ASSERT_EQ(std::sscanf(r.err.c_str() + at, "window created: %dx%d", &width, &height), 2) << r.err;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

}  // namespace
