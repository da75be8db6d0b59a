/*
 * Draws the lobby room view, its settings and prompt modals, and its footer bar. draw_lobby_room
 * runs each frame: it polls the provider, reports the memory card choice and game readiness and
 * may enter the launch gate. It then takes one netplay_room_view snapshot that the seats, swap
 * prompt, ROM prompt and mod modals all read. Lobby Settings combines the room address with match
 * settings that the host can edit and guests see disabled. The footer bar takes its own snapshot
 * and offers leave, settings, mods and either PLAY for the host, gated by netplay_play_blocker, or
 * a ROM button or waiting text for guests.
 */
#include "launcher/netplay/pages/lobby_room.h"

#include <algorithm>
#include <cstring>

#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/core/play/launch_readiness.h"
#include "launcher/netplay/modals/lobby_mods_modal.h"
#include "launcher/netplay/pages/netplay_chat.h"
#include "launcher/netplay/provider/netplay_errors.h"
#include "launcher/netplay/session/netplay_match.h"
#include "launcher/netplay/session/netplay_state.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/netplay/pages/netplay_view_size.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/home/game_file_request.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/widgets.h"

namespace {

// Asks the provider when it has an in-lobby slot; otherwise it falls back to the page's LAN room
// flag.
bool in_room(const launcher_model* model, const netplay_provider* np) {
    return np->np_in_lobby ? np->np_in_lobby(np->user_data) != 0 : model->netplay_page.in_lan_room != 0;
}

// The word used for the game file in prompts; falls back to ROM when the model has none or an
// empty one.
const char* noun(const launcher_model* model) {
    return model->media_noun && model->media_noun[0] ? model->media_noun : "ROM";
}

// Shows the swap-seats popup when the provider reports a pending request. Requests that arrive
// within 30 seconds of the user choosing Keep my seat are declined automatically without opening
// the popup.
void draw_swap_prompt(launcher_model* model, const launcher_theme* theme, const netplay_provider* np,
                      const netplay_room_view& view) {
    netplay_page_state& page = model->netplay_page;
    void* user = np->user_data;
    // Static so the requester's name and seat survive across frames while the popup stays open.
    static char name[64];
    static int32_t seat = -1;
    // No new request is read while the popup is open, so the stored name and seat stay those of
    // the request being answered.
    if (np->np_swap_request_pending && !ImGui::IsPopupOpen("Swap seats?")) {
        char asked[64] = {};
        int32_t asked_seat = -1;
        if (np->np_swap_request_pending(user, asked, sizeof asked, &asked_seat)) {
            // Forces a terminator in case the provider filled the whole buffer.
            asked[sizeof asked - 1] = 0;
            if (netplay_now() < page.swap_decline_until) {
                if (np->np_answer_swap) np->np_answer_swap(user, 0);
            } else {
                netplay_clean_remote(name, sizeof name, asked);
                seat = asked_seat;
                ImGui::OpenPopup("Swap seats?");
            }
        }
    }
    if (!ImGui::BeginPopupModal("Swap seats?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    char text[160];
    netplay_format(text, sizeof text, "%s wants to swap seats with you.", name[0] ? name : "Another player");
    ImGui::TextUnformatted(text);
    // A negative seat omits the detail line. With first_spectator_seat at 1 or more, seats from it
    // upward are spectator slots numbered from 1, e.g. first_spectator_seat 4 and seat 5 give S2.
    // Other seats show as P(seat + 1), capped at P1000.
    if (seat >= 0) {
        if (view.first_spectator_seat >= 1 && seat >= view.first_spectator_seat)
            netplay_format(text, sizeof text,
                           "They are watching from S%d; you would move there and they would take your seat.",
                           int(int64_t(seat) - view.first_spectator_seat + 1));
        else netplay_format(text, sizeof text, "They are in P%d; you would move there.", seat < 1000 ? seat + 1 : 1000);
        np_text(theme->text_muted, text);
    }
    if (ImGui::Button("Swap", ImVec2(120.0f, 0.0f))) {
        if (np->np_answer_swap) np->np_answer_swap(user, 1);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Keep my seat", ImVec2(140.0f, 0.0f))) {
        if (np->np_answer_swap) np->np_answer_swap(user, 0);
        // Declining opens a 30 second window in which further requests are answered no
        // automatically.
        page.swap_decline_until = netplay_now() + 30.0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace

// Returns the first reason the host cannot start, or null when PLAY may be pressed. The order
// decides which message shows, e.g. with one seated player and no ROM only the waiting message
// appears.
const char* netplay_play_blocker(const netplay_room_view* v) {
    if (v->seated_count <= 1) return "Waiting for another player to join";
    if (v->need_rom) return "Select your copy of the game first";
    if (v->mod_files_count > 0) return "Select the files this lobby's mods need first";
    if (v->waiting_count > 0) return "Waiting for every player to be ready (their copy of the game, or this lobby's mods)";
    if (v->needs_files_count > 0) return "Waiting for every player to select the files this lobby's mods need";
    return nullptr;
}

// Shows text in a read-only input so it can be selected and copied. The text is first copied into
// a 256-byte local because InputText takes a writable buffer. Frame colours are the theme control
// colour at 65% brightness, with the same colour for hover and active so the field does not look
// editable.
void draw_readonly_field(const char* id, const char* text, float width, const launcher_theme* theme) {
    char buffer[256];
    netplay_copy(buffer, sizeof buffer, text);
    const theme_colour& c = theme->control;
    const ImVec4 dim(c.r * 0.65f, c.g * 0.65f, c.b * 0.65f, c.a);
    ImGui::PushStyleColor(ImGuiCol_Text, np_colour(theme->text_muted));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, dim);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, dim);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, dim);
    ImGui::SetNextItemWidth(width);
    ImGui::InputText(id, buffer, sizeof buffer, ImGuiInputTextFlags_ReadOnly);
    ImGui::PopStyleColor(4);
}

// Shows the room's address. A LAN room splits room_address at its last colon into IP and port,
// e.g. host:9000 gives host and 9000; without a colon the whole text is the IP and the port stays
// 7777. Online rooms show the lobby server and, when available, the match relay.
void draw_room_info(launcher_model* model, const launcher_theme* theme, const netplay_provider* np) {
    netplay_page_state& page = model->netplay_page;
    np_text(theme->highlight, "ROOM");
    const float width = ImGui::GetContentRegionAvail().x;
    if (page.in_lan_room) {
        char ip[96] = "", port[16] = "7777";
        const char* colon = std::strrchr(page.room_address, ':');
        if (page.room_address[0] && colon) {
            // The size limit is the length before the colon plus one for the terminator, capped at
            // the buffer size, so the copy stops at the colon.
            netplay_copy(ip, std::min(sizeof ip, size_t(colon - page.room_address) + 1), page.room_address);
            netplay_copy(port, sizeof port, colon + 1);
        } else {
            netplay_copy(ip, sizeof ip, page.room_address);
        }
        // The public address is requested only while public_ip_asked is clear, not every frame. A
        // failed or empty answer stores Unavailable instead.
        if (!page.public_ip_asked) {
            page.public_ip_asked = 1;
            char address[64] = {};
            if (np->np_public_address && np->np_public_address(np->user_data, address, sizeof address)) {
                address[sizeof address - 1] = 0;
                netplay_clean_remote(page.public_ip, sizeof page.public_ip, address);
            }
            if (!page.public_ip[0]) netplay_copy(page.public_ip, sizeof page.public_ip, "Unavailable");
        }
        const float left = ImGui::GetCursorPosX();
        np_text(theme->text_muted, "LAN IP Address");
        // The port column starts at width minus 96 px, leaving an 8 px gap after the IP field of
        // width - 104.
        ImGui::SameLine(left + width - 96.0f);
        np_text(theme->text_muted, "Port");
        draw_readonly_field("##lobby_ip", ip, width - 104.0f, theme);
        ImGui::SameLine(left + width - 96.0f);
        draw_readonly_field("##lobby_port", port, 96.0f, theme);
        np_text(theme->text_muted, "Public IP Address");
        draw_readonly_field("##lobby_public_ip", page.public_ip, width - ImGui::GetFrameHeight() - 8.0f, theme);
        ImGui::SameLine();
        ImGui::Button("?", ImVec2(ImGui::GetFrameHeight(), ImGui::GetFrameHeight()));
        np_tooltip("Direct IP over the internet needs UDP port forwarding on your router.\n\n1. On your router, "
                   "forward the Port shown above (UDP) from the Public IP Address to this PC's LAN IP Address.\n2. "
                   "Remote friends Join Direct with your Public IP and that Port.\n3. Players on your local network "
                   "can keep using the LAN IP Address.\n\nRouter menus differ (Port Forwarding, Virtual Server, or "
                   "NAT). Leave the lobby open while they connect.");
        return;
    }
    // For online rooms the server text comes from the provider, then from the edit buffer, then
    // from the words lobby server.
    char url[256];
    netplay_clean_remote(url, sizeof url, np->np_lobby_server_url ? np->np_lobby_server_url(np->user_data) : "");
    if (!url[0]) netplay_copy(url, sizeof url, page.lobby_url_edit[0] ? page.lobby_url_edit : "lobby server");
    ImGui::TextUnformatted("Lobby Server");
    draw_readonly_field("##lobby_server", url, width, theme);
    char relay[200] = {};
    // The relay lines appear only when the provider fills the buffer with text that is still
    // non-empty after cleaning.
    if (np->np_relay_info && np->np_relay_info(np->user_data, relay, sizeof relay)) {
        relay[sizeof relay - 1] = 0;
        netplay_clean_remote(page.relay_text, sizeof page.relay_text, relay);
        if (page.relay_text[0]) {
            np_text(theme->text_muted, "Match Relay");
            np_text_wrapped(theme->text, page.relay_text);
        }
    }
}

// Draws the match settings. Guests re-read delay, prediction and rollback from the provider every
// frame. The host reads them once after Settings is opened, since the footer clears
// match_settings_pulled there, so the host's edits are not overwritten on the next frame.
void draw_match_settings(launcher_model* model, const launcher_theme* theme, const netplay_provider* np, bool is_host) {
    netplay_page_state& page = model->netplay_page;
    void* user = np->user_data;
    np_text(theme->highlight, "MATCH SETTINGS");
    if (!is_host) {
        ImGui::SameLine();
        np_text(theme->text_muted, " (set by the host)");
    }
    if (!is_host || !page.match_settings_pulled) {
        if (np->np_input_delay) page.input_delay = np->np_input_delay(user);
        if (np->np_input_prediction) page.input_prediction = np->np_input_prediction(user);
        // Delay is kept in 2..20 and prediction in 2..16, e.g. a provider value of 1 shows as 2.
        page.input_delay = std::clamp(page.input_delay, 2, 20);
        page.input_prediction = std::clamp(page.input_prediction, 2, 16);
        if (np->np_rollback) page.rollback = np->np_rollback(user) != 0;
        if (is_host) page.match_settings_pulled = 1;
    }
    // Guests see every control, but inside BeginDisabled; the matching EndDisabled is at the end
    // of the function.
    if (!is_host) ImGui::BeginDisabled();
    // Connection types need all three slots, and the count goes through netplay_count with 64.
    if (np->np_connection_type_count && np->np_connection_type_get && np->np_connection_type) {
        const int count = netplay_count(np->np_connection_type_count(user), 64);
        if (count > 0) {
            const int current = np->np_connection_type(user);
            char preview[96];
            netplay_copy(preview, sizeof preview, "Unsupported connection type");
            // The preview is the label whose id matches the current type. If none matches it keeps
            // the unsupported text; if several match, the last one wins.
            for (int i = 0; i < count; ++i) {
                int32_t id = 0;
                const char* label = np->np_connection_type_get(user, i, &id);
                if (label && id == current) netplay_clean_remote(preview, sizeof preview, label);
            }
            ImGui::TextUnformatted("Connection type");
            if (ImGui::BeginCombo("##connection_type", preview)) {
                for (int i = 0; i < count; ++i) {
                    int32_t id = 0;
                    const char* label = np->np_connection_type_get(user, i, &id);
                    if (!label) continue;
                    char clean[96];
                    netplay_clean_remote(clean, sizeof clean, label);
                    ImGui::PushID(i);
                    // Choosing an entry only asks the provider to switch; the preview follows
                    // whatever np_connection_type reports on the next frame.
                    if (ImGui::Selectable(clean, id == current) && np->np_set_connection_type)
                        np->np_set_connection_type(user, id);
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
        }
    }
    ImGui::TextUnformatted("Manual Input Delay");
    ImGui::SameLine();
    np_text(theme->text_muted, "(frames)");
    bool manual = page.manual_delay != 0;
    // The checkbox changes only the page flag; nothing is sent to the provider for it here.
    if (ImGui::Checkbox("##manual_input_delay", &manual)) page.manual_delay = manual;
    np_tooltip("Off (default): at match start the host sets input delay from the highest peer latency in the "
               "lobby.\n\nOn: use the frame value to the right for every player.");
    ImGui::SameLine();
    if (!page.manual_delay) ImGui::BeginDisabled();
    ImGui::SetNextItemWidth(140.0f);
    int delay = page.input_delay;
    const bool delay_changed = ImGui::InputInt("##lobby_input_delay", &delay, 1);
    // The value is clamped and sent on each change and again when editing ends, so a typed value
    // outside 2..20 is pulled into range, e.g. 25 becomes 20.
    if (delay_changed || ImGui::IsItemDeactivated()) {
        page.input_delay = std::clamp(delay, 2, 20);
        if (np->np_set_input_delay) np->np_set_input_delay(user, page.input_delay);
    }
    if (!page.manual_delay) ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::Button("?##input_delay_help", ImVec2(ImGui::GetFrameHeight(), ImGui::GetFrameHeight()));
    np_tooltip("Committed input delay D (send lead / buffer).\n\nWith rollback (Disable Rollback off), auto D from "
               "max peer RTT (§59/§60 WAN-aware):\n  0–50 ms → 4, 50–80 → 5, 80–120 → 7,\n  120–160 → 8, 160–200 → "
               "9, 200+ → 10.\nForced TURN floors at 6 (lobby RTT underestimates the relay path).\n\nWith delay-sync "
               "(Disable Rollback on), auto D covers one-way RTT at 60 Hz plus a 3-frame jitter pad:\n  D = "
               "ceil(RTT_ms / 33.3) + 3  (min 3, max 20)\n\nToo low stalls when packets arrive late. Too high adds "
               "input lag for everyone.");

    ImGui::TextUnformatted("Manual Input Prediction");
    ImGui::SameLine();
    np_text(theme->text_muted, "(frames)");
    // All prediction controls are locked while rollback is off; this nests inside the guest
    // disable.
    if (!page.rollback) ImGui::BeginDisabled();
    bool manual_p = page.manual_prediction != 0;
    if (ImGui::Checkbox("##manual_input_prediction", &manual_p)) page.manual_prediction = manual_p;
    np_tooltip("Rollback invent runway P. Off (default): host sets P from peer RTT at match start. On: use the frame "
               "value to the right.\n\nLocked when Disable Rollback is on (delay-sync).");
    ImGui::SameLine();
    if (!page.manual_prediction) ImGui::BeginDisabled();
    ImGui::SetNextItemWidth(140.0f);
    int prediction = page.input_prediction;
    const bool prediction_changed = ImGui::InputInt("##lobby_input_prediction", &prediction, 1);
    // Same rule as delay, with the range 2..16, e.g. a typed 1 becomes 2.
    if (prediction_changed || ImGui::IsItemDeactivated()) {
        page.input_prediction = std::clamp(prediction, 2, 16);
        if (np->np_set_input_prediction) np->np_set_input_prediction(user, page.input_prediction);
    }
    if (!page.manual_prediction) ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::Button("?##input_prediction_help", ImVec2(ImGui::GetFrameHeight(), ImGui::GetFrameHeight()));
    np_tooltip("How far ahead of the remote tip a peer may invent hold-last inputs before stalling "
               "(phase_lock).\n\nTip: prediction should be 4 + delay.\n\nAuto (checkbox off): P = 4 + D (clamped "
               "6..16).\nManual: keep the same relationship unless you are deliberately tuning.\n\nOutside this window "
               "the fast peer freezes until the buffer refills; sustained freezes raise delay.");
    if (!page.rollback) ImGui::EndDisabled();

    // The multitap checkbox shows only when the launcher offers it. Its state comes from the
    // provider when that slot exists, else from the saved setting, and a change updates both.
    if (launcher_multitap_analog_offered(model)) {
        bool on = np->np_multitap_analog ? np->np_multitap_analog(user) != 0 : model->settings.psx_multitap_analog != 0;
        if (ImGui::Checkbox("Multitap analog (hack)", &on)) {
            model->settings.psx_multitap_analog = on;
            if (np->np_set_multitap_analog) np->np_set_multitap_analog(user, on ? 1 : 0);
        }
        np_tooltip("Host-enforced DualShock sticks on multitap tap seats for this match (match_caps.multitap_analog). "
                   "Off = faithful digital taps. Peers apply the host setting at launch.");
    }
    if (!is_host) ImGui::EndDisabled();
}

// Opens the ROM prompt whenever a ROM is needed, unless the user chose Later, it is already open,
// or the built-in file picker is showing. Once no ROM is needed the dismissal resets, so a later
// need prompts again.
void draw_rom_needed_modal(launcher_model* model, const launcher_theme* theme, const netplay_room_view* view) {
    netplay_page_state& page = model->netplay_page;
    const bool open = ImGui::IsPopupOpen("Game ROM needed");
    if (!view->need_rom) page.rom_prompt_dismissed = 0;
    else if (!page.rom_prompt_dismissed && !open && !builtin_picker.open) ImGui::OpenPopup("Game ROM needed");
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("Game ROM needed", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // Closes itself if the ROM stopped being needed while the popup was open.
    if (!view->need_rom) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    const char* game = model->title && model->title[0] ? model->title : "this game";
    char text[512];
    netplay_format(text, sizeof text,
                   "Every player runs the match from their own copy of %s. Select your %s so the match can start.",
                   game, noun(model));
    np_text_wrapped(theme->text, text, 520.0f);
    // A file that is selected yet still needed is named as not recognised.
    if (model->file_selected && model->file_name[0]) {
        netplay_format(text, sizeof text, "%s is not a recognized copy of %s.", model->file_name, game);
        np_text_wrapped(theme->warn, text, 520.0f);
    }
    netplay_format(text, sizeof text, "Select %s…", noun(model));
    if (ImGui::Button(text, ImVec2(180.0f, 0.0f))) {
        // The built-in browser is a modal of its own: this one steps aside
        // and comes back while the copy is still not verified.
        ImGui::CloseCurrentPopup();
        pick_game_file(model);
    }
    ImGui::SameLine();
    if (ImGui::Button("Later", ImVec2(120.0f, 0.0f))) {
        page.rom_prompt_dismissed = 1;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void draw_lobby_room(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    void* user = np->user_data;
    draw_netplay_view_size(model);
    if (np->np_poll) np->np_poll(user);
    netplay_show_error(model, np);
    // A non-negative memory card choice is offered to the provider every frame, with -1 as the
    // third argument.
    const int card = netplay_memcard_choice(model);
    if (card >= 0 && np->np_offer_memcard) np->np_offer_memcard(user, card, -1);
    // Readiness is re-sent every frame from launcher_can_play, so it follows ROM or mod changes
    // without separate events.
    if (np->np_set_game_ready) np->np_set_game_ready(user, launcher_can_play(model) ? 1 : 0);
    if (np->np_match_starting && np->np_match_starting(user)) netplay_launch_gate(model);
    // Once the provider reports the player is out of the lobby, only a leaving line is drawn, and
    // the snapshot and modals are skipped.
    if (!in_room(model, np)) {
        np_text(theme->text_muted, "Leaving lobby…");
        return;
    }
    netplay_room_view view;
    netplay_room_snapshot(model, np, &view);
    const float w = ImGui::GetContentRegionAvail().x;
    // At 920 px or wider, seats and side panel sit side by side: side panel 380 px, gap 20 px,
    // seats w - 400. Narrower windows stack them, with the side panel fixed at 320 px high.
    if (w >= 920.0f) {
        ImGui::BeginChild("lobby_seats", ImVec2(w - 400.0f, 0.0f));
        draw_room_players(model, theme, np, &view);
        ImGui::EndChild();
        ImGui::SameLine(0.0f, 20.0f);
        ImGui::BeginChild("lobby_side", ImVec2(380.0f, 0.0f));
    } else {
        compat_begin_child_auto("lobby_seats", w, false);
        draw_room_players(model, theme, np, &view);
        compat_end_child_auto();
        ImGui::Dummy(ImVec2(0.0f, 12.0f));
        ImGui::BeginChild("lobby_side", ImVec2(w, 320.0f));
    }
    if (np->np_lobby_chat_send && np->np_lobby_chat_count && np->np_lobby_chat_get) {
        draw_chat_panel(model, theme, netplay_lobby_chat_ops(np),
                        {"lobby_chat", "CHAT", "Say hello — everyone in the room sees this.", "Message the lobby…",
                         "Chat is not available in this room."},
                        page.lobby_chat_input, sizeof page.lobby_chat_input, &page.lobby_chat_serial,
                        &page.lobby_chat_focus);
    } else {
        np_text(theme->highlight, "CHAT");
        np_text_wrapped(theme->text_muted, "This build does not have lobby chat.");
    }
    ImGui::EndChild();

    // The open flag is set by the footer's Settings or Room Info button; Close clears it.
    if (np_begin_modal("Lobby Settings", &page.room_settings_open, 520.0f)) {
        draw_room_info(model, theme, np);
        ImGui::Dummy(ImVec2(0.0f, 14.0f));
        draw_match_settings(model, theme, np, view.is_host != 0);
        if (ImGui::Button("Close", ImVec2(120.0f, 0.0f))) {
            page.room_settings_open = 0;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    draw_swap_prompt(model, theme, np, view);
    draw_rom_needed_modal(model, theme, &view);
    draw_lobby_mods_modal(model, theme, np, view.is_host != 0);
    // The mod files prompt waits while the mods modal is open or a ROM is still needed, so it does
    // not stack on those prompts.
    if (!page.room_mods_open && !view.need_rom) draw_mod_files_needed_modal(model, theme, np, view.is_host != 0);
}

// Draws the room footer at (x, y) and takes its own room snapshot for the host flag and the play
// blocker.
void draw_lobby_room_bar(launcher_model* model, const launcher_theme* theme, float x, float y, float height,
                         float width) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    netplay_room_view view;
    netplay_room_snapshot(model, np, &view);
    ImGui::SetCursorPos(ImVec2(x, y));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.72f, 0.20f, 0.24f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.84f, 0.28f, 0.32f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.58f, 0.14f, 0.18f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 1.0f, 1.0f, 1.0f));
    const bool leave = ImGui::Button("Leave Lobby", ImVec2(150.0f, height));
    ImGui::PopStyleColor(4);
    // Leaving resets the page's room flags, tells the provider, switches to the browser view and
    // clears browser_started so the browser requests a fresh lobby list.
    if (leave) {
        page.in_lan_room = 0;
        page.room_settings_open = 0;
        page.room_mods_open = 0;
        page.room_seats = 0;
        page.rom_prompt_dismissed = 0;
        if (np->np_leave_lobby) np->np_leave_lobby(np->user_data);
        launcher_set_view(model, launcher_view_lobby_browser);
        page.browser_started = 0;
        return;
    }
    const bool host = view.is_host != 0;
    ImGui::SetCursorPos(ImVec2(x + 160.0f, y));
    // Opening settings clears match_settings_pulled so the host re-reads the provider's values
    // once.
    if (ImGui::Button(host ? "Settings" : "Room Info", ImVec2(130.0f, height))) {
        page.room_settings_open = 1;
        page.match_settings_pulled = 0;
    }
    np_tooltip(host ? "Room address, match settings, and the mod plan" : "Room address and the settings the host chose");
    // The Mods button appears only when the model has mods.
    if (model->mods) {
        ImGui::SetCursorPos(ImVec2(x + 300.0f, y));
        if (ImGui::Button(host ? "Mods" : "View Mods", ImVec2(130.0f, height))) page.room_mods_open = 1;
        np_tooltip(host ? "Pick the mods everyone in this lobby will run"
                        : "See the mods the host has enabled for this lobby");
    }
    // The right-hand action is 210 px wide and ends flush with the bar's right edge.
    ImGui::SetCursorPos(ImVec2(x + width - 210.0f, y));
    if (host) {
        // PLAY is enabled only when netplay_play_blocker returns null, and the blocker text
        // becomes its tooltip.
        const char* blocker = netplay_play_blocker(&view);
        if (accent_button("##lobby_play", "PLAY", ImVec2(210.0f, height), blocker == nullptr, true))
            netplay_start_match(model, np);
        if (blocker) np_tooltip(blocker);
    } else if (view.need_rom) {
        char label[96];
        netplay_format(label, sizeof label, "Select %s…", noun(model));
        if (accent_button("##lobby_select_rom", label, ImVec2(210.0f, height), true, true)) pick_game_file(model);
        np_tooltip("The match cannot start until you select your copy of the game.");
    } else {
        const char* text = "Waiting for the host to start…";
        ImGui::SetCursorPosY(y + (height - ImGui::GetTextLineHeight()) * 0.5f);
        np_text(theme->text_muted, text);
    }
}
