// Pictures of the netplay pages from the real launcher window on the
// offscreen driver, for a person to look at: each scene is one launcher run
// over the fake provider, its shot kept in the test's own folder.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "host/rom/launcher_records.h"
#include "launcher/core/files/last_selection.h"
#include "launcher/shell/window/launcher_window.h"
#include "tests/launcher/shell/launcher_run_fixture.h"
#include "tests/support/fake_netplay_provider.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace {

// One launcher run over the fake provider: its own shot folder (also set as the executable
// folder), its own working folder, and settings and config with netplay pointed at the fake table.
struct shot_run {
    std::string dir = test_temp_dir("netplay_shots");
    temp_working_folder work{"netplay_shots_work"};
    std::unique_ptr<launcher_settings> settings = std::make_unique<launcher_settings>();
    std::unique_ptr<launcher_config> config = std::make_unique<launcher_config>();
    fake_netplay_provider np;
    char out[1024] = "";

    shot_run() {
        exe_dir_override(dir.c_str());
        config->title = "Test Game";
        config->console_name = "SUPER NINTENDO";
        config->player_count = 2;
        config->netplay_feature = 1;
        config->netplay = &np.table;
        std::strcpy(settings->player_name, "Ann");
        np.player_name = "Ann";
    }
    // Clears the executable-folder override, so runs after this one do not resolve files from this
    // shot folder.
    ~shot_run() { exe_dir_override(nullptr); }

    // Runs the launcher with the script and answers the shot's path.
    std::string shoot(const std::string& name, const std::string& steps) {
        const std::string shot = dir + "/" + name + ".png";
        // The whole run is scripted through QMT_SCRIPT: the caller's steps, then a shot saved to
        // the path, then quit. The environment object stays in scope until the window returns.
        const auto env = offscreen_launcher_env({{"QMT_SCRIPT", steps + ";shot:" + shot + ";quit"}});
        dvl_run_window("Netplay shots", settings.get(), config.get(), ".", nullptr, out, sizeof out);
        // Prints the path, so a person can find the picture after the run.
        std::printf("netplay shot: %s\n", shot.c_str());
        return shot;
    }
};

bool is_png(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // stbi_info reads only the header. A file counts as a shot only if it decodes as an image of
    // exactly 1100 by 880.
    return stbi_info(path.c_str(), &w, &h, &n) && w == 1100 && h == 880;
}

netplay_chat_message chat_line(const char* name, const char* text, int serial, bool mine = false) {
    netplay_chat_message line{};
    std::strcpy(line.name, name);
    std::strcpy(line.text, text);
    // The account is "acc-" plus the name, the same form as the accounts in the online-player
    // rows.
    std::snprintf(line.account, sizeof line.account, "acc-%s", name);
    line.serial = serial;
    line.mine = mine;
    return line;
}

}  // namespace

TEST(NetplayShots, PagesAndModals) {
    REQUIRE_OFFSCREEN_GL();
    {
        shot_run r;
        // With no provider and the feature off, the shot shows the launcher without netplay.
        r.config->netplay = nullptr;
        r.config->netplay_feature = 0;
        EXPECT_TRUE(is_png(r.shoot("own_launcher", "wait:3")));
    }
    {
        shot_run r;
        r.np.signin_available = 1;
        EXPECT_TRUE(is_png(r.shoot("hub", "view:netplay_mode;wait:3")));
        // The click coordinates are pixel positions in the 1100 by 880 window, so the scene
        // depends on the window's layout.
        EXPECT_TRUE(is_png(r.shoot("signin_waiting", "view:netplay_mode;wait:2;click:660,250;wait:2;click:140,281;wait:3")));
    }
    {
        shot_run r;
        r.np.connected = true;
        // Twelve lobbies with index-driven variety. For example, i = 5 gives "Lobby 6", counts 2
        // and 4 passed to fake_lobby, locked (5 % 4 == 1), a latency of 80 marked as estimated (5
        // % 3 == 2), spectators allowed and country SE. i = 2 gets an empty name.
        for (int i = 0; i < 12; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, i == 2 ? "" : "Lobby %d", i + 1);
            netplay_lobby_info l = fake_lobby("l", name, 1 + i % 2, 2 + i % 3);
            l.locked = i % 4 == 1;
            l.lobby_type = i % 5 == 3;
            l.latency_ms = i % 3 == 0 ? -1 : 30 + 10 * i;
            l.latency_estimated = i % 3 == 2;
            l.spectators_allowed = i % 2;
            l.max_spectators = 4;
            std::strcpy(l.country, i % 2 ? "SE" : "BR");
            r.np.lobbies.push_back(l);
        }
        // Three players online: Bob and Cid are in lobbies, and Ann is the one whose last field is
        // 1.
        r.np.online = {{"Bob", "acc-Bob", "NO", "Lobby 1", 1, 1, 0},
                       {"Cid", "acc-Cid", "US", "Lobby 4", 1, 0, 0},
                       {"Ann", "acc-Ann", "SE", "", 0, 0, 1}};
        r.np.server_chat = {chat_line("Bob", "anyone up for a race?", 1), chat_line("Ann", "sure, host one", 2, true)};
        r.np.automatch_available = 1;
        EXPECT_TRUE(is_png(r.shoot("browser", "view:netplay;wait:4")));
        EXPECT_TRUE(is_png(r.shoot("host_lobby", "view:netplay;wait:3;click:100,818;wait:3")));
    }
    {
        shot_run r;
        auto room = r.np.host_room("Ann", 2);
        auto& bob = fake_netplay_provider::add_member(*room, 1, "Bob", false, true, "acc-Bob");
        bob.latency_ms = 42;
        std::strcpy(bob.country, "NO");
        room->chat = {chat_line("Bob", "hi!", 1), chat_line("Ann", "ready when you are", 2, true)};
        // A two-seat hosted room with Bob in seat 1, his latency and country, and two lines of
        // room chat.
        EXPECT_TRUE(is_png(r.shoot("room_two_seats", "wait:4")));
    }
    {
        shot_run r;
        auto room = r.np.host_room("Ann", 4);
        r.np.lobby_type = 1;
        fake_netplay_provider::add_member(*room, 1, "Bob", false, true);
        fake_netplay_provider::add_member(*room, 2, "Cid", false, false);
        // Dee takes seat 8 as a spectator. The table calls below report a spectator table of 4
        // seats that starts at seat 8.
        fake_netplay_provider::add_member(*room, 8, "Dee", false, true).spectator = 1;
        r.np.table.np_has_spectator_table = [](void*) { return 1; };
        r.np.table.np_spectator_count = [](void*) { return 4; };
        r.np.table.np_spectator_first_seat = [](void*, int) { return 8; };
        EXPECT_TRUE(is_png(r.shoot("room_psx_link", "wait:4")));
    }
    {
        shot_run r;
        r.np.automatch_available = 1;
        // A matchmaking state of 2 with an offer from Bob, which auto-declines after 4 seconds.
        r.np.automatch_state = 2;
        r.np.has_offer = true;
        std::strcpy(r.np.offer.name, "Bob");
        std::strcpy(r.np.offer.handle, "bob");
        std::strcpy(r.np.offer.country, "NO");
        std::strcpy(r.np.offer.queue_name, "Ranked");
        r.np.offer.latency_ms = 48;
        r.np.offer.auto_decline_s = 4;
        EXPECT_TRUE(is_png(r.shoot("match_found", "view:netplay;wait:4")));
    }
}
