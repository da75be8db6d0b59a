// The built program's launcher run headless: offscreen GL, a hidden window,
// a debug script that clicks and takes screenshots, and boot-timing tags.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/host/desktop_program_runner.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"

namespace {

const std::vector<std::string> boot_tags = {
    "dvl:run_window:enter",  "dvl:platform_open:begin", "dvl:platform_open:window+gl_ready",
    "dvl:model+binds_ready", "dvl:backend_run:begin",   "dvl:imgui_gl_ready",
    "dvl:textures_loaded",   "dvl:fonts_built",         "dvl:first_swap",
    "dvl:action_requested",  "dvl:input_closed",        "dvl:backend_closed",
    "dvl:platform_closed"};

std::vector<std::pair<std::string, std::string>> launcher_env(const std::string& script,
                                                              const std::string& scale = "") {
    return {{"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"QMT_TEST_HIDDEN", "1"},
            {"QMT_BOOT_TIMING", "1"},
            // The offscreen driver cannot resize a GL surface: nothing is fitted.
            {"QMT_FORCE_USABLE_BOUNDS", "4000x4000"},
            {"QMT_FORCE_SCALE", scale},
            {"QMT_SCRIPT", script},
            {"OSTREL_RUN_FRAMES", "3"}};
}

struct picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool load(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 3);
        if (!data) return false;
        rgb.assign(data, data + size_t(width) * size_t(height) * 3);
        stbi_image_free(data);
        return true;
    }
    // Pixels differing inside the rectangle.
    int differences(const picture& other, int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c);
                    if (rgb[i] != other.rgb[i]) {
                        ++count;
                        break;
                    }
                }
        return count;
    }
};

#define REQUIRE_PROGRAM_AND_GL()                                                                  \
    do {                                                                                          \
        if (desktop_program_path().empty()) GTEST_SKIP() << "build the mossel3 target first";    \
        gl_test_context probe;                                                                    \
        if (!probe.open()) GTEST_SKIP() << "OpenGL is not available here (" << probe.failure << ")"; \
    } while (0)

TEST(LauncherHarnessE2E, SettingsClickShowsTheSettingsPage) {
    REQUIRE_PROGRAM_AND_GL();
    const std::string dir = test_temp_dir("launcher_harness");
    const std::string a = dir + "/dashboard.png", b = dir + "/dashboard_again.png", c = dir + "/settings.png";
    // The program offers mods, so the dashboard's header holds "Settings"
    // (850..960) and "Mods" (966..1076).
    const std::string script = "wait:2;shot:" + a + ";click:400,400;wait:2;shot:" + b +
                               ";click:905,47;wait:2;shot:" + c + ";quit";
    const program_result run = desktop_program_run({"--launcher"}, launcher_env(script));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("launcher: action=1"), std::string::npos) << run.err;

    // Boot-timing tags, in order.
    size_t at = 0;
    for (const std::string& tag : boot_tags) {
        const size_t found = run.err.find("  " + tag + "\n", at);
        ASSERT_NE(found, std::string::npos) << tag << " missing or out of order:\n" << run.err;
        at = found;
    }

    picture dashboard, again, settings;
    ASSERT_TRUE(dashboard.load(a)) << run.err;
    ASSERT_TRUE(again.load(b));
    ASSERT_TRUE(settings.load(c));
    EXPECT_EQ(dashboard.width, 1100);
    EXPECT_EQ(dashboard.height, 880);
    // The body's page title (top left below the rule): a click on empty space
    // changes nothing there, the click on "Settings" changes the page.
    EXPECT_EQ(dashboard.differences(again, 24, 110, 300, 160), 0);
    EXPECT_GT(dashboard.differences(settings, 24, 110, 300, 160), 50);
    // The header's right end now holds "< Back" alone.
    EXPECT_GT(dashboard.differences(settings, 850, 30, 960, 64), 20);
}

TEST(LauncherHarnessE2E, ForcedScaleClicksLandAtLogicalCoordinates) {
    REQUIRE_PROGRAM_AND_GL();
    const std::string rom = test_rom_path("lorom", "frame_irq");
    // Scale 2 doubles the window's pixels; PLAY at logical (971, 818) is
    // clicked at twice that in window pixels and starts the hinted game.
    const program_result run = desktop_program_run({"--launcher", rom},
                                                   launcher_env("wait:2;click:1942,1636;wait:5;quit", "2"));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("launcher: action=0 rom=" + rom), std::string::npos) << run.err;
}

TEST(LauncherHarnessE2E, SkipLauncherAsksFirstThenReachesConfigIni) {
    REQUIRE_PROGRAM_AND_GL();
    // The footer's checkbox (left end of the button row) opens the prompt in
    // the middle of the window: "Cancel" at (380, 501), "Skip on Boot" at (528, 501).
    const program_result cancelled =
        desktop_program_run({"--launcher"}, launcher_env("wait:2;click:40,818;wait:3;click:380,501;wait:2;quit"));
    EXPECT_EQ(cancelled.exit_code, 0) << cancelled.err;
    EXPECT_EQ(read_test_file(cancelled.folder + "/config.ini").find("SkipLauncher = 1"), std::string::npos)
        << "Cancel keeps the launcher";

    const program_result confirmed =
        desktop_program_run({"--launcher"}, launcher_env("wait:2;click:40,818;wait:3;click:528,501;wait:2;quit"));
    EXPECT_EQ(confirmed.exit_code, 0) << confirmed.err;
    EXPECT_NE(read_test_file(confirmed.folder + "/config.ini").find("SkipLauncher = 1"), std::string::npos)
        << read_test_file(confirmed.folder + "/config.ini");
}

TEST(LauncherHarnessE2E, RunsOnARealXServer) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "build the mossel3 target first";
    std::string xvfb_run;
    if (!platform_find_program("xvfb-run", &xvfb_run)) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = test_temp_dir("launcher_harness_x11");
    const std::string a = dir + "/dashboard.png", c = dir + "/settings.png";
    const std::string script = "wait:3;shot:" + a + ";click:905,47;wait:3;shot:" + c + ";quit";
    std::vector<std::pair<std::string, std::string>> env = launcher_env(script);
    env[0].second = "x11";
    const program_result run =
        desktop_program_run_behind({xvfb_run, "-a", "-s", "-screen 0 1280x1024x24"}, dir, {"--launcher"}, env);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    picture dashboard, settings;
    ASSERT_TRUE(dashboard.load(a)) << "no screenshot under X";
    ASSERT_TRUE(settings.load(c));
    EXPECT_EQ(dashboard.width, 1100);
    EXPECT_EQ(dashboard.height, 880);
    EXPECT_GT(dashboard.differences(settings, 24, 110, 300, 160), 50) << "the click showed the settings page";
}

#undef REQUIRE_PROGRAM_AND_GL

}  // namespace
