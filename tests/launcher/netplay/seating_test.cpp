#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/netplay/session/netplay_room_view.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_netplay_provider.h"

namespace {

// A room of 4 seats and 2 spectator places (seats 8 and 9): host in P1,
// guest in P2, a spectator in S1; P3 and S2 free.
struct seat_fixture {
    std::unique_ptr<launcher_model> model = make_test_model();
    fake_netplay_provider np;
    std::shared_ptr<fake_netplay_room> room;
    netplay_room_view view;
    netplay_seat_table tables[2];
    int count = 0;
    seat_fixture(bool as_host, int may_spectate) {
        model->netplay = &np.table;
        model->netplay_on = 1;
        room = np.host_room("Host", 4);
        fake_netplay_provider::add_member(*room, 1, "Guest", false, true);
        fake_netplay_provider::add_member(*room, 8, "Watcher", false, true).spectator = 1;
        if (!as_host) np.local_seat = 1;
        np.table.np_has_spectator_table = [](void*) { return 1; };
        np.table.np_spectator_count = [](void*) { return 2; };
        np.table.np_spectator_first_seat = [](void*, int) { return 8; };
        np.table.np_host_may_spectate = may_spectate ? [](void*) { return 1; } : [](void*) { return 0; };
        netplay_room_snapshot(model.get(), &np.table, &view);
        count = netplay_seat_tables(&view, tables);
    }
    std::string drop(int from, int table, int row) {
        np.calls.clear();
        model->netplay_page.status_text[0] = 0;
        netplay_seat_drop(model.get(), &np.table, tables, count, table, row, from, view.is_host != 0);
        std::string out = np.calls.empty() ? "" : np.calls.back();
        return out + "|" + model->netplay_page.status_text;
    }
};

}  // namespace

TEST(Seating, SnapshotPlacesPlayersAndSpectators) {
    seat_fixture f(true, 0);
    EXPECT_EQ(f.view.seat_count, 4);
    EXPECT_EQ(f.view.spectator_places, 2);
    EXPECT_EQ(f.view.seated_count, 2);
    EXPECT_TRUE(f.view.spectator_taken[0]);
    EXPECT_EQ(f.count, 2);
}

TEST(Seating, DropMatrix) {
    const struct {
        bool host;
        int may_spectate;
        int from, table, row;
        const char* result;
    } rows[] = {
        {true, 0, 1, 0, 2, "np_move_member|"},     // host moves a guest to a free seat
        {true, 0, 1, 0, 0, "np_move_member|"},     // host moves a guest onto a taken seat
        {true, 0, 8, 0, 2, "np_move_member|"},     // host moves a spectator into play
        {true, 0, 0, 1, 1, "|This room cannot run the match with the host in the spectator table."},
        {true, 1, 0, 1, 1, "np_move_member|"},     // the host may spectate
        {true, 0, 0, 0, 2, "np_request_seat|"},    // host moves himself within the table
        {true, 0, 0, 0, 0, "|"},                   // onto itself: nothing
        {false, 0, 0, 0, 2, "|"},                  // a guest moving someone else: nothing
        {false, 0, 1, 0, 2, "np_request_seat|"},   // guest to a free seat
        {false, 0, 1, 0, 0, "np_request_swap|"},   // guest onto the host's seat
        {false, 0, 1, 1, 1, "np_request_seat|"},   // guest to a free spectator place
        {false, 0, 1, 1, 0, "np_request_swap|"},   // guest onto a taken spectator place
        {false, 0, 5, 0, 2, "|"},                  // a seat no table holds
    };
    for (const auto& r : rows) {
        seat_fixture f(r.host, r.may_spectate);
        EXPECT_EQ(f.drop(r.from, r.table, r.row), r.result)
            << (r.host ? "host " : "guest ") << r.from << " -> " << r.table << "/" << r.row;
    }
}

TEST(Seating, RefusalsAndMissingSlotsGiveTheirTexts) {
    seat_fixture f(false, 0);
    f.np.table.np_request_seat = [](void*, int) { return -1; };
    EXPECT_EQ(f.drop(1, 0, 2), "|Could not move to P3 (seat refused by the host).");
    f.np.table.np_request_swap = nullptr;
    EXPECT_EQ(f.drop(1, 0, 0), "|P1 is taken.");
    f.np.table.np_request_swap = [](void*, int) { return -1; };
    EXPECT_EQ(f.drop(1, 0, 0), "|Could not ask Host to swap seats.");

    seat_fixture h(true, 0);
    h.np.table.np_move_member = [](void*, int, int) { return -1; };
    EXPECT_EQ(h.drop(1, 0, 2), "|Could not move Guest to P3.");
    h.np.table.np_move_member = nullptr;
    EXPECT_EQ(h.drop(1, 0, 2), "|");  // nobody may move others without the slot
}

TEST(Seating, HostileSeatsAndCountsStayInside) {
    seat_fixture f(true, 0);
    fake_netplay_provider::add_member(*f.room, 2147483647, "Far", false, true).spectator = 1;
    fake_netplay_provider::add_member(*f.room, -2147483647 - 1, "Neg", false, true);
    f.np.table.np_spectator_first_seat = [](void*, int) { return 2147483647; };
    f.np.table.np_room_seats = [](void*) { return 2147483647; };
    netplay_room_view view;
    netplay_room_snapshot(f.model.get(), &f.np.table, &view);
    EXPECT_EQ(view.seat_count, 8);
    EXPECT_EQ(view.seated_count, 2);
}

TEST(Seating, SnapshotCleansMemberNames) {
    // A dropped byte ahead of a two-byte letter: the cleaned name moves down
    // by less than one letter's length inside the record's own name field.
    seat_fixture f(true, 0);
    std::strcpy(f.room->members[1].name, "\x01\xC3\x89ve\x7F\xFF");
    fake_netplay_provider::add_member(*f.room, 2, "\x03\x04", false, true);
    netplay_room_view view;
    netplay_room_snapshot(f.model.get(), &f.np.table, &view);
    EXPECT_STREQ(view.seats[1].name, "\xC3\x89ve");
    EXPECT_FALSE(view.seat_taken[2]);  // a name of control bytes only is no name
    EXPECT_EQ(view.seated_count, 2);
}
