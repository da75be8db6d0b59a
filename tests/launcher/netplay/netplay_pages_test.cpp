/*
 * Page-level tests drive the real launcher frame through netplay_page_fixture. They check what the
 * headless UI shows, what the fake provider was asked to do, and the model state afterwards. Cases
 * cover a missing provider, null provider slots, browser rows and moderation, LAN browsing, join
 * and create results, hub and sign-in timers, and saving a name. Two fixtures sharing one fake
 * room start the same match, and further cases cover hostile provider data and a tooltip behind a
 * modal. Some tests bind real loopback UDP ports and set a probe address, which they reset before
 * the test ends.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/netplay/modals/host_join.h"
#include "launcher/netplay/pages/lobby_room.h"
#include "launcher/netplay/pages/player_menu.h"
#include "launcher/netplay/session/netplay_room_view.h"
#include "launcher/netplay/session/netplay_state.h"
#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "tests/support/test_paths.h"
#include "platform/udp_port.h"
#include "tests/launcher/netplay/netplay_page_fixture.h"

namespace {

// The views looped over when a test must hold for every netplay page.
const int netplay_views[] = {launcher_view_lobby_browser, launcher_view_lobby_room, launcher_view_netplay_hub,
                             launcher_view_netplay_sign_in};

// Raises every modal flag at once so a single frame draws all of them over whatever page is
// current.
void open_every_modal(launcher_model& m) {
    netplay_page_state& p = m.netplay_page;
    p.name_modal_open = p.network_modal_open = p.host_modal_open = p.join_modal_open = 1;
    p.moderation_modal_open = p.report_modal_open = p.join_direct_open = p.automatch_open = 1;
    p.room_settings_open = p.room_mods_open = 1;
}

}  // namespace

// With no provider and netplay off, the home page shows no NETPLAY entry. Forcing each netplay
// view must not draw its headings either. Restoring the provider brings the entry back.
TEST(NetplayPages, ProgramWithoutProviderHasNoNetplayButton) {
    netplay_page_fixture f;
    f.model->netplay_on = 0;
    f.model->netplay = nullptr;
    f.frames(2);
    EXPECT_FALSE(f.ui.shows("NETPLAY"));
    for (int view : netplay_views) {
        f.model->view = view;
        f.frames(2);
        EXPECT_FALSE(f.ui.shows("LOBBIES"));
        EXPECT_FALSE(f.ui.shows("PLAYERS"));
    }
    f.model->netplay_on = 1;
    f.model->netplay = &f.np.table;
    f.model->view = launcher_view_home;
    f.frames(1);
    EXPECT_TRUE(f.ui.shows("NETPLAY"));
}

TEST(NetplayPages, AllSlotsNullDrawEmptyTextsAndNothingElse) {
    netplay_page_fixture f;
    // Value-initialisation leaves every function slot in the table null.
    netplay_provider empty{};
    f.model->netplay = &empty;
    open_every_modal(*f.model);
    std::strcpy(f.model->settings.player_name, "Ann");
    // Twenty frames per view, with every modal open and every slot null, must never set an action.
    for (int view : netplay_views) {
        f.model->view = view;
        f.frames(20);
        EXPECT_EQ(f.model->action, model_action_none);
    }
    f.model->view = launcher_view_lobby_browser;
    f.model->netplay_page.host_modal_open = 0;
    f.model->netplay_page.name_modal_open = 0;
    f.frames(3);
    // With the host and name modals closed, the empty lobby list and the hub's no-sign-in fallback
    // become visible.
    EXPECT_TRUE(f.ui.shows("No lobbies yet - host one.")) << f.ui.texts;
    f.model->view = launcher_view_netplay_hub;
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("LAN / Direct IP"));
    EXPECT_TRUE(f.ui.shows("does not offer sign-in"));
}

TEST(NetplayPages, EachSlotNullInTurnUnderAScriptedSession) {
    // A fresh fixture each pass means only one slot is null at a time. The loop writes
    // pointer-sized entries 1 to 124 of the table and never clears entry 0.
    for (int slot = 1; slot <= 124; ++slot) {
        netplay_page_fixture f;
        f.verified_game();
        std::strcpy(f.model->settings.player_name, "Ann");
        reinterpret_cast<void**>(&f.np.table)[slot] = nullptr;
        f.np.lobbies = {fake_lobby("l1", "Alpha", 1, 2)};
        f.np.interfaces = {{"10.0.0.5", "eth0"}};
        f.np.online = {{"Bob", "acc-bob", "SE", "Alpha", 1, 1, 0}};
        f.model->view = launcher_view_netplay_hub;
        f.frames(2);
        f.model->view = launcher_view_lobby_browser;
        f.model->netplay_page.browse_mode = 2;
        f.frames(3);
        auto room = f.np.host_room("Ann", 2);
        fake_netplay_provider::add_member(*room, 1, "Bob", false, true, "acc-bob");
        // When np_in_lobby is the null slot the provider can't report the room, so the LAN room
        // flag is raised to keep the room page drawn.
        if (f.np.table.np_in_lobby == nullptr) f.model->netplay_page.in_lan_room = 1;
        open_every_modal(*f.model);
        f.frames(4);
        netplay_room_view view;
        // The room snapshot is also taken directly, outside the frame, under the same null slot.
        netplay_room_snapshot(f.model.get(), &f.np.table, &view);
        f.model->netplay_page.status_text[0] = 0;
        f.frames(2);
        // The only demand is that a frame with some text was still drawn.
        EXPECT_NE(f.ui.texts, "") << slot;
    }
}

// One unnamed, locked lobby and one named lobby with type 1, spectators, an estimated latency and
// a country give rows carrying the locked tag, the type suffix, bracketed country letters, a
// spectator count and "~" before the latency. Each lobby's flags are read once, and browse mode 2
// reaches the provider.
TEST(NetplayPages, BrowserRowsShowTheLobbies) {
    netplay_page_fixture f;
    std::strcpy(f.model->settings.player_name, "Ann");
    f.model->netplay_page.browse_mode = 2;
    netplay_lobby_info a = fake_lobby("l1", "", 1, 2);
    a.locked = 1;
    netplay_lobby_info b = fake_lobby("l2", "Bravo", 2, 4);
    b.lobby_type = 1;
    b.spectators_allowed = 1;
    b.max_spectators = 4;
    b.spectators = 1;
    b.latency_ms = 40;
    b.latency_estimated = 1;
    std::strcpy(b.country, "se");
    f.np.lobbies = {a, b};
    f.np.online = {{"Bob", "acc-bob", "NO", "Bravo", 1, 1, 0}, {"Ann", "me", "", "", 0, 0, 1}};
    f.np.server_chat.push_back({});
    std::strcpy(f.np.server_chat[0].name, "Bob");
    std::strcpy(f.np.server_chat[0].text, "hello all");
    f.np.server_chat[0].serial = 1;
    f.model->view = launcher_view_lobby_browser;
    // An emoji font path that can't be opened forces country codes to letters. The empty path
    // afterwards returns to the usual font choice.
    emoji_backend_use_font("/no/such/emoji.ttf");  // flags as letters, whatever fonts the machine has
    f.frames(3);
    emoji_backend_use_font("");
    EXPECT_TRUE(f.ui.shows("Unnamed lobby [locked]")) << f.ui.texts;
    EXPECT_TRUE(f.ui.shows("Bravo [PSX-Link]"));
    EXPECT_TRUE(f.ui.shows("[SE]"));
    EXPECT_TRUE(f.ui.shows("1/4"));
    EXPECT_TRUE(f.ui.shows("~40 ms"));
    EXPECT_TRUE(f.ui.shows("PLAYERS ONLINE"));
    EXPECT_TRUE(f.ui.shows("Hosting"));
    EXPECT_TRUE(f.ui.shows("(you)"));
    EXPECT_TRUE(f.ui.shows("hello all"));
    EXPECT_EQ(f.np.count("np_browser_flag_b"), 1);
    EXPECT_EQ(f.np.count("np_browser_flag_a"), 1);
    EXPECT_EQ(f.np.browse_mode, 2);

    // Blocked players and their lines are hidden; ignored ones marked.
    moderation_set("acc-bob", "Bob", 1);
    // The chat line must carry the moderated account for it to be filtered.
    std::strcpy(f.np.server_chat[0].account, "acc-bob");
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("(ignored)"));
    EXPECT_FALSE(f.ui.shows("hello all"));
    moderation_set("acc-bob", "Bob", 2);
    f.frames(2);
    EXPECT_FALSE(f.ui.shows("Hosting"));
}

// In LAN mode (browse_mode 1) neither the online list nor server chat is drawn, and there is no
// connecting status, even with the provider connected.
TEST(NetplayPages, LanBrowsingShowsNeitherPlayersNorChat) {
    netplay_page_fixture f;
    std::strcpy(f.model->settings.player_name, "Ann");
    f.model->netplay_page.browse_mode = 1;
    f.np.online = {{"Bob", "acc-bob", "NO", "", 0, 0, 0}};
    f.np.connected = true;
    f.model->view = launcher_view_lobby_browser;
    f.frames(3);
    EXPECT_FALSE(f.ui.shows("PLAYERS ONLINE"));
    EXPECT_FALSE(f.ui.shows("SERVER CHAT"));
    EXPECT_FALSE(f.ui.shows("Connecting"));
    EXPECT_EQ(f.np.browse_mode, 1);
}

// -3 has its own LAN message, while -2 and an unlisted -9 both give the generic one.
TEST(NetplayPages, JoinResults) {
    const struct {
        int result;
        const char* status;
    } rows[] = {
        {-2, "Could not join lobby."},
        {-3, "No LAN/Direct IP lobby at that address. If the host is online, join from the server list."},
        {-9, "Could not join lobby."},
    };
    for (const auto& r : rows) {
        netplay_page_fixture f;
        f.np.lobbies = {fake_lobby("l1", "A", 1, 2)};
        f.np.join_result = r.result;
        f.model->netplay_page.selected_lobby = 0;
        netplay_join_selected(f.model.get());
        EXPECT_STREQ(f.model->netplay_page.status_text, r.status);
    }
    // The fixture starts with selected_lobby -1, giving the select prompt. Index 3 in an empty
    // list reports the lobby as gone. A locked lobby opens the join modal instead of joining.
    netplay_page_fixture f;
    netplay_join_selected(f.model.get());
    EXPECT_STREQ(f.model->netplay_page.status_text, "Select a lobby from the server list.");
    f.model->netplay_page.selected_lobby = 3;
    netplay_join_selected(f.model.get());
    EXPECT_STREQ(f.model->netplay_page.status_text, "Selected lobby is no longer available.");
    netplay_lobby_info locked = fake_lobby("l1", "A", 1, 2);
    locked.locked = 1;
    f.np.lobbies = {locked};
    f.model->netplay_page.selected_lobby = 0;
    netplay_join_selected(f.model.get());
    EXPECT_EQ(f.model->netplay_page.join_modal_open, 1);

    // A LAN lobby without a seat count takes the LAN seat rule.
    netplay_page_fixture lan;
    auto room = std::make_shared<fake_netplay_room>();
    room->lobby_id = "lan:10.0.0.9:7777";
    lan.np.joinable = room;
    lan.np.max_players_lan = 3;
    lan.np.lobbies = {fake_lobby("lan:10.0.0.9:7777", "L", 1, 0)};
    lan.model->netplay_page.selected_lobby = 0;
    netplay_join_selected(lan.model.get());
    EXPECT_EQ(lan.model->netplay_page.in_lan_room, 1);
    EXPECT_STREQ(lan.model->netplay_page.room_address, "10.0.0.9:7777");
    EXPECT_EQ(lan.model->netplay_page.room_seats, 3);
    // rfind at position 0 is a prefix check on the join endpoint.
    EXPECT_EQ(lan.np.last_join_endpoint.rfind("0.0.0.0:", 0), 0u);
}

// The hub's slow-check hint stays hidden at 4.9 s and shows at 5.1 s. The sign-in retry appears
// between 9.9 s and 10.1 s. That was measured after the hub had already used 5.1 s, so the sign-in
// timer does not count from when the hub was shown. signin_state 2 moves to the online browser.
TEST(NetplayPages, HubCheckingTimerAndSignInRetry) {
    netplay_page_fixture f;
    f.np.signin_available = 1;
    f.np.signin_state = 1;
    f.model->view = launcher_view_netplay_hub;
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("Checking your saved sign-in"));
    EXPECT_FALSE(f.ui.shows("Still checking"));
    fake_clock_ms() += 4900;
    f.frames(1);
    EXPECT_FALSE(f.ui.shows("Still checking"));
    fake_clock_ms() += 200;
    f.frames(1);
    EXPECT_TRUE(f.ui.shows("you can continue as a guest."));

    f.model->view = launcher_view_netplay_sign_in;
    f.frames(1);
    EXPECT_TRUE(f.ui.shows("Waiting for Discord"));
    EXPECT_FALSE(f.ui.shows("Retry Discord Sign In"));
    fake_clock_ms() += 9900;
    f.frames(1);
    EXPECT_FALSE(f.ui.shows("Retry Discord Sign In"));
    fake_clock_ms() += 200;
    f.frames(1);
    EXPECT_TRUE(f.ui.shows("Retry Discord Sign In"));
    f.np.signin_state = 2;
    f.frames(1);
    EXPECT_EQ(f.model->view, launcher_view_lobby_browser);
    EXPECT_EQ(f.model->netplay_page.browse_mode, 2);
}

// A custom lobby name survives a name change, and the provider learns the new name. A name of the
// form "<old>'s Lobby" follows the new one, so "Annie's Lobby" becomes "Bea's Lobby". A rejected
// name keeps the old player name and shows the rejection on the next frame.
TEST(NetplayPages, NameSaveKeepsACustomLobbyName) {
    netplay_page_fixture f;
    std::strcpy(f.model->settings.player_name, "Ann");
    std::strcpy(f.model->netplay_page.host_lobby_name, "Friday Night");
    f.model->view = launcher_view_netplay_hub;
    f.model->netplay_page.name_modal_open = 1;
    std::strcpy(f.model->netplay_page.name_edit, "Annie");
    f.frames(2);
    ASSERT_TRUE(f.click("Save", "Player Name"));
    EXPECT_STREQ(f.model->settings.player_name, "Annie");
    EXPECT_STREQ(f.model->netplay_page.host_lobby_name, "Friday Night");
    EXPECT_EQ(f.np.player_name, "Annie");

    std::strcpy(f.model->netplay_page.host_lobby_name, "Annie's Lobby");
    f.model->netplay_page.name_modal_open = 1;
    std::strcpy(f.model->netplay_page.name_edit, "Bea");
    f.frames(2);
    ASSERT_TRUE(f.click("Save", "Player Name"));
    EXPECT_STREQ(f.model->netplay_page.host_lobby_name, "Bea's Lobby");

    f.np.rejected_names = {"Bad"};
    f.model->netplay_page.name_modal_open = 1;
    std::strcpy(f.model->netplay_page.name_edit, "Bad");
    f.frames(2);
    ASSERT_TRUE(f.click("Save", "Player Name"));
    EXPECT_STREQ(f.model->settings.player_name, "Bea");
    f.frames(1);
    EXPECT_TRUE(f.ui.shows("That name can't be used.")) << f.ui.texts;
}

// Both fixtures browse LAN over loopback. The host creates a LAN lobby on port 7801, and the guest
// joins it directly on the same port through the very same fake room object. Pressing PLAY on the
// host must leave both launchers playing with byte-identical sessions.
TEST(NetplayPages, TwoLaunchersOnOneRoomStartTheSameMatch) {
    netplay_page_fixture host, guest;
    for (netplay_page_fixture* f : {&host, &guest}) {
        f->verified_game();
        f->model->view = launcher_view_lobby_browser;
        f->model->netplay_page.browse_mode = 1;
        f->np.interfaces = {{"127.0.0.1", "lo"}};
    }
    std::strcpy(host.model->settings.player_name, "Hosty");
    std::strcpy(guest.model->settings.player_name, "Guesty");
    host.frames(2);
    std::strcpy(host.model->netplay_page.preferred_port, "7801");
    // The probe address is set only around the create click and reset straight after.
    platform_udp_probe_address("127.0.0.1");
    host.model->netplay_page.host_modal_open = 1;
    host.model->netplay_page.host_lan_only = 1;
    host.frames(2);
    ASSERT_TRUE(host.click("Create Lobby", "Host Lobby"));
    platform_udp_probe_address(nullptr);
    ASSERT_TRUE(host.np.room) << host.model->netplay_page.host_error;
    EXPECT_EQ(host.np.last_create_endpoint, "127.0.0.1:7801");
    host.frames(2);
    EXPECT_EQ(host.model->view, launcher_view_lobby_room);

    // Sharing the room pointer makes the guest's joins and the host's view refer to one room.
    guest.np.joinable = host.np.room;
    guest.np.player_name = "Guesty";  // LAN rooms take the name from the provider's own start
    guest.frames(2);
    std::strcpy(guest.model->netplay_page.direct_port, "7801");
    guest.model->netplay_page.join_direct_open = 1;
    guest.frames(2);
    ASSERT_TRUE(guest.click("Join Direct", "Join Direct"));
    guest.frames(2);
    EXPECT_EQ(guest.model->view, launcher_view_lobby_room);
    host.frames(2);
    EXPECT_TRUE(host.ui.shows("Guesty"));
    EXPECT_TRUE(host.ui.shows("2 / 2 seated"));

    // The play button is found by its "##lobby_play" id.
    ASSERT_TRUE(host.click("##lobby_play"));
    guest.frames(1);
    EXPECT_EQ(host.model->action, model_action_play);
    EXPECT_EQ(guest.model->action, model_action_play);
    EXPECT_EQ(std::memcmp(&host.model->settings.netplay_session, &guest.model->settings.netplay_session,
                          sizeof(netplay_session)),
              0);
    EXPECT_EQ(host.model->settings.netplay_session.session_id, 4242u);
}

// A guest with missing mods blocks PLAY and is named in waiting_names. A joined guest with no
// selected copy, once the room is starting with an active session, is told to select its ROM. It
// acknowledges and does not play.
TEST(NetplayPages, GuestWithoutACopyOrMissingModsCannotStart) {
    netplay_page_fixture host;
    host.verified_game();
    auto room = host.np.host_room("Hosty", 2);
    auto& guest = fake_netplay_provider::add_member(*room, 1, "Guesty", false, true);
    guest.mods_known = 1;
    guest.missing_mods = 1;
    netplay_room_view view;
    netplay_room_snapshot(host.model.get(), &host.np.table, &view);
    EXPECT_STREQ(netplay_play_blocker(&view),
                 "Waiting for every player to be ready (their copy of the game, or this lobby's mods)");
    EXPECT_STREQ(view.waiting_names, "Guesty");

    netplay_page_fixture g;  // a guest without a verified copy
    g.np.joinable = room;
    // Calling the slot directly joins the shared room without going through the page's join flow.
    g.np.table.np_join_lobby(&g.np, "lan:", "", "0.0.0.0:7778");
    room->starting = true;
    room->session.active = 1;
    g.model->view = launcher_view_lobby_room;
    g.frames(2);
    EXPECT_STREQ(g.model->netplay_page.status_text, "Cannot start: select your ROM first.");
    EXPECT_GE(g.np.acks, 1);
    EXPECT_EQ(g.model->action, model_action_none);
}

// Lobby strings full of 0xEE lead bytes with no terminator, extreme counts and latencies, repeated
// lobbies, a chat line of control bytes with serial -1, a member and a mod made of filler bytes,
// and a 300-character error code must still draw the room. The status line must stay terminated
// inside its buffer.
TEST(NetplayPages, HostileProviderTextsAndNumbers) {
    netplay_page_fixture f;
    std::strcpy(f.model->settings.player_name, "Ann");
    f.model->netplay_page.browse_mode = 2;
    f.np.connected = true;
    netplay_lobby_info lobby;
    std::memset(&lobby, 0xEE, sizeof lobby);  // private-use lead bytes everywhere, no terminator
    lobby.players = -2147483647 - 1;
    lobby.max_players = 2147483647;
    lobby.latency_ms = 2147483647;
    f.np.lobbies = {lobby, lobby};
    netplay_online_player p;
    std::memset(&p, 'A', sizeof p);
    f.np.online = {p};
    netplay_chat_message line;
    std::memset(&line, '\x01', sizeof line);
    line.serial = -1;
    f.np.server_chat = {line};
    f.model->view = launcher_view_lobby_browser;
    f.frames(3);
    auto room = f.np.host_room("Ann", 2147483647);
    netplay_member_info m;
    std::memset(&m, 'Z', sizeof m);
    m.seat = 1;
    m.latency_ms = 2147483647;
    m.missing_files = 2147483647;
    m.mods_known = 1;
    room->members.push_back(m);
    netplay_lobby_mod mod;
    std::memset(&mod, 'M', sizeof mod);
    room->mods = {mod};
    f.np.error_code = std::string(300, 'e');
    f.model->netplay_page.room_settings_open = 1;
    f.model->netplay_page.room_mods_open = 1;
    f.frames(3);
    EXPECT_TRUE(f.ui.shows("PLAYERS"));
    // A length below the buffer size proves the error text was cut with room left for the
    // terminator.
    EXPECT_LT(std::strlen(f.model->netplay_page.status_text), sizeof f.model->netplay_page.status_text);
}

// Moderation changes that save leave the status line empty. When the folder is really a file, the
// entry still applies for this run, and the player sees the save failure both on the status line
// and in the open modal.
TEST(NetplayPages, ModerationListModalShowsEntriesAndAFailedSave) {
    netplay_page_fixture f;
    std::strcpy(f.model->settings.player_name, "Ann");
    f.model->netplay_page.browse_mode = 2;
    netplay_moderation_set(f.model.get(), "acc-bob", "Bob", 2);
    netplay_moderation_set(f.model.get(), "acc-cid", "Cid", 1);
    EXPECT_STREQ(f.model->netplay_page.status_text, "");
    f.model->view = launcher_view_lobby_browser;
    f.model->netplay_page.moderation_modal_open = 1;
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("Blocked"));
    EXPECT_TRUE(f.ui.shows("Ignored"));
    EXPECT_TRUE(f.ui.shows("Cid"));

    // A regular file where the folder should be: the change lasts for the run
    // and the player is told, on the status line and in the modal.
    const std::string blocked = f.folder.file("not_a_folder");
    write_test_file(blocked, "x");
    moderation_load(blocked.c_str());
    netplay_moderation_set(f.model.get(), "acc-dee", "Dee", 1);
    const std::string expected =
        "Could not save the moderation list (" + blocked + "/moderation.ini); it applies until the launcher closes.";
    // The status line holds the message cut to its buffer size less one byte for the terminator.
    EXPECT_EQ(std::string(f.model->netplay_page.status_text), expected.substr(0, sizeof f.model->netplay_page.status_text - 1));
    EXPECT_TRUE(moderation_is_listed("acc-dee"));
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("Could not save the moderation list")) << f.ui.texts;
    EXPECT_TRUE(f.ui.shows("Dee"));
}

// A real socket holds loopback port 47001. An online lobby moves on to 47002, keeps that as the
// preferred port and saves it to the network settings file. An empty name becomes "Netplay Lobby",
// and a request for 9 seats comes out as 2 here. A LAN-only lobby refuses with a port-in-use
// message and creates nothing.
TEST(NetplayPages, CreateLobbyFindsOrInsistsOnItsPort) {
    platform_udp_probe_address("127.0.0.1");
    const int blocker = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(47001);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool blocked = blocker >= 0 && bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    // If the port can't be bound on this machine, both cases are skipped rather than failed.
    for (int lan = 0; blocked && lan <= 1; ++lan) {
        netplay_page_fixture f;
        f.verified_game();
        std::strcpy(f.model->settings.player_name, "Ann");
        netplay_page_state& page = f.model->netplay_page;
        std::strcpy(page.preferred_ip, "127.0.0.1");
        std::strcpy(page.preferred_port, "47001");
        page.host_lan_only = uint8_t(lan);
        page.host_lobby_name[0] = 0;
        page.host_max_players = 9;
        netplay_create_lobby(f.model.get());
        if (lan) {
            EXPECT_STREQ(page.host_error, "Port 47001 is already in use. Choose a different port for this LAN lobby.");
            EXPECT_FALSE(f.np.room);
        } else {
            ASSERT_TRUE(f.np.room) << page.host_error;
            EXPECT_EQ(f.np.last_create_endpoint, "127.0.0.1:47002");
            EXPECT_STREQ(page.preferred_port, "47002");
            EXPECT_EQ(f.np.room->name, "Netplay Lobby");
            EXPECT_EQ(page.room_seats, 2);
            // The whole saved file is compared, so every key and its order are part of the check.
            EXPECT_EQ(read_test_file("saves/netplay/network settings"),
                      "lobby_url=\npreferred_ip=127.0.0.1\npreferred_port=47002\n");
        }
    }
    // The held socket and the probe address are released before the checks that need no port.
    if (blocker >= 0) close(blocker);
    platform_udp_probe_address(nullptr);

    netplay_page_fixture f;
    f.verified_game();
    // A rejected lobby name goes to lobby_name_error; any other failure, here -7, gives the
    // generic host_error.
    f.np.create_result = -7;
    std::strcpy(f.model->netplay_page.preferred_ip, "127.0.0.1");
    std::strcpy(f.model->netplay_page.preferred_port, "47003");
    f.np.rejected_names = {"Bad Name"};
    std::strcpy(f.model->netplay_page.host_lobby_name, "Bad Name");
    netplay_create_lobby(f.model.get());
    EXPECT_STREQ(f.model->netplay_page.lobby_name_error, "That lobby name can't be used. Please rename the lobby.");
    std::strcpy(f.model->netplay_page.host_lobby_name, "Fine");
    netplay_create_lobby(f.model.get());
    EXPECT_STREQ(f.model->netplay_page.host_error, "Could not create lobby.");
}

TEST(NetplayPages, NoTooltipBehindAModalOpeningInTheSameFrame) {
    // The mouse comes to rest on the disabled PLAY in the frame the swap
    // prompt opens: hover was decided before the modal, and the run's first
    // tooltip must not be begun behind it.
    netplay_page_fixture f;
    f.verified_game();
    std::strcpy(f.model->settings.player_name, "Ann");
    f.np.host_room("Ann", 2);  // alone: PLAY is disabled and explains why on hover
    // Static so the captureless lambda can read it as a plain function pointer; reset to false so
    // every run starts without a pending swap.
    static bool asking;
    asking = false;
    // While asking is set the slot reports a pending swap from the player in seat 1; otherwise it
    // reports none.
    f.np.table.np_swap_request_pending = [](void*, char* name, int size, int32_t* seat) {
        if (!asking) return 0;
        std::snprintf(name, size_t(size), "%s", "Bob");
        *seat = 1;
        return 1;
    };
    f.model->view = launcher_view_lobby_room;
    f.frames(3);
    ImVec2 play;
    ASSERT_TRUE(f.ui.find_run("PLAY", &play)) << f.ui.texts;
    // The launcher window in front of the driver's own, as the mouse sees it.
    ImGui::BringWindowToDisplayFront(ImGui::FindWindowByName("##launcher"));
    // Four pixels inside the PLAY run's position puts the mouse over the disabled button.
    ImGui::GetIO().MousePos = ImVec2(play.x + 4.0f, play.y + 4.0f);
    asking = true;
    f.frames(1);
    // The tooltip must not appear on the frame the prompt opens, nor on later frames while the
    // prompt stays open.
    EXPECT_FALSE(f.ui.shows("Waiting for another player to join"));
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("Bob wants to swap seats with you.")) << f.ui.texts;
    EXPECT_FALSE(f.ui.shows("Waiting for another player to join"));
    asking = false;
}
