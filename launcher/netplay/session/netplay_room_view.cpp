/*
 * Builds the per-frame picture of a lobby room from the provider and handles seat drags.
 * netplay_room_snapshot resets the view, settles the seat count and places members into player or
 * spectator slots by seat number. It then tallies seated guests, guests waiting, guests needing
 * files and the local player's own missing files. netplay_seat_tables exposes a view as one or two
 * tables, and netplay_seat_drop maps a dropped row back to a seat and picks the provider request
 * for it.
 */
#include "launcher/netplay/session/netplay_room_view.h"

#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/play/launch_readiness.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/lobby_mods.h"
#include "launcher/netplay/session/netplay_state.h"

namespace {

bool answers(const netplay_provider* np, int (*slot)(void*)) { return slot && slot(np->user_data) != 0; }

// Adds item after a ", " separator and writes the result back through netplay_copy, bounded by
// size.
void append(char* out, size_t size, const std::string& item) {
    std::string text = out;
    text += (text.empty() ? "" : ", ") + item;
    netplay_copy(out, size, text.c_str());
}

}  // namespace

void netplay_room_snapshot(launcher_model* model, const netplay_provider* np, netplay_room_view* view) {
    *view = netplay_room_view{};
    if (!model || !np) return;
    void* user = np->user_data;
    netplay_page_state& page = model->netplay_page;
    view->is_host = answers(np, np->np_is_host);
    const int members = np->np_member_count ? netplay_count(np->np_member_count(user), 64) : 0;

    // A provider count above 1 is used and stored in the page state. Otherwise the stored count is
    // used, or, when that is unset, the launcher's seat count for this room kind. The final value
    // is clamped to 2..8, so 12 shows as 8.
    int seats = np->np_room_seats ? np->np_room_seats(user) : 0;
    if (seats > 1) {
        page.room_seats = seats;
    } else {
        seats = page.room_seats;
        if (seats < 1) seats = launcher_netplay_seats(model, page.in_lan_room != 0);
    }
    view->seat_count = seats < 2 ? 2 : seats > 8 ? 8 : seats;

    if (answers(np, np->np_has_spectator_table)) {
        const int places = np->np_spectator_count ? netplay_count(np->np_spectator_count(user), 4) : 0;
        const int first = np->np_spectator_first_seat ? np->np_spectator_first_seat(user, 0) : 0;
        if (first >= 1) {
            view->spectator_places = places;
            view->first_spectator_seat = first;
        }
    }
    for (int i = 0; np->np_member_get && i < members; ++i) {
        netplay_member_info m{};
        if (!np->np_member_get(user, i, &m)) continue;
        netplay_seal(&m);
        // Cleaned through a copy: the cleaner reads and writes separate buffers.
        char name[sizeof m.name];
        netplay_clean_remote(name, sizeof name, m.name);
        std::memcpy(m.name, name, sizeof name);
        if (m.spectator) {
            // Subtracting in 64 bits: a hostile seat cannot overflow.
            const int64_t place = int64_t(m.seat) - view->first_spectator_seat;
            // A spectator whose seat lies outside first..first+places-1 is dropped: with first
            // seat 8 and 4 places, seat 12 is ignored.
            if (place >= 0 && place < view->spectator_places) {
                view->spectators[place] = m;
                view->spectator_taken[place] = m.name[0] != 0;
            }
        } else if (m.seat >= 0 && m.seat < 8) {
            view->seats[m.seat] = m;
            view->seat_taken[m.seat] = m.name[0] != 0;
        }
    }
    for (int s = 0; s < view->seat_count; ++s) {
        if (!view->seat_taken[s]) continue;
        ++view->seated_count;
        const netplay_member_info& m = view->seats[s];
        if (m.host) continue;
        // A member needs files when mods are known, it is not the local player, and no whole mod
        // is missing but some files are.
        if (m.mods_known && !m.you && m.missing_mods <= 0 && m.missing_files > 0) {
            ++view->needs_files_count;
            append(view->needs_files_text, sizeof view->needs_files_text,
                   std::string(m.name) + " (" + lobby_mod_files_text(model, m.files_needed) + ")");
        }
        // Waiting covers guests who are not ready and guests missing whole mods, including the
        // local guest; the host was skipped above.
        if (!m.ready || (m.mods_known && m.missing_mods > 0)) {
            ++view->waiting_count;
            append(view->waiting_names, sizeof view->waiting_names, m.name);
        }
    }
    const std::vector<lobby_mod_requirement> own = lobby_mod_requirements(model, np);
    view->mod_files_count = int32_t(own.size());
    for (const lobby_mod_requirement& r : own) append(view->mod_files_text, sizeof view->mod_files_text, r.resource.label);
    view->need_rom = !launcher_can_play(model);
    // psx_link needs at least 4 seats and either a lobby type of 1 or a provider that reports link
    // lobbies as supported.
    view->psx_link = view->seat_count >= 4 &&
                     ((np->np_lobby_type && np->np_lobby_type(user) == 1) || answers(np, np->np_link_lobby_supported));
}

int netplay_seat_tables(netplay_room_view* view, netplay_seat_table* tables) {
    // The array must hold two entries. Both tables point into view, so they are only valid while
    // the view is. Player rows start at seat 0.
    tables[0] = {view->seats, view->seat_taken, view->seat_count, 0, false, "P"};
    if (view->spectator_places <= 0) return 1;
    tables[1] = {view->spectators, view->spectator_taken, view->spectator_places, view->first_spectator_seat, true,
                 "S"};
    return 2;
}

void netplay_seat_drop(launcher_model* model, const netplay_provider* np, const netplay_seat_table* tables,
                       int table_count, int target, int row, int from, bool is_host) {
    const netplay_seat_table& to = tables[target];
    // Seats are computed in 64 bits: spectator row 1 with first seat 8 is seat 9. Dropping a
    // member on its own seat does nothing.
    const int64_t to_seat = int64_t(to.first_seat) + row;
    if (from == to_seat) return;
    int source = -1, source_row = -1;
    for (int t = 0; t < table_count && source < 0; ++t) {
        const int64_t offset = int64_t(from) - tables[t].first_seat;
        if (offset >= 0 && offset < tables[t].rows) source = t, source_row = int(offset);
    }
    if (source < 0) return;
    const netplay_member_info& r = tables[source].members[source_row];
    const bool crossing = tables[source].spectator || to.spectator;
    const bool mine = r.you != 0;
    void* user = np->user_data;
    char* status = model->netplay_page.status_text;
    const size_t size = sizeof model->netplay_page.status_text;
    const bool may_spectate = np->np_host_may_spectate && np->np_host_may_spectate(user);
    const int seat = int(to_seat);

    // The host moves others directly. It moves itself this way only across tables and only when
    // the room allows a spectating host; any other move of its own goes through the path below.
    if (is_host && np->np_move_member && (!mine || (crossing && may_spectate))) {
        if (np->np_move_member(user, from, seat) != 0)
            netplay_format(status, size, "Could not move %s to %s%d.", r.name, to.prefix, row + 1);
        return;
    }
    if (!mine) return;  // a guest moving someone else, or nobody may move others

    const bool target_taken = to.taken[row] != 0;
    const netplay_member_info& occupant = to.members[row];
    bool spectator_check = false;
    // The spectating-host check applies when the host drops itself into the spectators, or when a
    // spectating guest drops onto the host's seat, because that swap would put the host in the
    // spectator table.
    if (crossing && is_host && to.spectator) spectator_check = true;
    if (crossing && !is_host && target_taken && occupant.host && tables[source].spectator) spectator_check = true;
    if (spectator_check && !may_spectate) {
        netplay_format(status, size, "%s", "This room cannot run the match with the host in the spectator table.");
        return;
    }
    // An empty target asks for the seat. A taken one asks the occupant to swap, or reports the
    // seat as taken when the provider cannot swap.
    if (!target_taken) {
        if (!np->np_request_seat || np->np_request_seat(user, seat) != 0)
            netplay_format(status, size, "Could not move to %s%d (seat refused by the host).", to.prefix, row + 1);
        return;
    }
    if (!np->np_request_swap) {
        netplay_format(status, size, "%s%d is taken.", to.prefix, row + 1);
    } else if (np->np_request_swap(user, seat) != 0) {
        netplay_format(status, size, "Could not ask %s to swap seats.", occupant.name);
    }
}
