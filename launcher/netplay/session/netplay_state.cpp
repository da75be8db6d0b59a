/*
 * Shared netplay helpers over the launcher model: finding the provider, deciding whether netplay
 * is offered, seat counts, connecting and refreshing lobbies, the shown player name, joining the
 * selected lobby, the UI clock and the memory card choice. They read and write the model's
 * netplay_page, whose single status line is set through netplay_set_status.
 */
#include "launcher/netplay/session/netplay_state.h"

#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netport.h"
#include "platform/clock.h"

namespace {

int clamp_seats(int count) { return count < 2 ? 2 : count > 8 ? 8 : count; }

bool answers(const netplay_provider* np, int (*slot)(void*)) { return slot && slot(np->user_data) != 0; }

}  // namespace

const netplay_provider* netplay_table(const launcher_model* model) {
    return model && model->netplay_on ? model->netplay : nullptr;
}

bool launcher_netplay_available(const launcher_model* model) {
    // A profile without a disc system needs nothing more. A disc system also needs a selected
    // file, disc_status 1, a valid table of contents and a non-empty table id.
    if (!netplay_table(model)) return false;
    if (!model->profile || !model->profile->disc_system) return true;
    return model->file_selected && model->disc_status == 1 && model->disc_toc_ok && model->disc_toc_id[0];
}

int launcher_netplay_seats(const launcher_model* model, bool lan_only) {
    if (!model) return 2;
    // Reads model->netplay directly, not through netplay_table, so it answers even when netplay is
    // off. A provider value above 1 is capped at 8; otherwise player_count is clamped to 2..8, so
    // 1 gives 2.
    const netplay_provider* np = model->netplay;
    if (np && np->np_max_players) {
        const int seats = np->np_max_players(np->user_data, lan_only ? 1 : 0);
        if (seats > 1) return seats > 8 ? 8 : seats;
    }
    return clamp_seats(model->player_count);
}

void netplay_set_status(launcher_model* model, const char* text) {
    netplay_copy(model->netplay_page.status_text, sizeof model->netplay_page.status_text, text);
}

void netplay_connect(launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    // The name reaches the provider before any connect. Connect runs only when the provider is
    // neither connected nor connecting, so repeated calls start no second connection.
    if (model->settings.player_name[0] && np->np_set_player_name)
        np->np_set_player_name(np->user_data, model->settings.player_name);
    const bool connected = answers(np, np->np_is_connected);
    if (!connected && !answers(np, np->np_is_connecting) && np->np_connect) np->np_connect(np->user_data);
    if (np->np_refresh_lobbies) np->np_refresh_lobbies(np->user_data);
    page.browser_started = 1;
    if (!connected) netplay_set_status(model, "Connecting to lobby server…");
}

void netplay_refresh_lobbies(launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    // Browse mode 1 refreshes the LAN / Direct IP list without the lobby server and clears the
    // status; any other mode connects. The selection is reset in both cases.
    if (page.browse_mode == 1) {
        if (np->np_set_browse_mode) np->np_set_browse_mode(np->user_data, 1);
        if (np->np_refresh_lobbies) np->np_refresh_lobbies(np->user_data);
        page.browser_started = 1;
        page.status_text[0] = 0;
    } else {
        netplay_connect(model);
    }
    page.selected_lobby = -1;
}

const char* netplay_player_name(const launcher_model* model) {
    // The account name lives in this static buffer, so each call overwrites what earlier calls
    // returned.
    static char account[64];
    const netplay_provider* np = netplay_table(model);
    if (np && np->np_signin_state && np->np_account_name && np->np_signin_state(np->user_data) == 2) {
        netplay_clean_remote(account, sizeof account, np->np_account_name(np->user_data));
        if (account[0]) return account;
    }
    return model ? model->settings.player_name : "";
}

bool netplay_has_account_name(const launcher_model* model) {
    // Compares pointers, not text: an account name that spells the same as the player name still
    // counts.
    return model && netplay_player_name(model) != model->settings.player_name;
}

void netplay_joined(launcher_model* model, const char* lobby_id, int max_players) {
    netplay_page_state& page = model->netplay_page;
    // A "lan:" prefix marks a LAN room whose address is the rest, so "lan:host:7777" stores
    // "host:7777". A max_players below 2 falls back to the launcher's seat count.
    const bool lan = std::strncmp(lobby_id, "lan:", 4) == 0;
    page.in_lan_room = lan;
    netplay_copy(page.room_address, sizeof page.room_address, lan ? lobby_id + 4 : "");
    page.room_seats = max_players >= 2 ? max_players : launcher_netplay_seats(model, lan);
}

void netplay_join_selected(launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    if (page.selected_lobby < 0) {
        netplay_set_status(model, "Select a lobby from the server list.");
        return;
    }
    netplay_lobby_info lobby{};
    if (!np->np_lobby_get || !np->np_lobby_get(np->user_data, page.selected_lobby, &lobby)) {
        netplay_set_status(model, "Selected lobby is no longer available.");
        return;
    }
    netplay_seal(&lobby);
    if (lobby.locked) {
        page.join_password[0] = 0;
        page.join_modal_open = 1;
        return;
    }
    if (!np->np_join_lobby) return;
    char endpoint[32];
    // A free local UDP endpoint must be found before joining. The lobby's player count is capped
    // at 8 when it is recorded.
    if (netport_free_endpoint(endpoint, sizeof endpoint) != 0) {
        netplay_set_status(model, "No free UDP port near 7778. Try again.");
        return;
    }
    const int result = np->np_join_lobby(np->user_data, lobby.lobby_id, "", endpoint);
    if (result == 0) {
        netplay_joined(model, lobby.lobby_id, lobby.max_players > 8 ? 8 : lobby.max_players);
    } else if (result == -3) {
        netplay_set_status(model,
                           "No LAN/Direct IP lobby at that address. If the host is online, join from the server list.");
    } else {
        netplay_set_status(model, "Could not join lobby.");
    }
}

double netplay_now() {
    const uint64_t frequency = platform_perf_frequency();
    return frequency ? double(platform_perf_counter()) / double(frequency) : 0.0;
}

int netplay_memcard_choice(const launcher_model* model) {
    // Only the "psx" profile has a choice. A disabled card 0 gives 0; an enabled card with no path
    // or not yet probed gives 1; otherwise a formatted card gives 1 and an unformatted one 0.
    if (!model || !model->profile || !model->profile->id || std::strcmp(model->profile->id, "psx") != 0) return -1;
    if (!model->settings.memcard_enabled[0]) return 0;
    if (!model->settings.memcard_path[0][0] || !model->memcard_probed[0]) return 1;
    return model->memcard_formatted[0] ? 1 : 0;
}
