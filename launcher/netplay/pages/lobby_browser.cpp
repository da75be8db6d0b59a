/*
 * Draws the lobby browser: a scrolling five-column table of lobbies, a PLAYERS ONLINE list beside
 * it when the window is wide enough, and a server chat strip below it while connected.
 * draw_lobby_browser runs once per frame. On its first frame it reads settings and refreshes
 * interfaces. Every frame it then polls the provider, shows errors, may enter the launch gate and
 * updates the connecting status before laying out the child areas. Table rows are fetched from the
 * provider only for the visible range. Selection, status and chat state live in
 * model->netplay_page.
 */
#include "launcher/netplay/pages/lobby_browser.h"

#include <algorithm>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/files/moderation.h"
#include "launcher/netplay/files/netplay_settings_file.h"
#include "launcher/netplay/modals/automatch.h"
#include "launcher/netplay/modals/host_join.h"
#include "launcher/netplay/pages/netplay_chat.h"
#include "launcher/netplay/pages/netplay_hub.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/netplay/pages/netplay_view_size.h"
#include "launcher/netplay/pages/player_menu.h"
#include "launcher/netplay/provider/netplay_errors.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netplay_match.h"
#include "launcher/netplay/session/netplay_state.h"
#include "launcher/shell/widgets.h"

namespace {

// Caps passed to netplay_count along with the provider's lobby and player counts, bounding how
// many rows the tables will walk.
constexpr int lobby_limit = 4096;
constexpr int player_limit = 4096;

// Treats a missing slot the same as a zero answer, so optional yes/no queries can be tested in one
// call.
bool answers(const netplay_provider* np, int (*slot)(void*)) { return slot && slot(np->user_data) != 0; }

// Compares only strlen(prefix) bytes, so an empty prefix matches any text; used here to recognise
// a status that begins with Connecting.
bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Moves the cursor down by half the gap between the row height and one text line, e.g. a 32 px row
// with 16 px text starts the text 8 px lower, so single-line cells sit vertically centred.
void cell_centre(float row_h) {
    const float y = ImGui::GetCursorPosY() + (row_h - ImGui::GetTextLineHeight()) * 0.5f;
    ImGui::SetCursorPosY(y);
}

// Draws one table row for lobby index i. A full-width selectable covers the row; AllowItemOverlap
// lets the flag, text and Join button drawn after it still take input, and the cursor is reset to
// the row top so they land on the same line.
void draw_lobby_row(launcher_model* model, const launcher_theme* theme, const netplay_lobby_info& lobby, int i,
                    bool can_join) {
    netplay_page_state& page = model->netplay_page;
    constexpr float row_h = 32.0f;
    ImGui::TableNextRow(0, row_h);
    ImGui::TableNextColumn();
    // PushID(i) gives each row's ##lobby_row and Join widgets a unique ID even though every row
    // uses the same labels.
    ImGui::PushID(i);
    const float top = ImGui::GetCursorPosY();
    if (ImGui::Selectable("##lobby_row", i == page.selected_lobby,
                          ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap |
                              ImGuiSelectableFlags_AllowDoubleClick,
                          ImVec2(0.0f, row_h))) {
        // Selecting clears any status message; a double click also joins at once, and
        // netplay_join_selected acts on the selected_lobby set just above.
        page.selected_lobby = i;
        page.status_text[0] = 0;
        if (ImGui::IsMouseDoubleClicked(0)) netplay_join_selected(model);
    }
    ImGui::SameLine();
    ImGui::SetCursorPosY(top);
    cell_centre(row_h);
    draw_flag(theme, lobby.country);
    char name[160], shown[96];
    netplay_clean_remote(name, sizeof name, lobby.name);
    // Type 1 lobbies get the PSX-Link tag, with the locked tag added when locked; other types show
    // only the locked tag or nothing.
    const char* tag = lobby.lobby_type == 1 ? (lobby.locked ? "  [PSX-Link] [locked]" : "  [PSX-Link]")
                      : lobby.locked        ? "  [locked]"
                                            : "";
    // An empty cleaned name falls back to a generic label before the tag is appended.
    netplay_format(shown, sizeof shown, "%s%s", name[0] ? name : "Unnamed lobby", tag);
    ImGui::TextUnformatted(shown);

    char text[48];
    ImGui::TableNextColumn();
    cell_centre(row_h);
    netplay_format(text, sizeof text, "%d/%d", lobby.players, lobby.max_players);
    ImGui::TextUnformatted(text);
    ImGui::TableNextColumn();
    cell_centre(row_h);
    // Spectators show as count/max only when the lobby allows them and has a positive cap;
    // otherwise the cell reads No.
    if (lobby.spectators_allowed && lobby.max_spectators > 0) {
        netplay_format(text, sizeof text, "%d/%d", lobby.spectators, lobby.max_spectators);
        ImGui::TextUnformatted(text);
    } else {
        np_text(theme->text_muted, "No");
    }
    ImGui::TableNextColumn();
    cell_centre(row_h);
    // A negative latency means no measurement and shows a dash. An estimated value is drawn muted
    // with a tilde, e.g. 42 becomes ~42 ms; a measured one is drawn plainly.
    if (lobby.latency_ms < 0) {
        np_text(theme->text_muted, "—");
    } else if (lobby.latency_estimated) {
        netplay_format(text, sizeof text, "~%d ms", lobby.latency_ms);
        np_text(theme->text_muted, text);
    } else {
        netplay_format(text, sizeof text, "%d ms", lobby.latency_ms);
        ImGui::TextUnformatted(text);
    }
    ImGui::TableNextColumn();
    // Centres the 64x24 Join button in its cell: vertically from the row top, and horizontally by
    // moving right half of whatever width is left over.
    ImGui::SetCursorPosY(top + (row_h - 24.0f) * 0.5f);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (ImGui::GetContentRegionAvail().x - 64.0f) * 0.5f);
    // Join is drawn disabled when can_join is false. Pressing it selects this row first, so
    // netplay_join_selected acts on it.
    if (np_button("Join", 64.0f, can_join, 24.0f)) {
        page.selected_lobby = i;
        page.status_text[0] = 0;
        netplay_join_selected(model);
    }
    ImGui::PopID();
}

// Draws the LOBBIES header, any status warning and the lobby table. Every frame it also resends
// the block list and tells the provider the browse mode: 1 when page.browse_mode is 1, otherwise
// 2.
void draw_lobby_list(launcher_model* model, const launcher_theme* theme, const netplay_provider* np) {
    netplay_page_state& page = model->netplay_page;
    np_text(theme->highlight, "LOBBIES");
    if (page.status_text[0]) np_text_wrapped(theme->warn, page.status_text);
    netplay_send_block_list(model);
    if (np->np_set_browse_mode) np->np_set_browse_mode(np->user_data, page.browse_mode == 1 ? 1 : 2);
    // A missing count slot gives an empty table; otherwise the provider's count goes through
    // netplay_count with lobby_limit.
    const int count = np->np_lobby_count ? netplay_count(np->np_lobby_count(np->user_data), lobby_limit) : 0;
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(14.0f, 3.0f));
    if (ImGui::BeginTable("netplay_lobby_table", 5, ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg)) {
        // Freezes the header row so column titles stay visible while the list scrolls.
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("Lobby", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Players", ImGuiTableColumnFlags_WidthFixed, 64.0f);
        ImGui::TableSetupColumn("Spectators", ImGuiTableColumnFlags_WidthFixed, 82.0f);
        ImGui::TableSetupColumn("Latency", ImGuiTableColumnFlags_WidthFixed, 64.0f);
        ImGui::TableSetupColumn("Join", ImGuiTableColumnFlags_WidthFixed, 80.0f);
        ImGui::TableHeadersRow();
        // With no lobbies a placeholder row is drawn; the clipper below then has no rows to step
        // through.
        if (count == 0) {
            ImGui::TableNextRow(0, 32.0f);
            ImGui::TableNextColumn();
            cell_centre(32.0f);
            ImGui::TextUnformatted("No lobbies yet - host one.");
        }
        const bool can_join = launcher_netplay_available(model);
        // Rows outside the view are skipped; a lobby that is not filled is
        // not drawn, so every row is still fetched inside the visible range.
        ImGuiListClipper clipper;
        // The height given to the clipper is the 32 px row plus 3 px of cell padding above and
        // below, i.e. 38 px, so its estimate of the visible rows matches the rows actually drawn.
        clipper.Begin(count, 32.0f + 2.0f * 3.0f);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                netplay_lobby_info lobby{};
                // A missing get slot or a failed fetch skips that index, so no row is drawn for
                // it.
                if (!np->np_lobby_get || !np->np_lobby_get(np->user_data, i, &lobby)) continue;
                netplay_seal(&lobby);
                draw_lobby_row(model, theme, lobby, i, can_join);
            }
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace

// Draws the PLAYERS ONLINE header with a count, then a two-column table of players. The header
// shows the provider's count, taken before any filtering. Entries the provider fails to return are
// skipped, and blocked accounts are hidden unless the entry is the local player.
void draw_players_online(launcher_model* model, const launcher_theme* theme, const netplay_provider* np) {
    void* user = np->user_data;
    const int count = np->np_online_player_count ? netplay_count(np->np_online_player_count(user), player_limit) : 0;
    np_text(theme->highlight, "PLAYERS ONLINE");
    ImGui::SameLine();
    char text[32];
    netplay_format(text, sizeof text, "%d", count);
    np_text(theme->text_muted, text);
    np_tooltip("Players on the lobby server for this game.");
    // With zero players it shows one line and returns before pushing the style var, so there is
    // nothing to pop.
    if (count == 0) {
        np_text(theme->text_muted, "Nobody else is online for this game.");
        return;
    }
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8.0f, 3.0f));
    if (ImGui::BeginTable("netplay_online_table", 2, ImGuiTableFlags_ScrollY)) {
        ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Where", ImGuiTableColumnFlags_WidthFixed, 72.0f);
        // The get slot is tested in the loop condition, so without it the table is opened but
        // stays empty.
        for (int i = 0; np->np_online_player_get && i < count; ++i) {
            netplay_online_player p{};
            if (!np->np_online_player_get(user, i, &p)) continue;
            netplay_seal(&p);
            if (!p.you && moderation_is_blocked(p.account)) continue;
            ImGui::TableNextRow(0, 26.0f);
            ImGui::TableNextColumn();
            ImGui::PushID(i);
            draw_flag(theme, p.country);
            char name[96], shown[96];
            // name keeps the cleaned text for the player menu, while shown adds the emoji
            // conversion and is used only for display.
            netplay_clean_remote(name, sizeof name, p.name[0] ? p.name : "Player");
            netplay_emoji_remote(shown, sizeof shown, name);
            if (p.you) {
                np_text(theme->highlight, shown);
                ImGui::SameLine();
                np_text(theme->text_muted, "(you)");
            } else {
                ImGui::TextUnformatted(shown);
                // Other players get a context menu keyed by account; listed accounts are marked
                // ignored rather than hidden.
                draw_player_menu(model, theme, p.account, name, nullptr);
                if (moderation_is_listed(p.account)) {
                    ImGui::SameLine();
                    np_text(theme->text_muted, "(ignored)");
                }
            }
            ImGui::TableNextColumn();
            // The Where column shows Hosting or In lobby, with the lobby name as a tooltip when it
            // is non-empty, and Browsing otherwise.
            if (p.in_lobby) {
                if (p.hosting) np_text(theme->good, "Hosting");
                else np_text(theme->text, "In lobby");
                char lobby[96];
                netplay_emoji_remote(lobby, sizeof lobby, p.lobby_name);
                if (lobby[0]) np_tooltip(lobby);
            } else {
                np_text(theme->text_muted, "Browsing");
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

void draw_lobby_browser(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    void* user = np->user_data;
    draw_netplay_view_size(model);
    // Guarded by browser_first_frame_done so the settings read, the two browser flags set to 1 and
    // the interface refresh happen before the first draw and not on later frames.
    if (!page.browser_first_frame_done) {
        page.browser_first_frame_done = 1;
        netplay_settings_read(model);
        if (np->np_browser_flag_b) np->np_browser_flag_b(user, 1);
        if (np->np_browser_flag_a) np->np_browser_flag_a(user, 1);
        netplay_refresh_interfaces(model);
    }
    // The name prompt opens only when there is no account name, no saved player name and the name
    // modal is not already open; name_prompted stops it reopening after the user closes it.
    if (!netplay_has_account_name(model) && !model->settings.player_name[0] && !page.name_modal_open && !page.name_prompted) {
        page.name_prompted = 1;
        netplay_open_player_name(model);
    }
    // Lobbies are requested while browser_started is clear; Leave Lobby in the room footer clears
    // it again, so coming back here asks for a fresh list.
    if (!page.browser_started) netplay_refresh_lobbies(model);
    if (np->np_poll) np->np_poll(user);
    netplay_show_error(model, np);
    // When the provider reports a match starting, the launch gate runs from the browser as well as
    // from the room.
    if (answers(np, np->np_match_starting)) netplay_launch_gate(model);

    // A Connecting status is cleared once connected. If the browser has started, no attempt is in
    // progress and the status still says Connecting, it becomes an error message. Other status
    // texts are left alone.
    if (answers(np, np->np_is_connected)) {
        if (starts_with(page.status_text, "Connecting")) page.status_text[0] = 0;
    } else if (!answers(np, np->np_is_connecting) && page.browser_started && starts_with(page.status_text, "Connecting")) {
        netplay_set_status(model, "Could not reach lobby server.");
    }

    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float w = avail.x, h = avail.y;
    // browse_mode 1 turns off both side panels; any other mode counts as online.
    const bool online = page.browse_mode != 1;
    // The players column needs both slots and at least 880 px. It takes 300 px plus a 20 px gap,
    // hence list_w = w - 320.
    const bool players = online && np->np_online_player_count && np->np_online_player_get && w >= 880.0f;
    const bool chat = online && np->np_server_chat_send && np->np_server_chat_count && np->np_server_chat_get &&
                      answers(np, np->np_is_connected);
    const float list_w = players ? w - 320.0f : w;
    float list_h = h;
    // With chat and more than 430 px of height, the list shrinks to leave room for the 230 px chat
    // child and a gap of at least 10 px. For example h = 600 with 4 px item spacing gives g = 10
    // and list_h = 358.
    if (chat && h > 430.0f) {
        const float g = std::max(10.0f, 2.0f * ImGui::GetStyle().ItemSpacing.y);
        list_h = h - 230.0f - g - 2.0f;
    }
    ImGui::BeginChild("netplay_lobbies", ImVec2(list_w, list_h));
    draw_lobby_list(model, theme, np);
    ImGui::EndChild();
    if (players) {
        ImGui::SameLine(0.0f, 20.0f);
        ImGui::BeginChild("netplay_online", ImVec2(300.0f, list_h));
        draw_players_online(model, theme, np);
        ImGui::EndChild();
    }
    if (chat) {
        // The chat spans the full width below both children. Its input, serial and focus are kept
        // in page state so they persist across frames.
        ImGui::BeginChild("netplay_server_chat", ImVec2(w, 230.0f));
        draw_chat_panel(model, theme, netplay_server_chat_ops(np),
                        {"server_chat", "SERVER CHAT",
                         "Everyone online for this game sees this — no history, only what is said while you are here.",
                         "Message everyone playing this game…", "Server chat is not available right now."},
                        page.server_chat_input, sizeof page.server_chat_input, &page.server_chat_serial,
                        &page.server_chat_focus);
        ImGui::EndChild();
    }
}

