#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "host/rom/launcher_records.h"
#include "launcher/netplay/netplay_provider.h"

namespace {

int session_get(void* user, netplay_session* session) {
    session->active = 1;
    session->local_seat = *static_cast<int*>(user);
    session->session_id = 0xC0FFEE;
    return 1;
}

// The host reads the match's active word at 7112 and the launcher copies
// the provider's record there whole.
TEST(LauncherRecords, NetplaySessionTravelsWhole) {
    int seat = 3;
    netplay_provider provider{};
    provider.user_data = &seat;
    provider.np_session_get = session_get;
    auto settings = std::make_unique<launcher_settings>();
    netplay_session session{};
    ASSERT_TRUE(provider.np_session_get(provider.user_data, &session));
    std::memcpy(&settings->netplay_session, &session, sizeof session);
    int32_t active = 0;
    std::memcpy(&active, reinterpret_cast<const uint8_t*>(settings.get()) + 7112, 4);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(settings->netplay_session.local_seat, 3);
    EXPECT_EQ(settings->netplay_session.session_id, 0xC0FFEEu);
    EXPECT_EQ(offsetof(launcher_settings, pad_guid), 7112u + 248u);
}

TEST(LauncherRecords, ProviderSlotPositions) {
    const std::pair<size_t, int> slots[] = {
        {offsetof(netplay_provider, np_lobby_server_url), 1},
        {offsetof(netplay_provider, np_default_player_name), 7},
        {offsetof(netplay_provider, np_in_lobby), 16},
        {offsetof(netplay_provider, np_match_ack), 26},
        {offsetof(netplay_provider, np_session_get), 27},
        {offsetof(netplay_provider, np_error_code), 30},
        {offsetof(netplay_provider, np_input_delay), 32},
        {offsetof(netplay_provider, np_rollback), 39},
        {offsetof(netplay_provider, np_max_players), 116},
        {offsetof(netplay_provider, np_set_max_players), 117},
        {offsetof(netplay_provider, np_accept_launch_record), 118},
    };
    for (const auto& [offset, slot] : slots) EXPECT_EQ(offset, slot * sizeof(void*)) << slot;
    EXPECT_EQ(sizeof(netplay_provider), 125 * sizeof(void*));
}

}  // namespace
