/*
 * Starts a netplay match and gates the local launch. netplay_start_match sends rollback, an input
 * delay derived from the worst peer latency, a matching prediction and the local mods-ready flag,
 * and then asks the provider to start. netplay_launch_gate checks the agreed session, the selected
 * media and the mod commit, and only then copies the session into the settings and sets the play
 * action. netplay_local_seat reads the seat from the session and otherwise matches the player name
 * against the member list.
 */
#include "launcher/netplay/session/netplay_match.h"

#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/mods_status.h"
#include "launcher/core/play/launch_readiness.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netplay_state.h"
#include "mods/provider/mod_provider.h"

namespace {

// A session the game may run: active, with a seat it knows (8 seats and 4
// spectator places) or none.
bool session_usable(const netplay_session& s) { return s.active != 0 && s.local_seat < 12; }

}  // namespace

int netplay_auto_delay(int latency_ms, bool rollback) {
    // Latency is first clamped to 0..netplay_latency_cap_ms. With rollback, the delay comes from
    // fixed bands: for example, 100 ms falls in the under-120 band and gives 7.
    int l = latency_ms < 0 ? 0 : latency_ms > netplay_latency_cap_ms ? netplay_latency_cap_ms : latency_ms;
    if (rollback) return l < 50 ? 4 : l < 80 ? 5 : l < 120 ? 7 : l < 160 ? 8 : l < 200 ? 9 : 10;
    // Without rollback, q is the latency in 33 ms steps, rounded up. 100 ms gives (100+32)/33 = 4
    // and a delay of 7; 0 ms gives 4; the result never exceeds 20.
    const int q = (l + 32) / 33;
    if (q == 0) return 4;
    return q + 3 > 20 ? 20 : q + 3;
}

int netplay_auto_prediction(int delay) {
    // Prediction is the delay plus 4, kept within 6..16: a delay of 7 gives 11, 13 or more gives
    // 16, and below 2 gives 6.
    if (delay < 2) return 6;
    const int p = delay > 12 ? 16 : delay + 4;
    return p < 6 ? 6 : p;
}

void netplay_start_match(launcher_model* model, const netplay_provider* np) {
    if (!model || !np) return;
    netplay_page_state& page = model->netplay_page;
    void* user = np->user_data;
    if (np->np_set_rollback) np->np_set_rollback(user, page.rollback);
    // Only remote members count. With no member slots, highest stays 0, which gives the lowest
    // delay band.
    int highest = 0;
    if (np->np_member_count && np->np_member_get) {
        const int count = netplay_count(np->np_member_count(user), 64);
        for (int i = 0; i < count; ++i) {
            netplay_member_info m{};
            if (!np->np_member_get(user, i, &m) || m.you) continue;
            if (m.latency_ms > highest) highest = m.latency_ms;
        }
    }
    if (!page.manual_delay && np->np_set_input_delay) {
        page.input_delay = netplay_auto_delay(highest, page.rollback != 0);
        np->np_set_input_delay(user, page.input_delay);
    }
    if (page.rollback && !page.manual_prediction && np->np_set_input_prediction) {
        page.input_prediction = netplay_auto_prediction(page.input_delay);
        np->np_set_input_prediction(user, page.input_prediction);
    }
    if (np->np_set_mods_ready)
        np->np_set_mods_ready(user, !np->np_lobby_mods_missing || np->np_lobby_mods_missing(user) == 0 ? 1 : 0);
    if (!np->np_start_match || np->np_start_match(user, &model->settings) != 0) {
        netplay_set_status(model, "Could not start lobby (need at least two players, or server rejected start).");
        return;
    }
    page.status_text[0] = 0;
    // When the provider already reports the match starting, the gate runs right away; otherwise
    // only the status changes here.
    if (np->np_match_starting && np->np_match_starting(user)) netplay_launch_gate(model);
    else netplay_set_status(model, "Starting match…");
}

void netplay_launch_gate(launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    if (!np || !np->np_session_get) return;
    netplay_page_state& page = model->netplay_page;
    netplay_session session{};
    if (!np->np_session_get(np->user_data, &session) || !session.active) return;
    if (!session_usable(session)) {
        // The refusal is logged once per session id, so repeated gate calls with the same unusable
        // session print one line.
        if (!page.refused_session_logged || page.refused_session_id != session.session_id) {
            std::fprintf(stderr, "[launcher] netplay: session %u has seat %d, treated as inactive\n",
                         unsigned(session.session_id), int(session.local_seat));
            page.refused_session_logged = 1;
            page.refused_session_id = session.session_id;
        }
        return;
    }
    const char* noun = model->media_noun && model->media_noun[0] ? model->media_noun : "ROM";
    if (!launcher_can_play(model)) {
        std::fprintf(stderr, "netplay: launch refused: no verified %s selected\n", noun);
        netplay_format(page.status_text, sizeof page.status_text, "Cannot start: select your %s first.", noun);
        // The match is acknowledged even when it is refused for missing media, while a failed mod
        // commit returns without acknowledging.
        if (np->np_match_ack) np->np_match_ack(np->user_data);
        return;
    }
    const mod_provider* mods = model->mods;
    if (mods && mods->provider_netplay_commit && !mods->provider_netplay_commit(mods->user_data, model->file_path)) {
        mods_status_set_error(model);
        netplay_format(page.status_text, sizeof page.status_text, "Cannot start: %s",
                       model->mods_status[0] ? model->mods_status
                                             : "this lobby's mods could not be applied on this machine.");
        return;
    }
    model->settings.netplay_session = session;
    if (np->np_match_ack) np->np_match_ack(np->user_data);
    model->action = model_action_play;
}

int netplay_local_seat(const launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    if (!np || !np->user_data) return 0;
    void* user = np->user_data;
    if (np->np_session_get) {
        netplay_session session{};
        // session_usable accepts negative seats, so the >= 0 test is what keeps a negative seat
        // from being returned.
        if (np->np_session_get(user, &session) && session.active && session.local_seat >= 0 &&
            session_usable(session))
            return session.local_seat;
    }
    char name[64];
    netplay_copy(name, sizeof name, model->settings.player_name);
    if (!name[0] && np->np_default_player_name)
        netplay_copy(name, sizeof name, np->np_default_player_name(user));
    if (!name[0] || !np->np_member_count || !np->np_member_get) return 0;
    const int count = netplay_count(np->np_member_count(user), 64);
    for (int i = 0; i < count; ++i) {
        netplay_member_info m{};
        if (!np->np_member_get(user, i, &m)) continue;
        netplay_seal(&m);
        // As a fallback, the first member whose sealed name equals the player name (or the
        // provider's default name when none is set) gives its seat, or its list index when that
        // seat is negative. No match gives 0.
        if (std::strcmp(m.name, name) == 0) return m.seat >= 0 ? m.seat : i;
    }
    return 0;
}
