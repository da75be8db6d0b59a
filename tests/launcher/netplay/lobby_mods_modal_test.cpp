/*
 * Tests the guest side of the lobby mods modal. The room has the host in seat 0 and the local
 * player in seat 1, and lists one mod that is not installed (with a status) and one that is. The
 * test checks the modal's texts and how each Download result is reported in mods_status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/launcher/netplay/netplay_page_fixture.h"
#include "tests/support/fake_mod_provider.h"

namespace {

// The name is used as both the package id and the display name. host_runs is a newline-separated
// list, and its first line shows as "host runs: texture pack". strcpy has no bound, so the
// arguments must fit.
netplay_lobby_mod entry(const char* name, int installed, const char* status = "") {
    netplay_lobby_mod m{};
    std::strcpy(m.package_id, name);
    std::strcpy(m.name, name);
    std::strcpy(m.version, "1.0");
    std::strcpy(m.status, status);
    std::strcpy(m.host_runs, "texture pack\nmusic");
    m.installed = installed;
    return m;
}

}  // namespace

TEST(LobbyModsModal, GuestPlanDownloadsAndTheirTexts) {
    netplay_page_fixture f;
    fake_mod_provider mods;
    f.model->mods = &mods.table;
    f.verified_game();
    std::strcpy(f.model->settings.player_name, "Guesty");
    auto room = std::make_shared<fake_netplay_room>();
    fake_netplay_provider::add_member(*room, 0, "Hosty", true, true);
    room->mods = {entry("Widescreen", 0, "needs another image"), entry("Music", 1)};
    f.np.room = room;
    f.np.local_seat = 1;
    fake_netplay_provider::add_member(*room, 1, "Guesty", false, true);
    f.np.mods_missing = 1;
    f.model->netplay_page.room_mods_open = 1;
    f.frames(3);
    EXPECT_TRUE(f.ui.shows("Widescreen"));
    EXPECT_TRUE(f.ui.shows("host runs: texture pack"));
    EXPECT_TRUE(f.ui.shows("1 mod(s) unavailable."));
    EXPECT_TRUE(f.ui.shows("One or more mods target"));
    EXPECT_TRUE(f.ui.shows("Download"));

    // Results -2 and -1 each give their own message naming the package of the pressed row, and 0
    // clears the status. The count of 3 shows that failed starts still reach np_mod_download.
    f.np.download_result = -2;
    ASSERT_TRUE(f.ui.press_in({0, "##get"}, "##lobby_plan_list"));
    f.frames(1);
    EXPECT_STREQ(f.model->mods_status, "Already downloading \xE2\x80\x94 let it finish, then get Widescreen.");
    f.np.download_result = -1;
    ASSERT_TRUE(f.ui.press_in({1, "##get"}, "##lobby_plan_list"));
    f.frames(1);
    EXPECT_STREQ(f.model->mods_status, "Could not start the download for Music.");
    f.np.download_result = 0;
    ASSERT_TRUE(f.ui.press_in({0, "##get"}, "##lobby_plan_list"));
    f.frames(1);
    EXPECT_STREQ(f.model->mods_status, "");
    EXPECT_EQ(f.np.count("np_mod_download"), 3);

    // Once nothing is missing, the modal says every mod is present.
    f.np.mods_missing = 0;
    f.frames(2);
    EXPECT_TRUE(f.ui.shows("You have every mod this lobby needs."));
}
