/*
 * Checks that the launcher's shared records keep the byte layout the host reads, and that the
 * host's console descriptions reach the launcher's feature flags. One test copies a provider's
 * session record into the settings and reads it back at a fixed byte offset. Another pins each
 * provider function slot to a pointer-sized index. Two more run the host's describe and
 * profile-apply entry points on fresh records and compare every flag. Records come from
 * make_unique, so they start value-initialised, like the host's zeroed records.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "host/rom/launcher_records.h"
#include "host/rom/launcher_bridge.h"
#include "launcher/core/system_profile.h"
#include "launcher/netplay/provider/netplay_provider.h"

namespace {

// Fills a session the way a provider would, taking the local seat from the int that user_data
// points at; returning 1 reports success.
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
    // The record is copied byte for byte, so reading the active word back at the fixed offset
    // proves where the field sits inside the settings.
    std::memcpy(&settings->netplay_session, &session, sizeof session);
    int32_t active = 0;
    std::memcpy(&active, reinterpret_cast<const uint8_t*>(settings.get()) + 7112, 4);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(settings->netplay_session.local_seat, 3);
    EXPECT_EQ(settings->netplay_session.session_id, 0xC0FFEEu);
    // Pins pad_guid 248 bytes past the session record's start, so growing or moving the session
    // record shifts this field and fails here.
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
    // Each provider member must sit at its slot index times the pointer size; on a 64-bit build,
    // slot 27 (np_session_get) lands at byte 216. The streamed slot number names the failing
    // entry.
    for (const auto& [offset, slot] : slots) EXPECT_EQ(offset, slot * sizeof(void*)) << slot;
    // The provider table is exactly 125 pointer-sized slots, so adding a member without taking one
    // away fails this check.
    EXPECT_EQ(sizeof(netplay_provider), 125 * sizeof(void*));
}

// What the host's launcher_describe sets for the Super Nintendo lands on the
// flags that offer the options the host can carry out.
TEST(LauncherRecords, DescribedSnesOffersWhatTheHostCarriesOut) {
    auto settings = std::make_unique<launcher_settings>();
    auto config = std::make_unique<launcher_config>();
    // Describes the default console with no extra input (null and zero) and checks the host's
    // answer for the Super Nintendo.
    launcher_describe(settings.get(), config.get(), nullptr, 0);
    EXPECT_EQ(config->renderer_feature, 1);
    EXPECT_EQ(config->vsync_feature, 1);
    EXPECT_EQ(config->frame_blend_feature, 1);
    EXPECT_EQ(config->run_ahead_feature, 1);
    EXPECT_STREQ(config->console_name, "SUPER NINTENDO");
    EXPECT_STREQ(config->media_noun, "ROM");
    // MSU-1 stays off in the host's own description; the message notes that it is offered through
    // the mods instead.
    EXPECT_EQ(config->msu1_feature, 0) << "MSU-1 comes from the mods";
    EXPECT_NE(config->dump_note, nullptr);
    EXPECT_NE(config->identify_fn, nullptr);
}

}  // namespace

namespace {

// Each console row of the host's profile table, read back through the
// launcher's flag names (a zeroed record first, as the host does).
TEST(LauncherRecords, HostProfileRowsSetTheLauncherFlags) {
    // One expected value per launcher flag, in the same order as the checks below; player_count
    // here is the expected config value, not a number of players.
    struct row {
        const char* id;
        int player_count, shared_deadzone, pad_variants, window_size, renderer, supersampling, antialiasing,
            screen_model, hq_spu, bios, skip_fmv;
    };
    const row rows[] = {
        {"psx", 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1},
        {"snes", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"gba", 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0},
        {"n64", 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
        {"nes", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"genesis", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"gbc", 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {"gb", 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {"nds", 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0},
        {"sms", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"vb", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        auto config = std::make_unique<launcher_config>();
        // An ASSERT inside the loop leaves the whole test on the first console the host does not
        // know, so later rows go unchecked.
        ASSERT_EQ(system_profile_apply(r.id, config.get()), 1) << r.id;
        // Set after the apply, so every following mismatch message names the console row.
        SCOPED_TRACE(r.id);
        EXPECT_EQ(config->player_count, r.player_count);
        EXPECT_EQ(config->shared_deadzone, r.shared_deadzone);
        EXPECT_EQ(config->pad_variant_feature, r.pad_variants);
        // pad_variant_choice is expected to match the feature flag, so a console that offers pad
        // variants also starts with one chosen.
        EXPECT_EQ(config->pad_variant_choice, r.pad_variants);
        EXPECT_EQ(config->window_size_feature, r.window_size);
        EXPECT_EQ(config->renderer_feature, r.renderer);
        EXPECT_EQ(config->supersampling_feature, r.supersampling);
        EXPECT_EQ(config->antialiasing_feature, r.antialiasing);
        EXPECT_EQ(config->screen_model_feature, r.screen_model);
        EXPECT_EQ(config->hq_spu_feature, r.hq_spu);
        EXPECT_EQ(config->bios_feature, r.bios);
        EXPECT_EQ(config->skip_fmv_feature, r.skip_fmv);
        // These flags belong to one console each, so they are compared against name matches
        // instead of table columns.
        const bool psx = std::strcmp(r.id, "psx") == 0, nes = std::strcmp(r.id, "nes") == 0,
                   nds = std::strcmp(r.id, "nds") == 0;
        EXPECT_EQ(config->vsync_feature, psx);
        EXPECT_EQ(config->hide_linear_filter, psx);
        EXPECT_EQ(config->hd_textures_feature, nes);
        EXPECT_EQ(config->zapper_feature, nes);
        EXPECT_EQ(config->settings_bindings, nds);
        EXPECT_EQ(config->stylus_feature, nds);
        // Only the nds row gets shortcuts: two names, with the stylus tap second. Every other
        // console must leave the name list null.
        EXPECT_EQ(config->shortcut_count, nds ? 2 : 0);
        if (nds) {
            EXPECT_STREQ(config->shortcut_names[1], "Virtual Stylus Tap");
        } else {
            EXPECT_EQ(config->shortcut_names, nullptr);
        }
        // The console the host names leads the launcher to the same profile.
        EXPECT_STREQ(system_profile_for(config.get())->console_name, config->console_name);
    }
}

}  // namespace
