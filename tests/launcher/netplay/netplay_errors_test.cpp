/*
 * Tests how netplay_show_error turns the provider's pending error code into the page's status
 * line, or into name and lobby-name modal state. error_fixture points a test model at a fake
 * provider's function table. show() sets the fake's error code, empties its call log and the
 * status line, runs netplay_show_error and returns what landed on the status line, so each check
 * sees only that one call. The tests cover fixed texts for known codes, the fallback for unknown
 * ones, texts that depend on optional provider slots, rejections that open modals, and absent
 * codes or slots.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/netplay/provider/netplay_errors.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_netplay_provider.h"

namespace {

// Owns the model and the fake provider together; the model keeps a pointer into np.table, so the
// fixture must outlive every call made through the model.
struct error_fixture {
    std::unique_ptr<launcher_model> model = make_test_model();
    fake_netplay_provider np;
    error_fixture() {
        model->netplay = &np.table;
        model->netplay_on = 1;
        std::strcpy(model->settings.player_name, "Ann");
    }
    // Clearing the call log and the status line first means an unchanged, empty status line shows
    // the call wrote nothing, and np_clear_error counts start from zero for each code.
    std::string show(const char* code) {
        np.error_code = code;
        np.calls.clear();
        model->netplay_page.status_text[0] = 0;
        netplay_show_error(model.get(), &np.table);
        return model->netplay_page.status_text;
    }
};

}  // namespace

// Unknown codes fall back to "Lobby error: " followed by the code. The "%s%n" row expects those
// characters back literally, so the code is copied in as text and is not used as a format string.
TEST(NetplayErrors, EveryCodeShowsItsTextAndIsClearedOnce) {
    const std::pair<const char*, const char*> rows[] = {
        {"password_invalid", "That password can't be used. Use a shorter one without control characters."},
        {"need_players", "Need two players before starting."},
        {"missing_endpoints", "Peer connection info missing — have guests rejoin, then retry Play."},
        {"host_slot_fixed", "Host stays in seat 1. Rearrange guests among the other seats."},
        {"not_host", "Only the host can start the match."},
        {"not_all_ready", "Lobby server is outdated (ready gate). Retry Play, or redeploy brasknet main."},
        {"connect_timeout_ice",
         "Online connection timed out. Allow the game through your firewall, then rejoin and retry."},
        {"connect_timeout_lan",
         "LAN connection timed out. Check the address, firewall, and that both players are still in the lobby."},
        {"peer_disconnected", "The other player stopped responding. Rejoin to retry."},
        {"transport_unavailable", "Online transport could not start. This build must include ICE/NAT traversal."},
        {"netplay_start_failed", "Netplay could not start. Check the log and retry."},
        {"disc_mismatch", "Disc dump does not match the host (TOC / tracks). Mount the same supported .cue dump."},
        {"version_mismatch", "Game version does not match the lobby."},
        {"game_mismatch", "This lobby is for a different game."},
        {"peer_needs_mods",
         "Cannot start yet: a player is missing mods this lobby uses. Open Mods to see who, or turn the mod off."},
        {"peer_not_ready", "Cannot start yet: a player has not selected their copy of the game."},
        {"local_not_ready", "Cannot start yet: select your copy of the game first."},
        {"peer_needs_files",
         "Cannot start yet: a player has not selected the files this lobby's mods need (a ROM of another game)."},
        {"need_mods",
         "This lobby needs mods you do not have. Open Mods to see which, install them, then join again."},
        {"mod_offer_too_large", "Too many mods installed to announce to the lobby. Remove some and try again."},
        {"ice_not_connected",
         "Couldn't start: not every player has a connection to the host yet. Wait for each seat to show connected, "
         "remove anyone stuck, and press Play again. Spectators can't join a match carried by the host."},
        {"host_relay_unproven",
         "Couldn't start through the host: a guest hasn't proven it can reach you. Wait for every seat to show "
         "connected, then press Play again."},
        {"host_relay_spectators",
         "A match carried by the host can't include spectators. Remove them and press Play again."},
        {"something_new", "Lobby error: something_new"},
        {"%s%n", "Lobby error: %s%n"},
    };
    error_fixture f;
    // Each shown code must be acknowledged exactly once through np_clear_error, which leaves the
    // fake's pending code empty for the next row.
    for (const auto& [code, text] : rows) {
        EXPECT_EQ(f.show(code), text) << code;
        EXPECT_EQ(f.np.count("np_clear_error"), 1) << code;
        EXPECT_EQ(f.np.error_code, "");
    }
    // The longest text fits the status line whole.
    EXPECT_LT(std::strlen(rows[20].second), sizeof f.model->netplay_page.status_text);
}

// One code, two texts: while np_relay_ready reports ready the player is told to wait for
// connections, otherwise to check port forwarding. A missing np_relay_ready slot counts as not
// ready.
TEST(NetplayErrors, RelayUnavailableDependsOnRelayReady) {
    const std::string forwarding =
        "Couldn't start through the host. A guest can't reach your port, or no public endpoint was found. Check port "
        "forwarding/UPnP and remove any spectators.";
    error_fixture f;
    EXPECT_EQ(f.show("relay_unavailable"), forwarding);
    f.np.relay_ready = 1;
    EXPECT_EQ(f.show("relay_unavailable"),
              "Couldn't start through the host. A guest has no connection to you yet. Wait for each seat to show "
              "connected and remove any spectators.");
    // Removing the slot altogether must give the same text as relay_ready being 0.
    f.np.table.np_relay_ready = nullptr;
    EXPECT_EQ(f.show("relay_unavailable"), forwarding);
    // For a null or empty code the helper gives null even when the relay is ready, so the caller
    // never has relay text to show.
    EXPECT_EQ(netplay_relay_error_text(nullptr, true), nullptr);
    EXPECT_EQ(netplay_relay_error_text("", true), nullptr);
}

// Cooldown takes the provider's own matchmaking text when there is one and otherwise a default.
// Name rejections write nothing to the status line and instead set modal state.
TEST(NetplayErrors, CooldownAndNameRejections) {
    error_fixture f;
    EXPECT_EQ(f.show("cooldown"), "Matchmaking: Cooldown For Declining");
    // The provider's text replaces only the part after "Matchmaking: ".
    f.np.automatch_error = "Wait 30 s";
    EXPECT_EQ(f.show("cooldown"), "Matchmaking: Wait 30 s");
    // With no np_automatch_error slot the default text comes back.
    f.np.table.np_automatch_error = nullptr;
    EXPECT_EQ(f.show("cooldown"), "Matchmaking: Cooldown For Declining");

    // A rejected player name is cleared from settings and the name modal reopens with its error.
    // name_prompted is set, and the code is still acknowledged once.
    EXPECT_EQ(f.show("name_rejected"), "");
    netplay_page_state& page = f.model->netplay_page;
    EXPECT_STREQ(page.name_error, "That name can't be used. Please pick another one.");
    EXPECT_STREQ(f.model->settings.player_name, "");
    EXPECT_EQ(page.name_modal_open, 1);
    EXPECT_EQ(page.name_prompted, 1);
    EXPECT_EQ(f.np.count("np_clear_error"), 1);

    // A rejected lobby name reopens the host modal with its own error field and leaves the player
    // name untouched.
    EXPECT_EQ(f.show("lobby_name_rejected"), "");
    EXPECT_STREQ(page.lobby_name_error, "That lobby name can't be used. Please rename the lobby.");
    EXPECT_EQ(page.host_modal_open, 1);
}

// Three ways of having no error must each leave the status line empty and make no np_clear_error
// call: an empty code, a missing np_error_code slot, and a slot that returns null.
TEST(NetplayErrors, NoCodeOrNoSlotDoesNothing) {
    error_fixture f;
    EXPECT_EQ(f.show(""), "");
    EXPECT_EQ(f.np.count("np_clear_error"), 0);
    f.np.table.np_error_code = nullptr;
    EXPECT_EQ(f.show("not_host"), "");
    // A lambda without captures converts to the slot's plain function-pointer type.
    f.np.table.np_error_code = [](void*) -> const char* { return nullptr; };
    EXPECT_EQ(f.show("not_host"), "");
    EXPECT_EQ(f.np.count("np_clear_error"), 0);
}
