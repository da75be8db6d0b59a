/*
 * Turns the provider's pending error code into text on the netplay page, then clears the code so
 * each error is shown once. netplay_show_error reads the code through the provider table and
 * cleans it with netplay_clean_remote. It then tests the code in a fixed order: the two name
 * rejections, which reopen an input with its own error line, then the automatch cooldown, then the
 * four relay codes through netplay_relay_error_text, then the status_texts table. Any other code
 * is shown as "Lobby error: <code>". Every message goes into a fixed buffer of model->netplay_page
 * through netplay_copy or netplay_format, so its length is bounded by that buffer.
 */
#include "launcher/netplay/provider/netplay_errors.h"

#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/pages/netplay_hub.h"
#include "launcher/netplay/provider/netplay_text.h"

namespace {

// One row of the lookup: a provider code and the status line shown for it, both string literals.
struct code_text {
    const char* code;
    const char* text;
};

// Scanned in full for every lookup, so row order does not matter. Codes handled before the scan
// (the name rejections, cooldown and the relay codes) never reach it, so a row for one of them
// would have no effect.
constexpr code_text status_texts[] = {
    {"password_invalid", "That password can't be used. Use a shorter one without control characters."},
    {"need_players", "Need two players before starting."},
    {"missing_endpoints", "Peer connection info missing — have guests rejoin, then retry Play."},
    {"host_slot_fixed", "Host stays in seat 1. Rearrange guests among the other seats."},
    {"not_host", "Only the host can start the match."},
    {"not_all_ready", "Lobby server is outdated (ready gate). Retry Play, or redeploy brasknet main."},
    {"connect_timeout_ice", "Online connection timed out. Allow the game through your firewall, then rejoin and retry."},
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
    {"need_mods", "This lobby needs mods you do not have. Open Mods to see which, install them, then join again."},
    {"mod_offer_too_large", "Too many mods installed to announce to the lobby. Remove some and try again."},
};

}  // namespace

// Exact strcmp matches only, returning literals. Null or empty code gives null, as does any code
// outside the four. relay_ready changes only the relay_unavailable wording: true blames a guest
// with no connection yet, false blames port forwarding or a missing public endpoint.
const char* netplay_relay_error_text(const char* code, bool relay_ready) {
    if (!code || !code[0]) return nullptr;
    if (std::strcmp(code, "ice_not_connected") == 0)
        return "Couldn't start: not every player has a connection to the host yet. Wait for each seat to show "
               "connected, remove anyone stuck, and press Play again. Spectators can't join a match carried by the "
               "host.";
    if (std::strcmp(code, "host_relay_unproven") == 0)
        return "Couldn't start through the host: a guest hasn't proven it can reach you. Wait for every seat to show "
               "connected, then press Play again.";
    if (std::strcmp(code, "host_relay_spectators") == 0)
        return "A match carried by the host can't include spectators. Remove them and press Play again.";
    if (std::strcmp(code, "relay_unavailable") == 0)
        return relay_ready ? "Couldn't start through the host. A guest has no connection to you yet. Wait for each "
                             "seat to show connected and remove any spectators."
                           : "Couldn't start through the host. A guest can't reach your port, or no public endpoint "
                             "was found. Check port forwarding/UPnP and remove any spectators.";
    return nullptr;
}

void netplay_show_error(launcher_model* model, const netplay_provider* np) {
    // With no model, no provider or no np_error_code slot nothing is shown and nothing is cleared.
    if (!model || !np || !np->np_error_code) return;
    // A code longer than 127 bytes is cut by netplay_clean_remote and then matches no row, so it
    // falls through to "Lobby error:" with the cut text.
    char code[128];
    netplay_clean_remote(code, sizeof code, np->np_error_code(np->user_data));
    // A code that cleans to empty (for example, only control bytes) returns here, before
    // np_clear_error, so the code stays pending.
    if (!code[0]) return;
    netplay_page_state& page = model->netplay_page;
    char* status = page.status_text;
    const size_t size = sizeof page.status_text;
    // The saved name is cleared before the prompt opens. name_error and name_prompted are set for
    // that prompt, and status_text keeps its old contents.
    if (std::strcmp(code, "name_rejected") == 0) {
        model->settings.player_name[0] = 0;
        netplay_open_player_name(model);
        netplay_copy(page.name_error, sizeof page.name_error, "That name can't be used. Please pick another one.");
        page.name_prompted = 1;
    } else if (std::strcmp(code, "lobby_name_rejected") == 0) {
        netplay_copy(page.lobby_name_error, sizeof page.lobby_name_error,
                     "That lobby name can't be used. Please rename the lobby.");
        // Reopens the host dialog so lobby_name_error is shown next to the name field; status_text
        // is left unchanged.
        page.host_modal_open = 1;
    } else if (std::strcmp(code, "cooldown") == 0) {
        char reason[160];
        // The reason is optional: a missing slot or empty text cleans to empty. The status then
        // reads "Matchmaking: Cooldown For Declining".
        netplay_clean_remote(reason, sizeof reason, np->np_automatch_error ? np->np_automatch_error(np->user_data) : "");
        netplay_format(status, size, "Matchmaking: %s", reason[0] ? reason : "Cooldown For Declining");
    } else if (const char* relay = netplay_relay_error_text(
                   code, np->np_relay_ready && np->np_relay_ready(np->user_data) != 0)) {
        netplay_format(status, size, "%s", relay);
    } else {
        const char* text = nullptr;
        // The loop has no break, so if two rows shared a code the later row's text would win.
        for (const code_text& row : status_texts)
            if (std::strcmp(code, row.code) == 0) text = row.text;
        if (text) netplay_format(status, size, "%s", text);
        else netplay_format(status, size, "Lobby error: %s", code);
    }
    // Reached after every branch, including the name and lobby-name ones, so the code is cleared
    // once its message or prompt is set.
    if (np->np_clear_error) np->np_clear_error(np->user_data);
}
