/*
 * Fills a netplay_provider table with capture-less lambdas that each find their fake through
 * user_data and read or change its public fields. A test sets up answers by setting fields and
 * checks effects by reading them back. Room state lives in a shared fake_netplay_room, so several
 * fakes holding the same pointer see each other's joins, leaves, chat and match start. Many slots
 * that change state or make a request append their name to calls, which count() tallies; most
 * getters do not. The table stores the fake's address, so the fake must stay where it was
 * constructed while the table is used.
 */
#include "tests/support/fake_netplay_provider.h"

#include <algorithm>
#include <cstring>

namespace {

// Every slot's user pointer is the fake set in fill, so this cast holds only while that object
// lives at the same address.
fake_netplay_provider& self(void* user) { return *static_cast<fake_netplay_provider*>(user); }

// Records the slot name before the slot acts, so a call is counted even when it then fails or
// returns a forced result.
fake_netplay_provider& log(void* user, const char* slot) {
    fake_netplay_provider& p = self(user);
    p.calls.push_back(slot);
    return p;
}

// Copies at most N - 1 characters and always ends with a terminator: "Alice" into a char[4]
// becomes "Ali".
template <size_t N>
void put(char (&dst)[N], const std::string& text) {
    std::strncpy(dst, text.c_str(), N - 1);
    dst[N - 1] = 0;
}

// Same truncation for a caller's buffer; a null buffer or a size of zero or less is left
// untouched.
void put(char* dst, int size, const std::string& text) {
    if (!dst || size <= 0) return;
    std::strncpy(dst, text.c_str(), size_t(size) - 1);
    dst[size - 1] = 0;
}

// Returns null when there is no room or when no row holds local_seat, for example after
// np_kick_member removed it.
netplay_member_info* my_member(fake_netplay_provider& p) {
    if (!p.room) return nullptr;
    for (netplay_member_info& m : p.room->members)
        if (m.seat == p.local_seat) return &m;
    return nullptr;
}

// Members as this launcher sees them: "you" marks its own row.
bool member_view(fake_netplay_provider& p, int index, netplay_member_info* out) {
    // An index outside the member list answers false and leaves the caller's record untouched.
    if (!p.room || index < 0 || index >= int(p.room->members.size())) return false;
    *out = p.room->members[size_t(index)];
    // "you" is worked out on each copy, so the same shared row reads as "you" only for the fake
    // whose local_seat it holds.
    out->you = out->seat == p.local_seat;
    return true;
}

void fill(fake_netplay_provider& p) {
    netplay_provider& t = p.table;
    // Ties every slot to this fake; self() depends on it.
    t.user_data = &p;
    t.np_lobby_server_url = [](void* u) { return log(u, "np_lobby_server_url").lobby_url.c_str(); };
    t.np_set_lobby_server_url = [](void* u, const char* url) { log(u, "np_set_lobby_server_url").lobby_url = url; };
    t.np_connect = [](void* u) {
        fake_netplay_provider& p = log(u, "np_connect");
        // With connect_succeeds false the fake stays connecting, and np_poll only logs, so nothing
        // here ever completes that connection.
        if (p.connect_succeeds) p.connected = true;
        else p.connecting = true;
    };
    t.np_is_connected = [](void* u) { return self(u).connected ? 1 : 0; };
    t.np_poll = [](void* u) { log(u, "np_poll"); };
    t.np_set_player_name = [](void* u, const char* name) { log(u, "np_set_player_name").player_name = name; };
    t.np_default_player_name = [](void* u) { return self(u).default_name.c_str(); };
    t.np_refresh_lobbies = [](void* u) { log(u, "np_refresh_lobbies"); };
    t.np_lobby_count = [](void* u) { return int(self(u).lobbies.size()); };
    t.np_lobby_get = [](void* u, int i, netplay_lobby_info* out) {
        fake_netplay_provider& p = self(u);
        if (i < 0 || i >= int(p.lobbies.size())) return 0;
        *out = p.lobbies[size_t(i)];
        return 1;
    };
    t.np_local_address = [](void* u, char* buf, int size) {
        fake_netplay_provider& p = self(u);
        put(buf, size, p.local_address);
        // The buffer gets the address, possibly empty, in both cases; only the answer tells
        // whether one is known.
        return p.local_address.empty() ? 0 : 1;
    };
    t.np_public_address = [](void* u, char* buf, int size) {
        fake_netplay_provider& p = log(u, "np_public_address");
        put(buf, size, p.public_address);
        return p.public_address.empty() ? 0 : 1;
    };
    t.np_create_lobby = [](void* u, const char* name, char* endpoint, const char*, launcher_settings*, int lan,
                           int max_players) {
        fake_netplay_provider& p = log(u, "np_create_lobby");
        // The endpoint is recorded before the forced result, so a test can check what a refused
        // create was given.
        p.last_create_endpoint = endpoint;
        if (p.create_result) return p.create_result;
        // host_room makes a new room with this fake as host in seat 0, replacing any room it was
        // in, and makes it joinable. The host is named after player_name, or "Host" when none is
        // set.
        auto room = p.host_room(p.player_name.empty() ? "Host" : p.player_name.c_str(), max_players);
        room->name = name;
        room->lan = lan != 0;
        room->endpoint = endpoint;
        // The id is "lan:" plus the endpoint whatever lan says, which is the second form
        // np_join_lobby accepts.
        room->lobby_id = std::string("lan:") + endpoint;
        return 0;
    };
    t.np_join_lobby = [](void* u, const char* id, const char* password, const char* local) {
        fake_netplay_provider& p = log(u, "np_join_lobby");
        // Endpoint and password are kept even when the join is then refused.
        p.last_join_endpoint = local;
        p.last_join_password = password;
        if (p.join_result) return p.join_result;
        // Answers -3 when there is no joinable room or the id matches neither its lobby_id nor
        // "lan:" plus its endpoint. A wrong password is checked only after that and gives -2.
        if (!p.joinable || (p.joinable->lobby_id != id && std::string("lan:") + p.joinable->endpoint != id)) return -3;
        if (p.joinable->password != password) return -2;
        p.room = p.joinable;
        // Takes the lowest free seat number: with members in seats 0 and 2 the guest gets seat 1;
        // with 0 and 1 it gets 2.
        int seat = 0;
        while (std::any_of(p.room->members.begin(), p.room->members.end(),
                           [&](const netplay_member_info& m) { return m.seat == seat; }))
            ++seat;
        p.local_seat = seat;
        // The guest joins as neither host nor ready, under player_name or "Guest".
        fake_netplay_provider::add_member(*p.room, seat, p.player_name.empty() ? "Guest" : p.player_name.c_str(),
                                          false, false);
        return 0;
    };
    t.np_leave_lobby = [](void* u) {
        fake_netplay_provider& p = log(u, "np_leave_lobby");
        // Removes this fake's row from the shared room, so other fakes in it no longer list it,
        // then drops this fake's hold on the room. local_seat keeps its old value.
        if (p.room) {
            auto& m = p.room->members;
            const int seat = p.local_seat;
            m.erase(std::remove_if(m.begin(), m.end(), [&](const netplay_member_info& x) { return x.seat == seat; }),
                    m.end());
        }
        p.room.reset();
    };
    t.np_in_lobby = [](void* u) { return self(u).room ? 1 : 0; };
    t.np_is_host = [](void* u) {
        netplay_member_info* m = my_member(self(u));
        return m && m->host ? 1 : 0;
    };
    t.np_member_count = [](void* u) {
        fake_netplay_provider& p = self(u);
        return p.room ? int(p.room->members.size()) : 0;
    };
    t.np_member_get = [](void* u, int i, netplay_member_info* out) { return member_view(self(u), i, out) ? 1 : 0; };
    t.np_move_member = [](void* u, int from, int to) {
        fake_netplay_provider& p = log(u, "np_move_member");
        if (!p.room) return -1;
        // Relabels every member at seat from as to; local_seat is left unchanged.
        for (netplay_member_info& m : p.room->members)
            if (m.seat == from) m.seat = to;
        return 0;
    };
    t.np_set_mods_ready = [](void* u, int ready) { log(u, "np_set_mods_ready").mods_ready = ready; };
    t.np_start_match = [](void* u, launcher_settings*) {
        fake_netplay_provider& p = log(u, "np_start_match");
        // A forced start_result wins; without a room the answer is -1 and nothing changes.
        if (p.start_result || !p.room) return p.start_result ? p.start_result : -1;
        // These fields are on the shared room, so every fake in it sees np_match_starting and gets
        // this session from np_session_get.
        p.room->starting = true;
        p.room->session.active = 1;
        p.room->session.local_seat = -1;
        p.room->session.session_id = 4242;
        // Byte i holds i * 7 cut to eight bits, so byte 40 holds 280 - 256 = 24, and repeated
        // starts write the same bytes.
        for (int i = 0; i < 132; ++i) p.room->session.provider_data_8[i] = uint8_t(i * 7);
        return 0;
    };
    t.np_match_starting = [](void* u) {
        fake_netplay_provider& p = self(u);
        return p.room && p.room->starting ? 1 : 0;
    };
    t.np_match_ack = [](void* u) { log(u, "np_match_ack").acks++; };
    t.np_session_get = [](void* u, netplay_session* s) {
        fake_netplay_provider& p = log(u, "np_session_get");
        // Inside a starting room the room's session is handed out with 1. Otherwise the fake's own
        // session is handed out (the constructor sets it active, seat 2, id 77) with
        // session_result.
        if (p.room && p.room->starting) {
            *s = p.room->session;
            return 1;
        }
        *s = p.session;
        return p.session_result;
    };
    t.np_lan_interface_get = [](void* u, int i, netplay_lan_address* out) {
        fake_netplay_provider& p = self(u);
        if (i < 0 || i >= int(p.interfaces.size())) return 0;
        *out = p.interfaces[size_t(i)];
        return 1;
    };
    t.np_kick_member = [](void* u, int seat) {
        fake_netplay_provider& p = log(u, "np_kick_member");
        if (!p.room) return;
        auto& m = p.room->members;
        m.erase(std::remove_if(m.begin(), m.end(), [&](const netplay_member_info& x) { return x.seat == seat; }),
                m.end());
    };
    t.np_error_code = [](void* u) { return self(u).error_code.c_str(); };
    t.np_clear_error = [](void* u) { log(u, "np_clear_error").error_code.clear(); };
    t.np_input_delay = [](void* u) {
        fake_netplay_provider& p = self(u);
        // Without a room this answers 6, rollback answers 1 and prediction answers 10, the same
        // values a new room starts with.
        return p.room ? p.room->input_delay : 6;
    };
    t.np_set_input_delay = [](void* u, int v) {
        fake_netplay_provider& p = log(u, "np_set_input_delay");
        // Without a room the value is dropped, though the call is still logged.
        if (p.room) p.room->input_delay = v;
    };
    t.np_room_seats = [](void* u) {
        fake_netplay_provider& p = self(u);
        return p.room ? p.room->seats : 0;
    };
    t.np_rollback = [](void* u) {
        fake_netplay_provider& p = self(u);
        return p.room ? p.room->rollback : 1;
    };
    t.np_set_rollback = [](void* u, int on) {
        fake_netplay_provider& p = log(u, "np_set_rollback");
        if (p.room) p.room->rollback = on;
    };
    t.np_input_prediction = [](void* u) {
        fake_netplay_provider& p = self(u);
        return p.room ? p.room->input_prediction : 10;
    };
    t.np_set_input_prediction = [](void* u, int v) {
        fake_netplay_provider& p = log(u, "np_set_input_prediction");
        if (p.room) p.room->input_prediction = v;
    };
    t.np_is_connecting = [](void* u) { return self(u).connecting ? 1 : 0; };
    t.np_link_lobby_supported = [](void* u) { return self(u).link_supported; };
    t.np_lobby_type = [](void* u) { return self(u).lobby_type; };
    t.np_set_lobby_type = [](void* u, int type) { log(u, "np_set_lobby_type").lobby_type = type; };
    t.np_lobby_mod_count = [](void* u) {
        fake_netplay_provider& p = self(u);
        return p.room ? int(p.room->mods.size()) : 0;
    };
    t.np_lobby_mod_get = [](void* u, int i, netplay_lobby_mod* out) {
        fake_netplay_provider& p = self(u);
        if (!p.room || i < 0 || i >= int(p.room->mods.size())) return 0;
        *out = p.room->mods[size_t(i)];
        return 1;
    };
    t.np_lobby_mods_missing = [](void* u) { return self(u).mods_missing; };
    t.np_mod_download = [](void* u, int) { return log(u, "np_mod_download").download_result; };
    t.np_request_seat = [](void* u, int seat) {
        fake_netplay_provider& p = log(u, "np_request_seat");
        netplay_member_info* m = my_member(p);
        if (!m) return -1;
        m->seat = seat;
        p.local_seat = seat;
        return 0;
    };
    t.np_request_swap = [](void* u, int) { return log(u, "np_request_swap"), 0; };
    t.np_spectators_allowed = [](void* u) { return self(u).spectators_allowed; };
    t.np_set_spectators_allowed = [](void* u, int on) { log(u, "np_set_spectators_allowed").spectators_allowed = on; };
    t.np_lobby_chat_send = [](void* u, const char* text) {
        fake_netplay_provider& p = log(u, "np_lobby_chat_send");
        if (!p.room) return -1;
        netplay_chat_message line{};
        put(line.name, p.player_name);
        put(line.text, text);
        // Serials start at 1 and rise with each line in the shared room.
        line.serial = int(p.room->chat.size()) + 1;
        p.room->chat.push_back(line);
        return 0;
    };
    t.np_lobby_chat_count = [](void* u) {
        fake_netplay_provider& p = self(u);
        return p.room ? int(p.room->chat.size()) : 0;
    };
    t.np_lobby_chat_get = [](void* u, int i, netplay_chat_message* out) {
        fake_netplay_provider& p = self(u);
        if (!p.room || i < 0 || i >= int(p.room->chat.size())) return 0;
        *out = p.room->chat[size_t(i)];
        // mine is decided on read by comparing names, so any line sent under this fake's current
        // player_name, even by another fake, reads as mine.
        out->mine = std::strcmp(out->name, p.player_name.c_str()) == 0;
        return 1;
    };
    t.np_host_may_spectate = [](void*) { return 0; };
    t.np_lobby_mods_changed = [](void* u) { log(u, "np_lobby_mods_changed"); };
    t.np_online_player_count = [](void* u) { return int(self(u).online.size()); };
    t.np_online_player_get = [](void* u, int i, netplay_online_player* out) {
        fake_netplay_provider& p = self(u);
        if (i < 0 || i >= int(p.online.size())) return 0;
        *out = p.online[size_t(i)];
        return 1;
    };
    t.np_server_chat_send = [](void* u, const char* text) {
        fake_netplay_provider& p = log(u, "np_server_chat_send");
        // A nonzero server_chat_result refuses the line without storing it.
        if (p.server_chat_result) return p.server_chat_result;
        netplay_chat_message line{};
        put(line.name, p.player_name);
        put(line.text, text);
        // Unlike lobby chat, server lines are marked mine when they are sent.
        line.mine = 1;
        line.serial = int(p.server_chat.size()) + 1;
        p.server_chat.push_back(line);
        return 0;
    };
    t.np_server_chat_count = [](void* u) { return int(self(u).server_chat.size()); };
    t.np_server_chat_get = [](void* u, int i, netplay_chat_message* out) {
        fake_netplay_provider& p = self(u);
        if (i < 0 || i >= int(p.server_chat.size())) return 0;
        *out = p.server_chat[size_t(i)];
        return 1;
    };
    t.np_name_rejected = [](void* u, const char* name) {
        fake_netplay_provider& p = self(u);
        // Exact, case-sensitive match against rejected_names.
        return std::find(p.rejected_names.begin(), p.rejected_names.end(), name) != p.rejected_names.end() ? 1 : 0;
    };
    t.np_signin_available = [](void* u) { return self(u).signin_available; };
    t.np_signin_start = [](void* u) {
        fake_netplay_provider& p = log(u, "np_signin_start");
        // Sign-in moves to state 1 only when the start succeeds; a nonzero result is returned with
        // the state unchanged.
        if (p.signin_start_result == 0) p.signin_state = 1;
        return p.signin_start_result;
    };
    t.np_signin_state = [](void* u) { return self(u).signin_state; };
    t.np_account_name = [](void* u) { return self(u).account_name.c_str(); };
    t.np_account_handle = [](void* u) { return self(u).account_handle.c_str(); };
    t.np_signin_error = [](void* u) { return self(u).signin_error.c_str(); };
    t.np_signout = [](void* u) { log(u, "np_signout").signin_state = 0; };
    t.np_set_account_name = [](void* u, const char* name) {
        fake_netplay_provider& p = log(u, "np_set_account_name");
        // A rejected name answers 1 and keeps the old account_name.
        if (std::find(p.rejected_names.begin(), p.rejected_names.end(), name) != p.rejected_names.end()) return 1;
        p.account_name = name;
        return 0;
    };
    t.np_report_message = [](void* u, const char* id, int, const char* reason, const char* note) {
        fake_netplay_provider& p = log(u, "np_report_message");
        // The parts are joined with '|': id "m1", reason "spam" and note "" give "m1|spam|".
        p.reported = std::string(id) + "|" + reason + "|" + note;
        return p.report_result;
    };
    t.np_set_block_list = [](void* u, const char* ids) { log(u, "np_set_block_list").block_list = ids; };
    // Not logged, unlike the setters around it.
    t.np_set_browse_mode = [](void* u, int mode) { self(u).browse_mode = mode; };
    t.np_automatch_available = [](void* u) { return self(u).automatch_available; };
    t.np_queue_count = [](void* u) { return int(self(u).queues.size()); };
    t.np_queue_get = [](void* u, int i, netplay_queue_info* out) {
        fake_netplay_provider& p = self(u);
        if (i < 0 || i >= int(p.queues.size())) return 0;
        *out = p.queues[size_t(i)];
        return 1;
    };
    t.np_queue_join = [](void* u, const char* id) {
        fake_netplay_provider& p = log(u, "np_queue_join");
        // The queue id is stored even when joining fails; automatch_state becomes 1 only on
        // success.
        p.joined_queue = id;
        if (p.queue_join_result == 0) p.automatch_state = 1;
        return p.queue_join_result;
    };
    t.np_queue_leave = [](void* u) { log(u, "np_queue_leave").automatch_state = 0; };
    t.np_automatch_state = [](void* u) { return self(u).automatch_state; };
    t.np_queue_seconds = [](void*) { return 75; };
    t.np_queue_waiting = [](void*) { return 3; };
    t.np_match_offer_get = [](void* u, netplay_match_offer* out) {
        fake_netplay_provider& p = self(u);
        if (!p.has_offer) return 0;
        *out = p.offer;
        return 1;
    };
    t.np_match_offer_answer = [](void* u, int accept) {
        // The answer is part of the logged name, so tests count "np_match_offer_answer(1)" and
        // "np_match_offer_answer(0)" separately.
        log(u, accept ? "np_match_offer_answer(1)" : "np_match_offer_answer(0)");
    };
    t.np_automatch_error = [](void* u) { return self(u).automatch_error.c_str(); };
    t.np_max_players = [](void* u, int lan) {
        fake_netplay_provider& p = self(u);
        return lan ? p.max_players_lan : p.max_players_online;
    };
    // Logs the call and always answers -1.
    t.np_set_max_players = [](void* u, int) { return log(u, "np_set_max_players"), -1; };
    t.np_accept_launch_record = [](void* u, const char* record, char* error, int error_size) {
        fake_netplay_provider& p = self(u);
        // A null record is stored as empty text; this slot is not logged.
        p.record = record ? record : "";
        // The refusal text is written only when the call refuses and refusal is not empty, so a
        // refusal with no text leaves error as it was.
        if (p.accept_result && !p.refusal.empty()) put(error, error_size, p.refusal);
        return p.accept_result;
    };
    t.np_browser_flag_a = [](void* u, int) { log(u, "np_browser_flag_a"); };
    t.np_set_game_ready = [](void* u, int verified) {
        fake_netplay_provider& p = self(u);
        // Marks this fake's own row ready or not; without a room or an own row nothing happens.
        if (netplay_member_info* m = my_member(p)) m->ready = verified ? 1u : 0u;
    };
    t.np_relay_ready = [](void* u) { return self(u).relay_ready; };
    t.np_browser_flag_b = [](void* u, int) { log(u, "np_browser_flag_b"); };
}

}  // namespace

// fill runs first so the table already points at this object; the session set below is what
// np_session_get hands out outside a started room.
fake_netplay_provider::fake_netplay_provider() {
    fill(*this);
    session.active = 1;
    session.local_seat = 2;
    session.session_id = 77;
}

// Compares by text, so the name passed need not be the same pointer that was logged.
int fake_netplay_provider::count(const char* slot) const { return int(std::count(calls.begin(), calls.end(), slot)); }

// Replaces room with a fresh one where this fake is seat 0, host and ready, and makes it joinable.
// np_join_lobby on this fake, or on another fake given the same pointer, then lands in it.
std::shared_ptr<fake_netplay_room> fake_netplay_provider::host_room(const char* name, int seats) {
    room = std::make_shared<fake_netplay_room>();
    room->seats = seats;
    local_seat = 0;
    add_member(*room, 0, name, true, true);
    joinable = room;
    return room;
}

// Static so a test can fill any room. The returned reference points into room.members, so adding
// or removing a member of that room may invalidate it.
netplay_member_info& fake_netplay_provider::add_member(fake_netplay_room& room, int seat, const char* name, bool host,
                                                       bool ready, const char* account) {
    netplay_member_info m{};
    m.seat = seat;
    put(m.name, name);
    put(m.account, account);
    m.host = host;
    m.ready = ready;
    m.latency_ms = -1;
    room.members.push_back(m);
    return room.members.back();
}

// Zeroes the record, then fills id and name with truncation and sets the counts; latency is set to
// -1, as add_member does.
netplay_lobby_info fake_lobby(const char* id, const char* name, int players, int max_players) {
    netplay_lobby_info l{};
    put(l.lobby_id, id);
    put(l.name, name);
    l.players = players;
    l.max_players = max_players;
    l.latency_ms = -1;
    return l;
}
