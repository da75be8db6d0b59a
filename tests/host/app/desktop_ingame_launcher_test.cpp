// The in-game launcher hand-off while the launcher window is not part of the
// build: the window answers "no launcher window", nothing is applied and the
// game resumes with the pacer re-anchored and held buttons latched.
#include <gtest/gtest.h>

#include "host/app/desktop_main.h"
#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "host/app/ingame_launcher.h"
#include "host/rom/launcher_bridge.h"
#include "host/app/main_loop.h"
#include "src/gen/game_program.h"

TEST(DesktopIngameLauncher, no_launcher_window_resumes_without_restart) {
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
