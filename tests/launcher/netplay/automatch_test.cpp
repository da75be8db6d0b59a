/*
 * Tests the automatch action and the automatch and match found modals through
 * netplay_page_fixture. Its fake provider f.np holds the queues and the scripted results and
 * counts the calls it receives. netplay_automatch_action is called directly with false to join or
 * open the picker, and with true to leave. The modals are checked by drawing frames in the lobby
 * browser view with a player name set, which each test does before drawing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/netplay/modals/automatch.h"
#include "tests/launcher/netplay/netplay_page_fixture.h"

namespace {

// The info starts zeroed, and strcpy copies without a bound, so ids and labels must fit their
// arrays; the literals used here are short.
netplay_queue_info queue(const char* id, const char* label) {
    netplay_queue_info q{};
    std::strcpy(q.queue_id, id);
    std::strcpy(q.label, label);
    return q;
}

}  // namespace

TEST(Automatch, OneQueueJoinsDirectlySeveralOpenThePicker) {
    netplay_page_fixture f;
    f.np.queues = {queue("ranked", "Ranked")};
    // With a single queue, the action neither records a joined queue nor opens the picker.
    netplay_automatch_action(&f.np.table, false, f.model.get());
    EXPECT_EQ(f.np.joined_queue, "");
    EXPECT_EQ(f.model->netplay_page.automatch_open, 0);

    // Passing true makes exactly one np_queue_leave call.
    netplay_automatch_action(&f.np.table, true, f.model.get());
    EXPECT_EQ(f.np.count("np_queue_leave"), 1);

    // A second queue makes the action open the picker instead; its empty label checks the fallback
    // to the id.
    f.np.queues.push_back(queue("casual", ""));
    netplay_automatch_action(&f.np.table, false, f.model.get());
    EXPECT_EQ(f.model->netplay_page.automatch_open, 1);
    std::strcpy(f.model->settings.player_name, "Ann");
    f.model->view = launcher_view_lobby_browser;
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("Ranked"));
    EXPECT_TRUE(f.ui.shows("casual")) << "an empty label shows the id";
    // Pressing the Ranked row joins "ranked" and closes the picker.
    ASSERT_TRUE(f.ui.press_in({0, "Ranked"}, "Automatch"));
    f.frames(1);
    EXPECT_EQ(f.np.joined_queue, "ranked");
    EXPECT_EQ(f.model->netplay_page.automatch_open, 0);
}

TEST(Automatch, FailuresAndEmptyQueues) {
    netplay_page_fixture f;
    // A failed join shows a generic status, and automatch_error replaces it once the provider
    // supplies one.
    f.np.queue_join_result = -1;
    netplay_automatch_action(&f.np.table, false, f.model.get());
    EXPECT_STREQ(f.model->netplay_page.status_text, "Could not join the automatch queue.");
    f.np.automatch_error = "Server busy";
    netplay_automatch_action(&f.np.table, false, f.model.get());
    EXPECT_STREQ(f.model->netplay_page.status_text, "Server busy");

    std::strcpy(f.model->settings.player_name, "Ann");
    f.model->view = launcher_view_lobby_browser;
    f.model->netplay_page.automatch_open = 1;
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("This server has no automatch queues."));
    // Only a count of zero shows the empty message; a negative count of -3 does not.
    f.np.table.np_queue_count = [](void*) { return -3; };
    f.frames(2);
    EXPECT_FALSE(f.ui.shows("This server has no automatch queues."));
}

// A latency of -1 is shown as unknown, and auto_decline_s of 9 is shown as "9s". match_found_shown
// goes to 1 while the offer is open and back to 0 when the state returns to 0, so the next offer
// can open the modal again.
TEST(Automatch, MatchFoundOpensOncePerOfferAndCountsDown) {
    netplay_page_fixture f;
    std::strcpy(f.model->settings.player_name, "Ann");
    f.model->view = launcher_view_lobby_browser;
    f.np.automatch_available = 1;
    f.np.automatch_state = 2;
    f.np.has_offer = true;
    std::strcpy(f.np.offer.name, "Bob");
    f.np.offer.latency_ms = -1;
    f.np.offer.auto_decline_s = 9;
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("Match found"));
    EXPECT_TRUE(f.ui.shows("Auto-declines in 9s"));
    EXPECT_TRUE(f.ui.shows("Estimated latency: unknown"));
    EXPECT_EQ(f.model->netplay_page.match_found_shown, 1);
    // Accept answers the offer with 1; state 3 then shows that the other player's answer is
    // awaited.
    ASSERT_TRUE(f.click("Accept", "Match found"));
    EXPECT_EQ(f.np.count("np_match_offer_answer(1)"), 1);
    f.np.automatch_state = 3;
    f.frames(1);
    EXPECT_TRUE(f.ui.shows("Waiting for Bob to accept..."));
    f.np.automatch_state = 0;
    f.frames(2);
    EXPECT_FALSE(f.ui.shows("Match found"));
    EXPECT_EQ(f.model->netplay_page.match_found_shown, 0);
}
