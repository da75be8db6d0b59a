/*
 * Tests the match-start path. netplay_auto_delay maps peer latency to an input delay, with one
 * scale for rollback and one without, and netplay_auto_prediction derives a prediction window from
 * that delay. netplay_start_match pushes these options to the room, asks for the mods to be
 * readied and starts the match. When the provider agrees at once, netplay_launch_gate copies the
 * provider's session into settings and sets the play action. netplay_local_seat finds this
 * player's seat either from the session or from the room's member list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/netplay/session/netplay_match.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_mod_provider.h"
#include "tests/support/fake_netplay_provider.h"

namespace {

// Netplay is on with rollback, delay 6 and prediction 10. A file is already selected, because the
// launch gate refuses to play without one.
struct match_fixture {
    std::unique_ptr<launcher_model> model = make_test_model();
    fake_netplay_provider np;
    match_fixture() {
        model->netplay = &np.table;
        model->netplay_on = 1;
        model->netplay_page.rollback = 1;
        model->netplay_page.input_delay = 6;
        model->netplay_page.input_prediction = 10;
        model->file_selected = 1;
        std::strcpy(model->file_path, "/games/g.sfc");
        std::strcpy(model->file_size_text, "1 MB");
    }
};

}  // namespace

// With rollback the delay rises in steps: 4 below 50 ms, 5 from 50 to 79, 7 at 80, 8 at 120, 9
// from 160 to 199, and 10 from 200 up. Without rollback it is 4 up to 33 ms, 5 at 34, and capped
// at 20 even for INT_MAX. Negative latency gives the minimum.
TEST(NetplayMatch, AutomaticDelayAndPrediction) {
    const struct {
        int latency;
        bool rollback;
        int delay;
    } rows[] = {
        {0, true, 4},     {49, true, 4},   {50, true, 5},  {79, true, 5},  {80, true, 7},   {120, true, 8},
        {160, true, 9},   {199, true, 9},  {200, true, 10}, {5000, true, 10}, {0, false, 4}, {33, false, 4},
        {34, false, 5},   {560, false, 20}, {2147483647, false, 20}, {-5, false, 4},
    };
    for (const auto& r : rows) EXPECT_EQ(netplay_auto_delay(r.latency, r.rollback), r.delay) << r.latency;
    // These rows fit the delay plus four, kept between 6 and 16. For example 5 gives 9, 1 gives 6
    // (raised to the floor), and 14 gives 16 (cut to the cap).
    EXPECT_EQ(netplay_auto_prediction(14), 16);
    EXPECT_EQ(netplay_auto_prediction(2), 6);
    EXPECT_EQ(netplay_auto_prediction(1), 6);
    EXPECT_EQ(netplay_auto_prediction(12), 16);
    EXPECT_EQ(netplay_auto_prediction(5), 9);
}

// Only peers with a known latency count. The host's own 900 ms and the -1 of the far member are
// skipped, so 130 ms with rollback gives delay 8 (the 120 band) and prediction 8+4=12.
TEST(NetplayMatch, StartPushesOptionsFromPeersButNotMyOwnLatency) {
    match_fixture f;
    auto room = f.np.host_room("Host", 4);
    room->members[0].latency_ms = 900;  // mine: never counted
    fake_netplay_provider::add_member(*room, 1, "Guest", false, true).latency_ms = 130;
    fake_netplay_provider::add_member(*room, 2, "Far", false, true).latency_ms = -1;
    netplay_start_match(f.model.get(), &f.np.table);
    EXPECT_EQ(room->input_delay, 8);
    EXPECT_EQ(room->input_prediction, 12);
    EXPECT_EQ(f.np.mods_ready, 1);
    EXPECT_TRUE(room->starting);
    // The start was agreed at once: the gate ran and the launcher plays.
    EXPECT_EQ(f.model->action, model_action_play);
    // 4242 is the session id the fake provider hands out, so this shows the gate copied the
    // provider's session.
    EXPECT_EQ(f.model->settings.netplay_session.session_id, 4242u);
}

// With manual_delay set, no delay is sent to the provider, yet the prediction still follows the
// manual 12 (12+4=16). A refused start, from a negative result or from a missing np_start_match
// slot, gives the same status text.
TEST(NetplayMatch, ManualDelayKeepsItsValueAndRefusedStartsAreReported) {
    match_fixture f;
    auto room = f.np.host_room("Host", 2);
    f.model->netplay_page.manual_delay = 1;
    f.model->netplay_page.input_delay = 12;
    f.np.start_result = -1;
    // With two mods missing, the fake reports the mods as not ready.
    f.np.mods_missing = 2;
    netplay_start_match(f.model.get(), &f.np.table);
    EXPECT_EQ(f.np.count("np_set_input_delay"), 0);
    EXPECT_EQ(room->input_prediction, 16);
    EXPECT_EQ(f.np.mods_ready, 0);
    EXPECT_STREQ(f.model->netplay_page.status_text,
                 "Could not start lobby (need at least two players, or server rejected start).");
    f.np.table.np_start_match = nullptr;
    f.model->netplay_page.status_text[0] = 0;
    netplay_start_match(f.model.get(), &f.np.table);
    EXPECT_STREQ(f.model->netplay_page.status_text,
                 "Could not start lobby (need at least two players, or server rejected start).");
}

// The gate plays only with an active session whose local_seat is -1 or from 0 to 11. Seats 12 and
// INT_MAX, or an inactive session, leave settings inactive and send no acknowledgement. When it
// plays, it acknowledges once and the settings session is a byte-for-byte copy.
TEST(NetplayMatch, LaunchGateCopiesOnlyAUsableActiveSession) {
    const struct {
        int active, seat;
        bool plays;
    } rows[] = {{1, 0, true}, {1, 11, true}, {1, -1, true}, {1, 12, false}, {1, 2147483647, false}, {0, 0, false}};
    for (const auto& r : rows) {
        match_fixture f;
        f.np.session.active = r.active;
        f.np.session.local_seat = r.seat;
        netplay_launch_gate(f.model.get());
        EXPECT_EQ(f.model->action == model_action_play, r.plays) << r.seat;
        EXPECT_EQ(f.np.acks, r.plays ? 1 : 0);
        if (r.plays)
            EXPECT_EQ(std::memcmp(&f.model->settings.netplay_session, &f.np.session, sizeof f.np.session), 0);
        else
            EXPECT_EQ(f.model->settings.netplay_session.active, 0);
    }
}

// Without a selected file the gate still acknowledges the start but refuses to play, and names the
// model's media noun in the message.
TEST(NetplayMatch, LaunchGateWithoutAVerifiedCopyAcknowledgesAndSays) {
    match_fixture f;
    f.model->file_selected = 0;
    f.model->media_noun = "disc";
    netplay_launch_gate(f.model.get());
    EXPECT_STREQ(f.model->netplay_page.status_text, "Cannot start: select your disc first.");
    EXPECT_EQ(f.np.acks, 1);
    EXPECT_EQ(f.model->action, model_action_none);
}

// When the mod provider cannot commit the netplay mods, its error text follows "Cannot start: ".
// Nothing is acknowledged, so the start can be tried again; the commit was given the selected
// file's path.
TEST(NetplayMatch, LaunchGateWaitsWhenTheModsCannotBeApplied) {
    match_fixture f;
    fake_mod_provider mods;
    mods.netplay_commit_result = 0;
    mods.error = "missing package x";
    f.model->mods = &mods.table;
    netplay_launch_gate(f.model.get());
    EXPECT_STREQ(f.model->netplay_page.status_text, "Cannot start: missing package x");
    EXPECT_EQ(f.np.acks, 0);
    EXPECT_EQ(f.model->action, model_action_none);
    EXPECT_EQ(mods.last_path, "/games/g.sfc");
}

// The active session's seat comes first. Without one, the room member whose name matches the
// player name decides. No match, or a provider without user_data, gives seat 0.
TEST(NetplayMatch, LocalSeat) {
    match_fixture f;
    EXPECT_EQ(netplay_local_seat(f.model.get()), 2);  // from the session
    f.np.session.active = 0;
    auto room = f.np.host_room("Host", 4);
    room->starting = false;
    fake_netplay_provider::add_member(*room, 3, "Guest", false, true);
    EXPECT_EQ(netplay_local_seat(f.model.get()), 3);  // the default name "Guest"
    std::strcpy(f.model->settings.player_name, "Host");
    EXPECT_EQ(netplay_local_seat(f.model.get()), 0);
    std::strcpy(f.model->settings.player_name, "Nobody");
    EXPECT_EQ(netplay_local_seat(f.model.get()), 0);
    f.np.table.user_data = nullptr;
    EXPECT_EQ(netplay_local_seat(f.model.get()), 0);
}
