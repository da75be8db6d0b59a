// The PLAYERS block of the room: seat tables of member rows, drag and drop
// seating, status, latency, the kick button and the PlayStation notes.
#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/pages/lobby_room.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/netplay/pages/netplay_view_size.h"
#include "launcher/netplay/pages/player_menu.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/lobby_mods.h"
#include "launcher/netplay/session/netplay_state.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"

namespace {

// The drag-and-drop type shared by every row. Its data is the dragged member's seat as an int32_t.
constexpr const char* seat_payload = "NETPLAY_MEMBER_SLOT";
// The height of every member row. Text is centred vertically in it, so with a 16-pixel line it
// starts 13 pixels down.
constexpr float row_h = 42.0f;

// Bundles what each row needs for one frame. tables points at the local array filled in
// draw_room_players, so a context must not outlive that call.
struct seat_context {
    launcher_model* model;
    const launcher_theme* theme;
    const netplay_provider* np;
    const netplay_seat_table* tables;
    int table_count;
    bool is_host;
};

// The BIOS note applies only when the active profile's id is psx; no profile or no id gives false.
bool is_psx(const launcher_model* model) {
    return model->profile && model->profile->id && std::strcmp(model->profile->id, "psx") == 0;
}

// Draws the small memory-card icon after P2's name and handles clicks on it.
void draw_memcard_toggle(const seat_context& c, const netplay_member_info& m) {
    const netplay_provider* np = c.np;
    void* user = np->user_data;
    // A provider without the query is treated as allowing guest cards.
    const bool allowed = !np->np_guest_memcards_allowed || np->np_guest_memcards_allowed(user);
    // The card counts as in only when the launcher supports it, a card is present, its owner
    // offered it and the host allows guest cards.
    const bool in = m.memcard_supported && m.memcard_present && m.memcard_offered && allowed;
    const bool mine = m.you != 0;
    // The owner can click to offer or withdraw a present card. The host can click to turn guest
    // cards off while a card is in, or back on while they are off.
    const bool clickable = (mine && m.memcard_supported && m.memcard_present) || (c.is_host && (in || !allowed));
    ImGui::SameLine(0.0f, 10.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool pressed = ImGui::InvisibleButton("##p2_memcard", ImVec2(26.0f, 18.0f));
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 line = ImGui::GetColorU32(np_colour(c.theme->text_muted));
    // The accent fill marks a card that is in, brighter while hovered.
    if (in) {
        theme_colour fill = c.theme->accent;
        fill.a = hovered ? 0.9f : 0.6f;
        list->AddRectFilled(p, ImVec2(p.x + 26.0f, p.y + 18.0f), ImGui::GetColorU32(np_colour(fill)), 2.0f);
    }
    // The outline and two lines sketch a card over the invisible button's 26 by 18 area.
    list->AddRect(p, ImVec2(p.x + 26.0f, p.y + 18.0f), line, 2.0f);
    list->AddLine(ImVec2(p.x + 4.0f, p.y + 5.0f), ImVec2(p.x + 22.0f, p.y + 5.0f), line);
    list->AddLine(ImVec2(p.x + 18.0f, p.y), ImVec2(p.x + 18.0f, p.y + 3.0f), line);
    if (clickable && hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (pressed && clickable) {
        // The owner's click flips their offer; the first argument is 1 only when the memory-card
        // choice is positive. The owner branch comes first, so a host sitting in seat 2 toggles
        // their own offer rather than the allowance.
        if (mine && np->np_offer_memcard) np->np_offer_memcard(user, netplay_memcard_choice(c.model) > 0 ? 1 : 0, m.memcard_offered ? 0 : 1);
        else if (c.is_host && np->np_set_guest_memcards_allowed) np->np_set_guest_memcards_allowed(user, in ? 0 : 1);
    }
    // The tooltip follows the same order of states: unsupported, in, disallowed, present but not
    // offered, then no card.
    char tip[400];
    if (!m.memcard_supported) {
        netplay_format(tip, sizeof tip, "%s's launcher cannot bring a memory card (older build).", m.name);
    } else if (in) {
        netplay_format(tip, sizeof tip,
                       "P2's memory card is in: %s brings their slot-1 card and it becomes\nslot 2 for everyone this "
                       "match. The host's slot-2 card is not used.%s",
                       m.name, clickable ? "\nClick to turn it off." : "");
    } else if (!allowed) {
        netplay_format(tip, sizeof tip,
                       "Guest memory cards are turned off by the host — the match uses the\nhost's slot choices only.%s",
                       c.is_host ? "\nClick to allow P2's card." : "");
    } else if (m.memcard_present) {
        if (mine)
            netplay_format(tip, sizeof tip, "%s",
                           "Bring your memory card: your slot-1 card becomes slot 2 for\neveryone this match (needed "
                           "for games like Yu-Gi-Oh! where each\nplayer duels from their own card). Click to turn it on.");
        else
            netplay_format(tip, sizeof tip, "%s has a memory card but has not offered it. Only %s can turn\nthat on.",
                           m.name, m.name);
    } else if (mine) {
        netplay_format(tip, sizeof tip, "%s",
                       "No memory card enabled in your slot 1. Enable one on the\ndashboard to bring it to the match.");
    } else {
        netplay_format(tip, sizeof tip, "%s has no slot-1 memory card to bring.", m.name);
    }
    // Drawn directly because the text breaks its own lines. It is skipped behind a modal for the
    // reason given with np_behind_modal.
    if (hovered && !np_behind_modal()) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(tip);
        ImGui::EndTooltip();
    }
}

// Draws one seat across six columns, in the order draw_seat_table sets them up; each
// TableNextColumn below fills the next one.
void draw_member_row(const seat_context& c, int table, int row) {
    const netplay_seat_table& t = c.tables[table];
    const netplay_provider* np = c.np;
    const launcher_theme* theme = c.theme;
    const netplay_member_info& m = t.members[row];
    const bool taken = t.taken[row] != 0;
    // first_seat plus the row gives the seat number used for ids, drag payloads and kicks; e.g.
    // first_seat 4 and row 1 give seat 5.
    const int seat = int(int64_t(t.first_seat) + row);
    char text[200];
    ImGui::TableNextRow(0, row_h);
    ImGui::TableNextColumn();
    // Seat numbers differ between rows of both tables, so widget ids in different rows never
    // collide.
    ImGui::PushID(seat);
    const ImVec2 top = ImGui::GetCursorPos();
    // An empty selectable spanning the whole row makes the full row a drop target.
    // AllowItemOverlap lets the handle, menu and buttons drawn over it still take input.
    ImGui::Selectable("##member_row_drop", false,
                      ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap, ImVec2(0.0f, row_h));
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(seat_payload)) {
            int32_t from = 0;
            // A payload of another size leaves from at 0. netplay_seat_drop receives the source
            // and the target and decides what move or request to make.
            if (payload->DataSize == sizeof from) std::memcpy(&from, payload->Data, sizeof from);
            netplay_seat_drop(c.model, np, c.tables, c.table_count, table, row, from, c.is_host);
        }
        ImGui::EndDragDropTarget();
    }
    // Returns to the row's top so the columns are drawn over the drop target.
    ImGui::SetCursorPos(top);
    // The host can drag any taken row when the provider can move members. A guest can drag only
    // their own row, to request a seat or a swap.
    const bool draggable = taken && ((c.is_host && np->np_move_member) ||
                                     (m.you && (np->np_request_seat || np->np_request_swap)));
    const ImVec2 handle = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##member_drag_handle", ImVec2(28.0f, row_h));
    const ImU32 stroke = ImGui::GetColorU32(np_colour(draggable ? theme->text_muted : theme->border));
    for (int k = -1; k <= 1; ++k) {
        const float y = handle.y + row_h * 0.5f + 4.0f * float(k);
        ImGui::GetWindowDrawList()->AddLine(ImVec2(handle.x + 7.0f, y), ImVec2(handle.x + 21.0f, y), stroke, 1.5f);
    }
    if (draggable) {
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
            const int32_t from = seat;
            ImGui::SetDragDropPayload(seat_payload, &from, sizeof from);
            // The drag preview repeats the slot label, the name and a status word.
            netplay_format(text, sizeof text, "%s%d", t.prefix, row + 1);
            ImGui::TextUnformatted(text);
            ImGui::SameLine();
            ImGui::TextUnformatted(m.name);
            ImGui::SameLine();
            np_text(theme->good, m.host ? "Host" : t.spectator ? "Watching" : "Connected");
            ImGui::EndDragDropSource();
        }
    }
    const float text_y = top.y + (row_h - ImGui::GetTextLineHeight()) * 0.5f;
    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(text_y);
    // The slot label is the table's prefix followed by the one-based row, so row 0 ends in 1.
    netplay_format(text, sizeof text, "%s%d", t.prefix, row + 1);
    ImGui::TextUnformatted(text);

    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(text_y);
    if (taken) {
        draw_flag(theme, m.country);
        ImGui::TextUnformatted(m.name);
        // The player menu attaches to the name text and is skipped on your own row.
        if (!m.you) draw_player_menu(c.model, theme, m.account, m.name, nullptr);
        // The card toggle belongs only to row 1 of the player table. It also needs a provider that
        // takes offers and a memory-card choice that is not negative.
        if (!t.spectator && row == 1 && np->np_offer_memcard && netplay_memcard_choice(c.model) >= 0)
            draw_memcard_toggle(c, m);
    } else {
        np_text(theme->text_muted, t.spectator ? "Open seat" : "Open slot");
    }

    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(text_y);
    // Status shows the first case that matches: empty, host, spectator, missing mods, missing
    // files, ready, not ready.
    if (!taken) {
        np_text(theme->text_muted, "Waiting");
    } else if (m.host && !t.spectator) {
        np_text(theme->good, "Host");
    } else if (t.spectator) {
        np_text(theme->text_muted, "Watching");
        np_tooltip("Runs the match in sync. Its controllers do not reach the game.");
    } else if (m.mods_known && m.missing_mods > 0) {
        np_text(theme->warn, "Needs mods");
    } else if (m.mods_known && m.missing_files > 0) {
        np_text(theme->warn, "Needs files");
        netplay_format(text, sizeof text, "Has to select: %s", lobby_mod_files_text(c.model, m.files_needed).c_str());
        np_tooltip(text);
    } else if (m.ready) {
        np_text(theme->good, "Connected");
    } else {
        np_text(theme->warn, "Not ready");
        np_tooltip("Has not selected their copy of the game yet.");
    }
    // The BIOS tooltip goes on the status text only for a ready, seated player with a known BIOS
    // and no missing files. Without a proprietary dump, the tooltip says so.
    if (taken && m.bios_known && !t.spectator && !(m.mods_known && m.missing_files > 0) && m.ready) {
        netplay_format(text, sizeof text, "BIOS: %s%s", m.uses_open_bios ? "OpenBIOS" : "SCPH-1001",
                       m.has_proprietary_bios ? "" : " (no SCPH dump)");
        np_tooltip(text);
    }

    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(text_y);
    // A dash replaces the latency for empty seats, your own row and negative values.
    if (!taken || m.you || m.latency_ms < 0) {
        np_text(theme->text_muted, "—");
    } else {
        netplay_format(text, sizeof text, "%d ms", m.latency_ms);
        ImGui::TextUnformatted(text);
    }

    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(top.y + (row_h - 34.0f) * 0.5f);
    // The boot is an emoji glyph drawn over an id-only button, so the
    // button keeps its id whatever the glyph becomes.
    char boot[16];
    emoji_encode_text("\xF0\x9F\xA5\xBE", boot, sizeof boot);
    const ImVec2 box_min = ImGui::GetCursorScreenPos();
    const ImVec2 box_max(box_min.x + 34.0f, box_min.y + 34.0f);
    const ImVec2 glyph = ImGui::CalcTextSize(boot);
    // Centres the glyph in the 34-pixel box, so a glyph 20 pixels wide starts 7 pixels in.
    const ImVec2 glyph_at(box_min.x + (34.0f - glyph.x) * 0.5f, box_min.y + (34.0f - glyph.y) * 0.5f);
    // Only the host can kick, never on the host's own row, and only when the provider offers a
    // kick.
    if (c.is_host && taken && !m.host && np->np_kick_member) {
        if (ImGui::Button("##kick", ImVec2(34.0f, 34.0f))) np->np_kick_member(np->user_data, seat);
        ImGui::GetWindowDrawList()->AddText(glyph_at, ImGui::GetColorU32(ImGuiCol_Text), boot);
        np_tooltip("Kick player");
    } else {
        // Otherwise a dummy of the same size keeps the column's layout, and the border and a
        // disabled-colour glyph are drawn by hand.
        ImGui::Dummy(ImVec2(34.0f, 34.0f));
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRect(box_min, box_max, ImGui::GetColorU32(ImGuiCol_Border), ImGui::GetStyle().FrameRounding);
        list->AddText(glyph_at, ImGui::GetColorU32(ImGuiCol_TextDisabled), boot);
        // Gives the first reason that applies; Kick unavailable means a host whose provider has no
        // kick call.
        np_tooltip(!taken               ? (t.spectator ? "Open seat" : "Open slot")
                   : !c.is_host        ? "Only the host can kick"
                   : m.host            ? "Cannot kick the host"
                                       : "Kick unavailable");
    }
    ImGui::PopID();
}

// Draws rows from first up to end, clipped at the table's row count. This lets one table be drawn
// in two parts, as the PSX-Link view does.
void draw_seat_table(const seat_context& c, const char* id, const char* title, int table, int first, int end) {
    if (title) np_text(c.theme->text_muted, title);
    const netplay_seat_table& t = c.tables[table];
    // If the table fails to begin, the title is already drawn but no rows are.
    if (!ImGui::BeginTable(id, 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH)) return;
    ImGui::TableSetupColumn("##move", ImGuiTableColumnFlags_WidthFixed, 32.0f);
    ImGui::TableSetupColumn("Slot", ImGuiTableColumnFlags_WidthFixed, 40.0f);
    ImGui::TableSetupColumn(t.spectator ? "Spectator" : "Player", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Status", ImGuiTableColumnFlags_WidthFixed, 100.0f);
    ImGui::TableSetupColumn("Latency", ImGuiTableColumnFlags_WidthFixed, 72.0f);
    ImGui::TableSetupColumn("Kick", ImGuiTableColumnFlags_WidthFixed, 56.0f);
    ImGui::TableHeadersRow();
    for (int row = first; row < end && row < t.rows; ++row) draw_member_row(c, table, row);
    ImGui::EndTable();
}

// Chooses one BIOS message for the seated players and colours it good or warn.
void draw_bios_note(const seat_context& c, const netplay_room_view& v) {
    bool any = false, host_seated = false, host_open = false, all_agree = true;
    for (int s = 0; s < v.seat_count; ++s) {
        if (!v.seat_taken[s]) continue;
        const netplay_member_info& m = v.seats[s];
        any = true;
        if (m.host) {
            host_seated = true;
            // The host's BIOS counts as open when it is unknown, and the open message takes
            // precedence over agreement.
            host_open = !m.bios_known || m.uses_open_bios;
        }
        // Agreement needs every seated player to report a known proprietary BIOS; a single unknown
        // breaks it.
        if (!(m.bios_known && m.has_proprietary_bios)) all_agree = false;
    }
    // No note is drawn with nobody seated, or when the host holds none of the scanned player
    // seats.
    if (!any || !host_seated) return;
    const char* note = "\nNote: Save states are not cross compatible with SCPH1001 and OpenBIOS sessions";
    std::string text;
    if (host_open) text = std::string("Host has selected OpenBIOS for this session.") + note;
    else if (all_agree) text = std::string("All users agree on proprietary BIOS SCPH1001.bin for this session.") + note;
    else text = std::string("1 or more users lacks proprietary BIOS, using OpenBIOS for this session instead.") + note;
    np_text_wrapped(host_open || all_agree ? c.theme->good : c.theme->warn, text.c_str());
}

}  // namespace

// Draws the whole PLAYERS block. np must be non-null, since its user_data is read at once.
void draw_room_players(launcher_model* model, const launcher_theme* theme, const netplay_provider* np,
                       netplay_room_view* view) {
    netplay_page_state& page = model->netplay_page;
    void* user = np->user_data;
    np_text(theme->highlight, "PLAYERS");
    ImGui::SameLine();
    char text[200];
    netplay_format(text, sizeof text, "  %d / %d seated", view->seated_count, view->seat_count);
    np_text(theme->text_muted, text);
    // A pending status message is shown above the tables in the warning colour.
    if (page.status_text[0]) np_text_wrapped(theme->warn, page.status_text);
    netplay_seat_table tables[2];
    // Fills at most the two entries of tables; when a second one exists, it is the spectator
    // table.
    const int count = netplay_seat_tables(view, tables);
    const seat_context c{model, theme, np, tables, count, view->is_host != 0};
    if (view->psx_link) {
        np_text(theme->accent, "PSX-Link lobby");
        ImGui::SameLine(0.0f, 0.0f);
        np_text(theme->text_muted, " — two linked consoles, 2 players each");
        // A PSX-Link room splits table 0 into seats 0 and 1 and seats 2 and 3. The two parts get
        // separate ids so ImGui keeps their state apart.
        draw_seat_table(c, "lobby_players_a", "Console A — Players 1 & 2", 0, 0, 2);
        // The end is capped at the seat count, so a room with fewer than four seats draws a
        // shorter or empty second console.
        draw_seat_table(c, "lobby_players_b", "Console B — Players 3 & 4", 0, 2, view->seat_count < 4 ? view->seat_count : 4);
        if (!view->seat_taken[2] && !view->seat_taken[3])
            np_text_wrapped(theme->text_muted, "Console B is empty — the match will start as a standard 2-player race.");
    } else {
        draw_seat_table(c, "lobby_players", count > 1 ? "Players" : nullptr, 0, 0, view->seat_count);
    }
    // Repeats the in condition of draw_memcard_toggle, so the note under the table matches the
    // icon.
    if (view->seat_taken[1] && np->np_offer_memcard && netplay_memcard_choice(model) >= 0) {
        const netplay_member_info& m = view->seats[1];
        const bool allowed = !np->np_guest_memcards_allowed || np->np_guest_memcards_allowed(user);
        if (m.memcard_supported && m.memcard_present && m.memcard_offered && allowed) {
            netplay_format(text, sizeof text, "P2 (%s) brings their memory card — it is slot 2 for everyone this match.",
                           m.name);
            np_text_wrapped(theme->text_muted, text);
        }
    }
    if (count > 1) {
        draw_seat_table(c, "lobby_spectators", "Spectators", 1, 0, view->spectator_places);
        // Only the first spectator seat held by the host produces the note, hence the break.
        for (int p = 0; p < view->spectator_places; ++p) {
            if (!view->spectator_taken[p] || !view->spectators[p].host) continue;
            np_text_wrapped(theme->text_muted,
                            view->is_host ? "You are hosting from the spectator table: you keep save states and the "
                                            "host controls; your controller is not in the game."
                                          : "The host is spectating and still runs the match.");
            break;
        }
    }
    if (is_psx(model)) draw_bios_note(c, *view);
    // A provider without the call counts as 0. A result of 1 means waiting on the other player. A
    // result of -1 is a refused swap, kept until OK clears it. A result of 2 is cleared at once
    // without a message.
    const int swap = np->np_swap_result ? np->np_swap_result(user) : 0;
    if (swap == 1) {
        np_text(theme->text_muted, "Waiting for the other player to accept the seat swap…");
    } else if (swap == -1) {
        np_text(theme->warn, "That player kept their seat.");
        ImGui::SameLine();
        if (ImGui::SmallButton("OK##swapres") && np->np_clear_swap_result) np->np_clear_swap_result(user);
    } else if (swap == 2 && np->np_clear_swap_result) {
        np->np_clear_swap_result(user);
    }
    const double now = netplay_now();
    if (now < page.swap_decline_until) {
        // Rounds up, so 4.2 seconds left shows 5, and the last second shows 1 rather than 0.
        netplay_format(text, sizeof text, "Declining seat requests for another %d s.",
                       int(page.swap_decline_until - now) + 1);
        np_text(theme->text_muted, text);
    }
    // The hint mentions moving between tables only when a spectator table exists.
    if (view->is_host && (np->np_move_member || np->np_kick_member))
        np_text(theme->text_muted, count > 1 ? "Drag a row to move a player; drag between the tables to move somebody "
                                               "in or out of play."
                                             : "Drag a row to move a player to another seat.");
}
