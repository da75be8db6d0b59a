// The in-game launcher hand-off. Under the dummy video driver the launcher
// window cannot open: it answers "no launcher window", nothing is applied and
// the game resumes with the pacer re-anchored and held buttons latched.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "host/app/desktop_main.h"
#include "host/input/host_commands.h"
#include "host/config/config_read.h"
#include "host/config/host_config.h"
#include "host/config/keybinds.h"
#include "host/app/ingame_launcher.h"
#include "host/rom/launcher_bridge.h"
#include "host/video/renderer_choice.h"
#include "host/app/main_loop.h"
#include "src/gen/game_program.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/scoped_env.h"
#include "platform/files/paths.h"
#include "tests/support/temp_working_folder.h"

// The hand-off reloads keybinds.ini beside the executable, which writes the
// defaults when there is none: a file that this test made there goes again.
struct exe_keybinds_guard {
    const std::string path = keybinds_path_for(platform_exe_dir());
    const bool existed = std::filesystem::exists(path);
    ~exe_keybinds_guard() {
        std::error_code ignored;
        if (!existed) std::filesystem::remove(path, ignored);
    }
};

// This test needs the launcher window to fail as it does under the dummy
// driver; a GL test earlier in the process leaves SDL's video on another.
struct dummy_video_driver {
    const char* old = platform_getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    dummy_video_driver() {
        for (int i = 0; i < 8 && SDL_WasInit(SDL_INIT_VIDEO); ++i) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        platform_setenv("SDL_VIDEODRIVER", "dummy");
    }
    ~dummy_video_driver() {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        platform_setenv("SDL_VIDEODRIVER", old ? saved.c_str() : nullptr);
    }
};

TEST(DesktopIngameLauncher, no_launcher_window_resumes_without_restart) {
    const exe_keybinds_guard keybinds;
    const dummy_video_driver dummy;
    static const game_descriptor descriptor = [] {
        game_descriptor d = mossel3_descriptor_make("", "");
        d.ingame_launcher = 1;
        return d;
    }();
    desktop_host.descriptor = &descriptor;
    launcher_bridge_bind(&descriptor, nullptr, 0);
    const host_config before = g_config;
    pacer_resync_requested = 0;
    turbo_held = 1;
    host_command_pad_word = 0x100;  // A held while the launcher closes
    held_button_latch = 0;

    int running = 1;
    const char* reason = "";
    ingame_launcher_run(&running, &reason);

    EXPECT_EQ(running, 1);
    EXPECT_EQ(ingame_restart_requested(), 0);
    EXPECT_EQ(pacer_resync_requested, 1);
    EXPECT_EQ(guest_frozen, 0);
    EXPECT_EQ(turbo_held, 0);
    EXPECT_NE(held_button_latch & 0x100u, 0u) << "buttons held at the close stay from the game until released";
    EXPECT_EQ(g_config.volume, before.volume);
    host_command_pad_word = 0;
    held_button_latch = 0;
    desktop_host.descriptor = nullptr;
}

// With a real window (offscreen GL): closing the in-game launcher resumes the
// game with the settings applied; QUIT GAME ends the game.
namespace {

struct ingame_env {
    scoped_env switches;
    explicit ingame_env(const std::string& script, const std::string& smoke)
        : switches({{"SDL_VIDEODRIVER", "offscreen"},
                    {"QMT_TEST_HIDDEN", "1"},
                    {"QMT_FORCE_USABLE_BOUNDS", "4000x4000"},
                    {"QMT_SCRIPT", script},
                    {"QMT_SMOKE_FRAMES", smoke}}) {}
    // The run leaves SDL's video on the offscreen driver; later tests in
    // this process must start from the driver their environment names.
    ~ingame_env() { SDL_Quit(); }
};

const game_descriptor& ingame_descriptor() {
    static const game_descriptor descriptor = [] {
        game_descriptor d = mossel3_descriptor_make("", "");
        d.ingame_launcher = 1;
        return d;
    }();
    return descriptor;
}

}  // namespace

TEST(DesktopIngameLauncher, offscreen_window_close_resumes_and_quit_game_ends) {
    const exe_keybinds_guard keybinds;
    gl_test_context probe;
    if (!probe.open()) GTEST_SKIP() << "OpenGL is not available here (" << probe.failure << ")";
    probe.close();
    // The settings the launcher hands back are written where the test runs.
    const temp_working_folder folder("ingame_launcher_offscreen");
    // The settings of a started program: defaults, with the renderer resolved
    // as the output's start-up resolves it.
    const host_config saved = g_config;
    config_set_defaults();
    renderer_request_apply(renderer_config_index());
    desktop_host.descriptor = &ingame_descriptor();
    launcher_bridge_bind(&ingame_descriptor(), nullptr, 0);
    {
        const ingame_env env("", "2");  // closed after two frames
        int running = 1;
        const char* reason = "";
        ingame_launcher_run(&running, &reason);
        EXPECT_EQ(running, 1) << "closing the in-game launcher resumes the game: " << reason;
        EXPECT_EQ(ingame_restart_requested(), 0) << "unchanged settings need no restart";
        EXPECT_EQ(guest_frozen, 0);
    }
    {
        // QUIT GAME sits 12 left of RESUME in the footer of the 1,100 x 880 window.
        const ingame_env env("wait:1;click:769,818;wait:4", "");
        int running = 1;
        const char* reason = "";
        ingame_launcher_run(&running, &reason);
        EXPECT_EQ(running, 0);
        EXPECT_STREQ(reason, "player quit from the in-game launcher");
    }
    desktop_host.descriptor = nullptr;
    g_config = saved;
}
