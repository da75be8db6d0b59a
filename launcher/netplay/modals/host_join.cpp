/*
 * Provides the three netplay modals for hosting a room, joining a listed lobby with a password,
 * and joining a LAN or direct address, along with the actions that open or submit them. Each modal
 * reads and writes the shared netplay_page fields in the launcher model and calls into the
 * provider table returned by netplay_table, skipping any callback that is null.
 * netplay_host_lobby_action prepares the page fields and raises host_modal_open.
 * draw_host_lobby_modal then edits those fields and calls netplay_create_lobby, which closes the
 * modal only on success. Both join modals pick a local UDP endpoint through join_result_direct
 * before calling the provider's join.
 */
#include "launcher/netplay/modals/host_join.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/files/netplay_settings_file.h"
#include "launcher/netplay/pages/netplay_hub.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netplay_state.h"
#include "launcher/netplay/session/netport.h"

namespace {

// Prefers the model's disc TOC note when it holds text, so the user sees the specific reason
// netplay is unavailable rather than the generic fallback.
const char* disc_note(const launcher_model* model, const char* fallback) {
    return model->disc_toc_note[0] ? model->disc_toc_note : fallback;
}

// Caps the seat count at 8 for the room's current mode (LAN or online). Callers still apply
// std::max(2, …), so a game reporting fewer seats is treated as 2-player.
int room_maximum(const launcher_model* model) {
    return std::min(8, launcher_netplay_seats(model, model->netplay_page.host_lan_only != 0));
}

// Returns false for an empty address and for the two placeholder texts shown while interface
// detection is pending or has failed, so Create Lobby stays disabled until a real address is
// chosen.
bool address_ready(const char* ip) {
    return ip[0] && std::strcmp(ip, "Unavailable") != 0 && std::strcmp(ip, "Detecting...") != 0;
}

// Fills out with the LAN-specific message; LAN hosting never moves to another port, so the user
// must choose a different one.
void lan_port_taken(char* out, size_t size, const char* port) {
    netplay_format(out, size, "Port %s is already in use. Choose a different port for this LAN lobby.", port);
}

// A join that never reached the provider (no free local port).
constexpr int join_no_port = -1000000;

// Reserves a free local UDP endpoint before joining. If none is found, it sets the status text
// itself and returns join_no_port, so callers know to leave that message in place. Otherwise it
// returns the provider's join result unchanged, with the page's join_password passed through.
int join_result_direct(launcher_model* model, const char* id) {
    const netplay_provider* np = netplay_table(model);
    netplay_page_state& page = model->netplay_page;
    char endpoint[32];
    if (netport_free_endpoint(endpoint, sizeof endpoint) != 0) {
        netplay_set_status(model, "No free UDP port near 7778. Try again.");
        return join_no_port;
    }
    return np->np_join_lobby(np->user_data, id, page.join_password, endpoint);
}

}  // namespace

// Validates the preconditions for hosting and then opens the Host Lobby modal. A missing provider,
// an unusable disc or a missing player name each stop early, and the missing name opens the name
// prompt instead.
void netplay_host_lobby_action(launcher_model* model) {
    if (!netplay_table(model)) return;
    netplay_page_state& page = model->netplay_page;
    if (!launcher_netplay_available(model)) {
        netplay_set_status(model, disc_note(model, "Mount the supported .cue dump before hosting."));
        return;
    }
    // A name is needed only when the provider supplies no account name and the settings hold no
    // player name.
    if (!netplay_has_account_name(model) && !model->settings.player_name[0]) {
        netplay_open_player_name(model);
        return;
    }
    // The room mode follows the browse tab: browse_mode 1 hosts LAN-only, and any other mode hosts
    // online and connects first.
    page.host_lan_only = page.browse_mode == 1;
    if (!page.host_lan_only) netplay_connect(model);
    netplay_refresh_interfaces(model);
    // Fills in the default "<player>'s Lobby" only when the field is empty, so a name typed on an
    // earlier open is kept.
    if (!page.host_lobby_name[0])
        netplay_format(page.host_lobby_name, sizeof page.host_lobby_name, "%s's Lobby", netplay_player_name(model));
    // The password is cleared on every open and never carried over from a previous room.
    page.host_password[0] = 0;
    page.host_modal_open = 1;
}

// Runs the Create Lobby press. It checks the name, the disc and the port, pushes the rollback,
// prediction and delay settings to the provider, and then creates the room. On success it stores
// the final address and port, saves the settings and clears host_modal_open. Every failure leaves
// the modal open with an error in host_error or lobby_name_error.
void netplay_create_lobby(launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    void* user = np->user_data;
    // The name check runs first and writes to lobby_name_error, which the modal clears as soon as
    // the name field is edited.
    if (page.host_lobby_name[0] && np->np_name_rejected && np->np_name_rejected(user, page.host_lobby_name)) {
        netplay_copy(page.lobby_name_error, sizeof page.lobby_name_error,
                     "That lobby name can't be used. Please rename the lobby.");
        return;
    }
    if (!launcher_netplay_available(model)) {
        netplay_copy(page.host_error, sizeof page.host_error, disc_note(model, "Disc TOC not valid for netplay."));
        return;
    }
    // With no create callback the press does nothing and sets no error.
    if (!np->np_create_lobby) return;
    const bool lan = page.host_lan_only != 0;
    if (!lan) netplay_connect(model);
    char endpoint[96];
    netplay_format(endpoint, sizeof endpoint, "%s:%s", page.preferred_ip[0] ? page.preferred_ip : "127.0.0.1",
                   page.preferred_port[0] ? page.preferred_port : "7777");
    const int port = netport_from_endpoint(endpoint);
    if (!lan) {
        // For online rooms a busy port is replaced. A negative result means no free port was
        // found, and a different port number is written back into the endpoint text.
        const int free_port = netport_find_free(port, 32);
        if (free_port < 0 || (free_port != port && netport_set_endpoint(endpoint, sizeof endpoint, free_port) != 0)) {
            netplay_format(page.host_error, sizeof page.host_error, "No free UDP port near %s. Try again.",
                           page.preferred_port);
            return;
        }
    } else if (!netport_is_free(port)) {
        lan_port_taken(page.host_error, sizeof page.host_error, page.preferred_port);
        return;
    }
    // std::max(2, …) keeps the clamp's upper bound at or above its lower bound. For example, a
    // room maximum of 1 still yields a range of 2..2.
    page.host_max_players = std::clamp(page.host_max_players, 2, std::max(2, room_maximum(model)));
    if (np->np_set_rollback) np->np_set_rollback(user, page.rollback);
    if (np->np_set_input_prediction) np->np_set_input_prediction(user, page.input_prediction);
    if (np->np_set_input_delay) np->np_set_input_delay(user, page.input_delay);
    const int result = np->np_create_lobby(user, page.host_lobby_name[0] ? page.host_lobby_name : "Netplay Lobby",
                                           endpoint, page.host_password, &model->settings, lan ? 1 : 0,
                                           page.host_max_players);
    // Re-terminates the endpoint buffer because the provider receives it and may rewrite its
    // contents.
    endpoint[sizeof endpoint - 1] = 0;  // the provider may have rewritten it
    // Result -4 is reported with the same port-conflict text as the earlier checks. Any other
    // nonzero result gets a generic failure message.
    if (result == -4) {
        if (lan) lan_port_taken(page.host_error, sizeof page.host_error, page.preferred_port);
        else netplay_format(page.host_error, sizeof page.host_error, "No free UDP port near %s. Try again.",
                            page.preferred_port);
        return;
    }
    if (result != 0) {
        netplay_copy(page.host_error, sizeof page.host_error, "Could not create lobby.");
        return;
    }
    const char* colon = std::strrchr(endpoint, ':');
    if (colon && netport_text_valid(colon + 1)) netplay_copy(page.preferred_port, sizeof page.preferred_port, colon + 1);
    netplay_copy(page.room_address, sizeof page.room_address, endpoint);
    netplay_copy(page.advertised_ip, sizeof page.advertised_ip, page.preferred_ip);
    netplay_settings_write(model);
    page.room_seats = page.host_max_players;
    page.host_error[0] = 0;
    // The room counts as a LAN room when it was hosted LAN-only, or when an online host is not
    // reported connected, including when the provider has no np_is_connected callback.
    page.in_lan_room = !(!lan && np->np_is_connected && np->np_is_connected(user));
    page.host_modal_open = 0;
}

// Draws the Host Lobby form: name, optional lobby type, max players, spectators, advertised
// address and port, and password. It hands the Create press to netplay_create_lobby. Each exit
// after np_begin_modal succeeds calls ImGui::EndPopup.
void draw_host_lobby_modal(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    void* user = np->user_data;
    // When the modal is not showing, the old error is cleared so it does not appear the next time
    // the modal opens.
    if (!np_begin_modal("Host Lobby", &page.host_modal_open, 520.0f)) {
        page.host_error[0] = 0;
        return;
    }
    np_text(theme->text_muted, "Lobby name");
    ImGui::SetNextItemWidth(430.0f);
    ImGui::InputText("##host_lobby_name", page.host_lobby_name, sizeof page.host_lobby_name);
    if (ImGui::IsItemEdited()) page.lobby_name_error[0] = 0;
    if (page.lobby_name_error[0]) np_text_wrapped(theme->warn, page.lobby_name_error, 430.0f);

    // The lobby-type combo appears only when the provider reports link-lobby support. The type
    // then fixes the player count: type 1 sets 4 players and any other type sets 2.
    const bool link = np->np_link_lobby_supported && np->np_link_lobby_supported(user);
    int type = 0;
    if (link) {
        type = np->np_lobby_type ? np->np_lobby_type(user) : 0;
        static const char* kinds[] = {"Standard — 1 console, 2 players", "PSX-Link — 2 consoles, 4 players"};
        np_text(theme->text_muted, "Lobby Type");
        ImGui::SetNextItemWidth(220.0f);
        if (ImGui::BeginCombo("##host_lobby_kind", kinds[type == 1 ? 1 : 0])) {
            for (int k = 0; k < 2; ++k)
                if (ImGui::Selectable(kinds[k], (type == 1 ? 1 : 0) == k)) {
                    type = k;
                    if (np->np_set_lobby_type) np->np_set_lobby_type(user, k);
                }
            ImGui::EndCombo();
        }
        if (type == 1) np_text(theme->text_muted, "P1/P2 on console A, P3/P4 on console B");
        page.host_max_players = type == 1 ? 4 : 2;
    }
    // room_max is at least 2. online_max is the uncapped online seat count and is used only for
    // the LAN hint below.
    const int room_max = std::max(2, room_maximum(model));
    const int online_max = launcher_netplay_seats(model, false);
    // The player count is read-only for link lobbies, whose type sets it, and for games with fewer
    // than three seats.
    const bool locked = room_max < 3 || link;
    page.host_max_players = std::clamp(page.host_max_players, 2, room_max);
    np_text(theme->text_muted, "Max Players");
    ImGui::SetNextItemWidth(140.0f);
    if (locked) ImGui::BeginDisabled();
    char preview[8];
    netplay_format(preview, sizeof preview, "%d", page.host_max_players);
    if (ImGui::BeginCombo("##host_max_players", preview)) {
        for (int n = 2; n <= room_max; ++n) {
            netplay_format(preview, sizeof preview, "%d", n);
            if (ImGui::Selectable(preview, n == page.host_max_players)) {
                page.host_max_players = n;
                if (np->np_set_max_players) {
                    // np_set_max_players returns a rollback flag for the new size. A negative
                    // value leaves page.rollback as it was.
                    const int rollback = np->np_set_max_players(user, n);
                    if (rollback >= 0) page.rollback = rollback != 0;
                }
            }
        }
        ImGui::EndCombo();
    }
    if (locked) ImGui::EndDisabled();
    ImGui::SameLine();
    char note[96];
    // For example, if LAN rooms allow 2 seats and online allows 4, both hint lines are shown so
    // the user knows to host online for more players.
    if (page.host_lan_only && !link && room_max < online_max) {
        netplay_format(note, sizeof note, "(LAN / Direct IP rooms are %d-player)", room_max);
        np_text(theme->text_muted, note);
        netplay_format(note, sizeof note, "Host online for up to %d players.", online_max);
        np_text(theme->text_muted, note);
    } else if (locked) {
        np_text(theme->text_muted, link ? (type == 1 ? "(set by lobby type)" : "(one console seats 2)")
                                        : "(this game is 2-player)");
    }
    if (!page.host_lan_only && np->np_spectators_allowed && np->np_set_spectators_allowed) {
        bool allowed = np->np_spectators_allowed(user) != 0;
        if (ImGui::Checkbox("Allow Spectators", &allowed)) np->np_set_spectators_allowed(user, allowed ? 1 : 0);
        ImGui::SameLine();
        np_text(theme->text_muted, "up to 4, on top of the players");
    }
    if (ImGui::BeginTable("##host_lan_conn", 2)) {
        ImGui::TableSetupColumn("ip", ImGuiTableColumnFlags_WidthFixed, 300.0f);
        ImGui::TableSetupColumn("port", ImGuiTableColumnFlags_WidthFixed, 120.0f);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        np_text(theme->text_muted, "Advertised IP Address");
        ImGui::TableNextColumn();
        np_text(theme->text_muted, "Port");
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::SetNextItemWidth(-1.0f);
        // With fewer than two interfaces there is nothing to choose, so the address is shown
        // read-only.
        if (page.interface_count < 2) {
            ImGui::InputText("##host_ip", page.preferred_ip, sizeof page.preferred_ip, ImGuiInputTextFlags_ReadOnly);
        } else {
            // shown stays at 0 when no interface matches preferred_ip, so the first interface is
            // displayed. If several match, the last one wins.
            int shown = 0;
            for (int k = 0; k < page.interface_count; ++k)
                if (std::strcmp(page.interfaces[k].address, page.preferred_ip) == 0) shown = k;
            auto label = [&](int k, char* out, size_t size) {
                const netplay_lan_address& a = page.interfaces[k];
                if (a.label[0]) netplay_format(out, size, "%s (%s)", a.label, a.address);
                else netplay_format(out, size, "%s", a.address);
            };
            char text[140];
            label(shown, text, sizeof text);
            if (ImGui::BeginCombo("##host_ip", text)) {
                for (int k = 0; k < page.interface_count; ++k) {
                    label(k, text, sizeof text);
                    // PushID keeps selectables with identical labels distinct.
                    ImGui::PushID(k);
                    if (ImGui::Selectable(text, k == shown)) {
                        // Choosing an interface sets both the preferred and the advertised IP and
                        // saves the settings right away.
                        netplay_copy(page.preferred_ip, sizeof page.preferred_ip, page.interfaces[k].address);
                        netplay_copy(page.advertised_ip, sizeof page.advertised_ip, page.interfaces[k].address);
                        netplay_settings_write(model);
                    }
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
        }
        ImGui::TableNextColumn();
        ImGui::SetNextItemWidth(-1.0f);
        ImGui::InputText("##host_port", page.preferred_port, sizeof page.preferred_port,
                         ImGuiInputTextFlags_CharsDecimal);
        // The port is saved once editing ends rather than on every keystroke.
        if (ImGui::IsItemDeactivated()) netplay_settings_write(model);
        ImGui::EndTable();
    }
    np_text(theme->text_muted, "Password (optional)");
    ImGui::SetNextItemWidth(430.0f);
    ImGui::InputText("##host_password", page.host_password, sizeof page.host_password, ImGuiInputTextFlags_Password);
    // Cancel must call EndPopup itself because it returns before the shared EndPopup at the
    // bottom.
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        page.host_error[0] = 0;
        page.host_modal_open = 0;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    const bool available = launcher_netplay_available(model);
    // Create is enabled only with a valid port text, a real address and an available disc.
    const bool enabled = netport_text_valid(page.preferred_port) && address_ready(page.preferred_ip) && available;
    if (np_button("Create Lobby", 150.0f, enabled)) {
        netplay_create_lobby(model);
        // netplay_create_lobby clears host_modal_open only on success. On failure the popup stays
        // open and host_error is drawn below.
        if (!page.host_modal_open) ImGui::CloseCurrentPopup();
    }
    if (!available) np_tooltip(disc_note(model, "Mount the supported .cue dump for netplay."));
    if (page.host_error[0]) np_text_wrapped(theme->warn, page.host_error);
    ImGui::EndPopup();
}

// Asks for the password of the lobby at page.selected_lobby and joins it. Error text comes from
// page.status_text, which join_result_direct and the branches below set.
void draw_join_lobby_modal(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    if (!np_begin_modal("Join Lobby", &page.join_modal_open, 0.0f)) return;
    ImGui::SetNextItemWidth(320.0f);
    ImGui::InputText("Password", page.join_password, sizeof page.join_password, ImGuiInputTextFlags_Password);
    if (page.status_text[0]) np_text_wrapped(theme->warn, page.status_text, 420.0f);
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        page.join_modal_open = 0;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    if (ImGui::Button("Join", ImVec2(120.0f, 0.0f))) {
        netplay_lobby_info lobby{};
        // The Join press does nothing unless both callbacks exist and the selected lobby can be
        // fetched.
        if (np->np_lobby_get && np->np_join_lobby && np->np_lobby_get(np->user_data, page.selected_lobby, &lobby)) {
            netplay_seal(&lobby);
            const int result = join_result_direct(model, lobby.lobby_id);
            if (result == 0) {
                // The lobby's player count is capped at 8 when recording the joined room.
                netplay_joined(model, lobby.lobby_id, lobby.max_players > 8 ? 8 : lobby.max_players);
                page.join_modal_open = 0;
                page.status_text[0] = 0;
                ImGui::CloseCurrentPopup();
            } else if (result == -2) {
                netplay_set_status(model, "Incorrect password.");
            } else if (result == -3) {
                netplay_set_status(model, "No LAN/Direct IP lobby at that address.");
            } else if (result != join_no_port) {
                netplay_set_status(model, "Could not join lobby.");
            }
        }
    }
    ImGui::EndPopup();
}

// Joins a host by typed IP and port, building the provider's LAN lobby id from them. It records
// the room locally on success.
void draw_join_direct_modal(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    if (!np_begin_modal("Join Direct", &page.join_direct_open, 520.0f)) return;
    np_text_wrapped(theme->text,
                    "Join a LAN/Direct IP lobby by IP (or pick a LAN row from the lobby list after Refresh — hosts "
                    "announce via UDP broadcast). The host must create with LAN/Direct IP Only checked and keep the "
                    "waiting room open. Use their LAN IP on the same network, or their Public IP with UDP "
                    "port-forwarded to the host PC. Online (Orvik) lobbies: join from the server list instead.");
    ImGui::SetNextItemWidth(280.0f);
    ImGui::InputText("Host IP", page.direct_ip, sizeof page.direct_ip);
    ImGui::SetNextItemWidth(160.0f);
    ImGui::InputText("Port", page.direct_port, sizeof page.direct_port, ImGuiInputTextFlags_CharsDecimal);
    ImGui::SetNextItemWidth(280.0f);
    ImGui::InputText("Password (optional)", page.join_password, sizeof page.join_password,
                     ImGuiInputTextFlags_Password);
    if (page.status_text[0]) np_text_wrapped(theme->warn, page.status_text);
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        page.join_direct_open = 0;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    // Join Direct needs a non-empty IP and a valid port text. The press is also ignored when the
    // provider has no join callback.
    const bool enabled = page.direct_ip[0] && netport_text_valid(page.direct_port);
    if (np_button("Join Direct", 140.0f, enabled) && np->np_join_lobby) {
        char id[96];
        netplay_format(id, sizeof id, "lan:%s:%s", page.direct_ip, page.direct_port);
        const int result = join_result_direct(model, id);
        if (result == 0) {
            page.in_lan_room = 1;
            netplay_copy(page.room_address, sizeof page.room_address, id + 4);
            page.room_seats = launcher_netplay_seats(model, true);
            page.status_text[0] = 0;
            page.join_direct_open = 0;
            ImGui::CloseCurrentPopup();
        } else if (result == -2) {
            netplay_set_status(model, "Incorrect password.");
        } else if (result == -3) {
            netplay_set_status(model, "No response from that IP:port. Check the host is in the LAN waiting room, UDP "
                                      "is forwarded, and the firewall allows the game port.");
        } else if (result != join_no_port) {
            netplay_set_status(model, "Could not join (lobby full, already started, or game/version mismatch).");
        }
    }
    ImGui::EndPopup();
}
