/*
 * Runs launcher_model_init on a launcher_config and a launcher_settings, then checks what the
 * launcher_model and its own settings copy hold afterwards. The fixture owns all three structs,
 * and each test changes config or settings before calling init again. Later calls in a test
 * therefore inherit earlier changes unless the test resets them. Most tests pair a given input
 * with the value it is normalised to. Netplay tests route provider callbacks through static
 * counters in NetplayCalls, and those counters keep their values from one test to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "host/rom/launcher_records.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"

namespace {

// make_unique value-initialises each struct, so the tests treat every field they do not set as
// starting from zero.
struct InitFixture : ::testing::Test {
    std::unique_ptr<launcher_settings> settings = std::make_unique<launcher_settings>();
    std::unique_ptr<launcher_config> config = std::make_unique<launcher_config>();
    std::unique_ptr<launcher_model> model = std::make_unique<launcher_model>();

    // Every test starts from this console name and two players, which select the default profile
    // checked in the first test.
    InitFixture() {
        config->console_name = "SUPER NINTENDO";
        config->player_count = 2;
    }
    // Reinitialises the same model each time with a null fourth argument, so a test can change one
    // input and watch how the next init reacts.
    void init() { launcher_model_init(model.get(), settings.get(), config.get(), nullptr); }
    // The model keeps its own normalised settings copy; reading the fixture's input settings would
    // miss every clamp.
    launcher_settings& out() { return model->settings; }
};

// With no config at all, init still fills a complete model from built-in fallbacks.
TEST_F(InitFixture, NullConfigGivesTheBareSnesModel) {
    // An interval of 30 survives normalisation (see the settings table), so it proves the settings
    // are still copied when config is null.
    settings->rewind_interval = 30;
    launcher_model_init(model.get(), settings.get(), nullptr, nullptr);
    EXPECT_STREQ(model->title, "Unknown Game");
    EXPECT_STREQ(model->media_noun, "ROM");
    EXPECT_STREQ(model->region_label, "");
    EXPECT_EQ(model->console_name, nullptr);
    EXPECT_EQ(model->player_count, 2);
    EXPECT_EQ(model->chord_shortcut, -1);
    ASSERT_NE(model->profile, nullptr);
    EXPECT_STREQ(model->profile->id, "snes");
    EXPECT_EQ(model->jobs_present, 0);
    EXPECT_EQ(model->netplay_on, 0);
    EXPECT_EQ(model->mods, nullptr);
    EXPECT_EQ(model->active_disc, -1);
    // An exact float comparison is valid here because -1 is stored as a literal, not computed.
    EXPECT_EQ(model->job_progress, -1.0f);
    EXPECT_EQ(model->toolchain_settled, 1);
    EXPECT_EQ(model->toolchain_ready, 1);
    EXPECT_EQ(out().rewind_interval, 30);
    EXPECT_STREQ(model->file_name, "(none)");
    EXPECT_STREQ(model->file_size_text, "--");
}

// A null model must be ignored, and a null settings pointer is treated like zeroed settings, which
// normalise to depth 50 and interval 15.
TEST_F(InitFixture, NullModelAndNullSettingsAreSafe) {
    launcher_model_init(nullptr, settings.get(), config.get(), nullptr);
    launcher_model_init(model.get(), nullptr, config.get(), nullptr);
    EXPECT_EQ(out().rewind_depth, 50) << "zero settings are normalised too";
    EXPECT_EQ(out().rewind_interval, 15);
    // A null model yields an empty path rather than a null pointer.
    EXPECT_STREQ(launcher_result_rom_path(nullptr), "");
}

// The config count is clamped for consoles whose profile allows it. 0 falls back to 2, -3 rises to
// 1, 12 drops to 8, and 5 is kept. The other two console names keep their profile's own count
// whatever is given.
TEST_F(InitFixture, PlayerCountFromTheConfigThenTheProfile) {
    struct row {
        const char* console;
        int32_t given, players;
    };
    const row rows[] = {
        {"PLAYSTATION", 0, 2}, {"PLAYSTATION", -3, 1}, {"PLAYSTATION", 12, 8}, {"PLAYSTATION", 5, 5},
        {"SUPER NINTENDO", 12, 2},  // the SNES profile seats two
        {"GAME BOY", 4, 1},
    };
    // Both config fields are overwritten before each init, so no row depends on the one before it.
    for (const row& r : rows) {
        config->console_name = r.console;
        config->player_count = r.given;
        init();
        EXPECT_EQ(model->player_count, r.players) << r.console << " " << r.given;
    }
}

// One row per stored value and the feature that governs it.
TEST_F(InitFixture, StoredSettingsAreNormalised) {
    // given edits the row's fresh config and settings, and field reads back the one normalised
    // value under test.
    struct row {
        const char* what;
        std::function<void(launcher_config&, launcher_settings&)> given;
        std::function<int32_t(const launcher_settings&)> field;
        int32_t expected;
    };
    // Worked cases: interval 7 becomes 15 while 30 stays, and depth 120 becomes 50 while 150
    // stays. A width of 1024 is kept unless the window-size feature is on, which turns it into
    // 960.
    const row rows[] = {
        {"rewind interval 30 stays", [](auto&, auto& s) { s.rewind_interval = 30; },
         [](auto& s) { return s.rewind_interval; }, 30},
        {"rewind interval 7", [](auto&, auto& s) { s.rewind_interval = 7; },
         [](auto& s) { return s.rewind_interval; }, 15},
        {"rewind depth 120", [](auto&, auto& s) { s.rewind_depth = 120; }, [](auto& s) { return s.rewind_depth; },
         50},
        {"rewind depth 150 stays", [](auto&, auto& s) { s.rewind_depth = 150; },
         [](auto& s) { return s.rewind_depth; }, 150},
        {"width 1024 without window sizes", [](auto&, auto& s) { s.window_width = 1024; },
         [](auto& s) { return s.window_width; }, 1024},
        {"width 1024 with window sizes",
         [](auto& c, auto& s) {
             // Only this feature flag differs from the row before, so the change from 1024 to 960
             // comes from it.
             c.window_size_feature = 1;
             s.window_width = 1024;
         },
         [](auto& s) { return s.window_width; }, 960},
        {"aspect 2 with only 16:9",
         [](auto& c, auto& s) {
             // With mask 2 a stored index of 2 drops to 1. With mask 1 in the next row it drops to
             // 0.
             c.aspect_mask = 2;
             s.aspect_index = 2;
         },
         [](auto& s) { return s.aspect_index; }, 1},
        {"aspect 2 with no choice in the mask below it",
         [](auto& c, auto& s) {
             c.aspect_mask = 1;
             s.aspect_index = 2;
         },
         [](auto& s) { return s.aspect_index; }, 0},
        {"memory card 0 enabled", [](auto&, auto& s) { s.memcard_enabled[0] = 0; },
         [](auto& s) { return s.memcard_enabled[0]; }, 1},
        {"memory card -1 disabled", [](auto&, auto& s) { s.memcard_enabled[1] = -1; },
         [](auto& s) { return s.memcard_enabled[1]; }, 0},
        {"aspect lock without its feature", [](auto&, auto& s) { s.aspect_lock = 1; },
         [](auto& s) { return s.aspect_lock; }, 0},
        {"run-ahead 9", [](auto& c, auto& s) {
             // Run-ahead is capped at 4 once its feature is enabled.
             c.run_ahead_feature = 1;
             s.run_ahead = 9;
         },
         [](auto& s) { return s.run_ahead; }, 4},
        {"VSync 0", [](auto& c, auto& s) {
             // A VSync mode of 0 becomes 1.
             c.vsync_feature = 1;
             s.vsync_mode = 0;
         },
         [](auto& s) { return s.vsync_mode; }, 1},
        {"target 60", [](auto& c, auto& s) {
             // A presentation target of 60 is reset to 0.
             c.presentation_target_feature = 1;
             s.presentation_target = 60;
         },
         [](auto& s) { return s.presentation_target; }, 0},
        {"FMV filter 7", [](auto& c, auto& s) {
             // The FMV filter, like supersampling below, is capped at 4.
             c.fmv_filter_feature = 1;
             s.fmv_filter = 7;
         },
         [](auto& s) { return s.fmv_filter; }, 4},
        {"supersampling 9", [](auto& c, auto& s) {
             c.supersampling_feature = 1;
             s.supersampling = 9;
         },
         [](auto& s) { return s.supersampling; }, 4},
        {"shared dead zone 57 rounds to 50", [](auto& c, auto& s) {
             // With a shared dead zone, player 0's value reaches player 1 rounded down to a
             // multiple of ten: 57 gives 50 and 23 gives 20.
             c.shared_deadzone = 1;
             s.deadzone[0] = 57;
         },
         [](auto& s) { return s.deadzone[1]; }, 50},
        {"shared dead zone 23 rounds down", [](auto& c, auto& s) {
             c.shared_deadzone = 1;
             s.deadzone[0] = 23;
         },
         [](auto& s) { return s.deadzone[1]; }, 20},
        {"sharp and linear: linear wins", [](auto& c, auto& s) {
             // The read-back packs both fields as linear*10+sharp. The expected 10 means linear is
             // reduced to 1 and sharp scaling is cleared.
             c.sharp_scaling_feature = 1;
             s.linear_filter = 5;
             s.sharp_scaling = 1;
         },
         [](auto& s) { return s.linear_filter * 10 + s.sharp_scaling; }, 10},
        {"screen model 9 on a Game Boy", [](auto& c, auto& s) {
             // This console name allows screen models up to 6. The default of four models caps 9
             // at 3 in the next row.
             c.console_name = "GAME BOY";
             c.screen_model_feature = 1;
             s.screen_model = 9;
         },
         [](auto& s) { return s.screen_model; }, 6},
        {"screen model 9 with the four defaults", [](auto& c, auto& s) {
             c.screen_model_feature = 1;
             s.screen_model = 9;
         },
         [](auto& s) { return s.screen_model; }, 3},
        {"language 5 of 2", [](auto& c, auto& s) {
             // A language index of 5 with two names falls to the last name, index 1.
             static const char* const names[] = {"English", "Deutsch"};
             c.language_names = names;
             c.language_count = 2;
             s.language_index = 5;
         },
         [](auto& s) { return s.language_index; }, 1},
        {"screen layout without layouts", [](auto&, auto& s) { s.screen_layout = 3; },
         [](auto& s) { return s.screen_layout; }, 0},
        {"texture filter value not listed", [](auto& c, auto& s) {
             // A stored value of 5 is not in the value list {4, 6}, so it is replaced by the first
             // listed value, 4.
             static const char* const names[] = {"Off", "Soft"};
             static const int32_t values[] = {4, 6};
             c.texture_filter_feature = 1;
             c.texture_filter_names = names;
             c.texture_filter_values = values;
             c.texture_filter_count = 2;
             s.texture_filter = 5;
         },
         [](auto& s) { return s.texture_filter; }, 4},
        {"texture filter without values", [](auto& c, auto& s) {
             // With the feature on but no value list, 7 becomes 1.
             c.texture_filter_feature = 1;
             s.texture_filter = 7;
         },
         [](auto& s) { return s.texture_filter; }, 1},
    };
    // Fresh structs per row stop a feature flag set by one row from affecting the rows after it.
    for (const row& r : rows) {
        auto fresh_config = std::make_unique<launcher_config>();
        auto fresh_settings = std::make_unique<launcher_settings>();
        fresh_config->console_name = "SUPER NINTENDO";
        // The rewind baseline is set before the row's hook runs, so a row can override it.
        fresh_settings->rewind_depth = 100;
        fresh_settings->rewind_interval = 4;
        r.given(*fresh_config, *fresh_settings);
        launcher_model_init(model.get(), fresh_settings.get(), fresh_config.get(), nullptr);
        EXPECT_EQ(r.field(model->settings), r.expected) << r.what;
    }
}

// The renderer id takes priority over the stored index, and the index falls back through the id
// list, then the names, then a plain 0 or 1.
TEST_F(InitFixture, RendererIdLookupAndTheOpenGlFallback) {
    static const char* const names[] = {"Software", "Vulkan", "OpenGL 3.3"};
    static const char* const ids[] = {"soft", "vk", "gl"};
    config->renderer_feature = 1;
    config->renderer_names = names;
    config->renderer_count = 3;
    config->renderer_ids = ids;
    std::strcpy(settings->renderer_id, "vk");
    settings->renderer_index = 0;
    init();
    // The stored index 0 is overruled because the id names the second entry.
    EXPECT_EQ(out().renderer_index, 1) << "the stored id decides";
    EXPECT_STREQ(out().renderer_id, "vk");

    // The fixture settings still hold index 0, because init writes only the model copy. An unknown
    // id therefore falls back to index 0 and the id is rewritten to match.
    std::strcpy(settings->renderer_id, "gone");
    init();
    EXPECT_EQ(out().renderer_index, 0);
    EXPECT_STREQ(out().renderer_id, "soft") << "the id follows the index";

    config->renderer_ids = nullptr;
    // Index 7 is outside the three names, and with no id list the search picks the first name
    // containing OpenGL.
    settings->renderer_index = 7;
    init();
    EXPECT_EQ(out().renderer_index, 2) << "first name containing OpenGL";
    static const char* const no_gl[] = {"Software", "Vulkan"};
    config->renderer_names = no_gl;
    config->renderer_count = 2;
    init();
    EXPECT_EQ(out().renderer_index, 0);
    config->renderer_names = nullptr;
    settings->renderer_index = 5;
    init();
    // With no name list, the out-of-range index 5 is reduced to 1.
    EXPECT_EQ(out().renderer_index, 1) << "without lists the index is 0 or 1";
}

// Each row gives config min, max, step and the stored speed, then the expected model min, max,
// step and stored speed. All zeros give 2..2 step 1. Speeds are clamped into the range, as 40 to
// 10 and 2 to 3. A max below min is raised to min. Step 1001 resets to 1 while 1000 is kept.
TEST_F(InitFixture, FastForwardAndNetplayDisplaySizeClamps) {
    struct row {
        int32_t min, max, step, speed;
        int32_t model_min, model_max, model_step, stored;
    };
    const row rows[] = {
        {0, 0, 0, 0, 2, 2, 1, 2},       {3, 10, 5, 0, 3, 10, 5, 3},      {3, 10, 5, 40, 3, 10, 5, 10},
        {3, 10, 5, 2, 3, 10, 5, 3},     {4, 1, 1001, 6, 4, 4, 1, 4},     {1, 20, 1000, 7, 1, 20, 1000, 7},
    };
    for (const row& r : rows) {
        config->fast_forward_min = r.min;
        config->fast_forward_max = r.max;
        config->fast_forward_step = r.step;
        settings->fast_forward_speed = r.speed;
        init();
        SCOPED_TRACE(testing::Message() << r.min << ".." << r.max << " step " << r.step << " speed " << r.speed);
        EXPECT_EQ(model->fast_forward_min, r.model_min);
        EXPECT_EQ(model->fast_forward_max, r.model_max);
        EXPECT_EQ(model->fast_forward_step, r.model_step);
        EXPECT_EQ(out().fast_forward_speed, r.stored);
    }

    // Only two of the twenty entries are named and the rest are null, but the count still claims
    // twenty.
    static const char* const sizes[20] = {"Small", "Large"};
    netplay_provider provider{};
    config->netplay_display_sizes = sizes;
    config->netplay_display_size_count = 20;
    settings->netplay_display_size = 3;
    init();
    // Without the netplay feature and provider the size list is dropped and the stored size is
    // reset to 0.
    EXPECT_EQ(model->netplay_display_size_count, 0) << "netplay is off";
    EXPECT_EQ(out().netplay_display_size, 0);
    config->netplay_feature = 1;
    config->netplay = &provider;
    init();
    // The size count is capped at 16, so index 16 in the next step is out of range and resets to
    // 0.
    EXPECT_EQ(model->netplay_display_size_count, 16);
    EXPECT_EQ(out().netplay_display_size, 3);
    settings->netplay_display_size = 16;
    init();
    EXPECT_EQ(out().netplay_display_size, 0);
}

// Patch state is kept only when the feature is on and a path is stored. The derived source path
// and hash texts are always cleared.
TEST_F(InitFixture, PatchFieldsAreCleared) {
    config->patch_feature = 1;
    settings->patch_enabled = 1;
    std::strcpy(settings->patch_path, "fix.bps");
    std::strcpy(settings->patch_source_path, "old.sfc");
    std::strcpy(settings->patched_sha1_text, "abc");
    std::strcpy(settings->patched_crc_text, "DEADBEEF");
    init();
    EXPECT_EQ(out().patch_enabled, 1);
    EXPECT_STREQ(out().patch_path, "fix.bps");
    EXPECT_STREQ(out().patch_source_path, "");
    EXPECT_STREQ(out().patched_sha1_text, "");
    EXPECT_STREQ(out().patched_crc_text, "");

    // Only the fixture input is emptied; init then turns patching off because no path is left.
    settings->patch_path[0] = 0;
    init();
    EXPECT_EQ(out().patch_enabled, 0) << "no patch stored";

    config->patch_feature = 0;
    std::strcpy(settings->patch_path, "fix.bps");
    settings->patch_enabled = 1;
    init();
    EXPECT_EQ(out().patch_enabled, 0);
    EXPECT_STREQ(out().patch_path, "");
}

// Defaults fill only zero codes within the first shortcut_count entries. Codes bound in the
// settings, 7 and 9 here, survive.
TEST_F(InitFixture, ShortcutDefaultsFillOnlyUnboundCodes) {
    config->shortcut_count = 3;
    for (int i = 0; i < 8; ++i) {
        config->default_shortcut_keys[i] = 100 + i;
        config->default_shortcut_pads[i] = 200 + i;
    }
    settings->shortcut_keys[0] = 7;
    settings->shortcut_pads[1] = 9;
    init();
    EXPECT_EQ(out().shortcut_keys[0], 7);
    EXPECT_EQ(out().shortcut_keys[1], 101);
    EXPECT_EQ(out().shortcut_keys[2], 102);
    EXPECT_EQ(out().shortcut_keys[3], 0) << "beyond the shortcut count";
    EXPECT_EQ(out().shortcut_pads[0], 200);
    EXPECT_EQ(out().shortcut_pads[1], 9);
    // The model copies the config defaults in full, including index 5 beyond the count of 3.
    EXPECT_EQ(model->default_shortcut_keys[5], 105);

    // The fixture settings still hold key 7, so with zeroed config defaults the model's defaults
    // are taken from the settings' own codes.
    std::memset(config->default_shortcut_keys, 0, sizeof config->default_shortcut_keys);
    std::memset(config->default_shortcut_pads, 0, sizeof config->default_shortcut_pads);
    init();
    EXPECT_EQ(out().shortcut_keys[1], 0);
    EXPECT_EQ(model->default_shortcut_keys[0], 7) << "without config defaults the settings' codes are the defaults";
}

// The config chord number is one-based: 1 maps to index 0 and 8 to 7. Zero, 9 and negatives give
// -1. The shortcut count is capped at 8.
TEST_F(InitFixture, ChordShortcutAndShortcutCount) {
    const std::pair<int32_t, int32_t> rows[] = {{0, -1}, {1, 0}, {3, 2}, {8, 7}, {9, -1}, {-2, -1}};
    config->shortcut_count = 12;
    for (auto [given, chord] : rows) {
        config->chord_shortcut = given;
        init();
        EXPECT_EQ(model->shortcut_count, 8);
        EXPECT_EQ(model->chord_shortcut, chord) << given;
    }
    // With only three shortcuts, chord 4 falls outside them and becomes -1.
    config->shortcut_count = 3;
    config->chord_shortcut = 4;
    init();
    EXPECT_EQ(model->chord_shortcut, -1);
}

// A zero sensitivity with input source 2 gives source 1, mouse on, sensitivity 0.06, Y inverted
// and buttons 0, 2, -1.
TEST_F(InitFixture, MouseAndGyroSensitivity) {
    config->mouse_feature = 1;
    settings->input_source[0] = 2;
    settings->mouse_sensitivity = 0.0f;
    init();
    EXPECT_EQ(out().input_source[0], 1);
    EXPECT_EQ(out().mouse_enabled, 1);
    EXPECT_FLOAT_EQ(out().mouse_sensitivity, 0.06f);
    EXPECT_EQ(out().mouse_invert_x, 0);
    EXPECT_EQ(out().mouse_invert_y, 1);
    EXPECT_EQ(out().mouse_buttons[0], 0);
    EXPECT_EQ(out().mouse_buttons[1], 2);
    EXPECT_EQ(out().mouse_buttons[2], -1);
    // A nonzero 0.9 is capped at 0.5, and source 2 is then kept.
    settings->mouse_sensitivity = 0.9f;
    init();
    EXPECT_FLOAT_EQ(out().mouse_sensitivity, 0.5f);
    EXPECT_EQ(out().input_source[0], 2);

    config->gyro_feature = 1;
    // Pairs of given and stored gyro sensitivity: zero and negatives become 1, 0.1 rises to 0.25,
    // 9 drops to 4 and 2.5 is kept.
    const std::pair<float, float> gyro[] = {{0.0f, 1.0f}, {-2.0f, 1.0f}, {0.1f, 0.25f}, {9.0f, 4.0f}, {2.5f, 2.5f}};
    for (auto [given, stored] : gyro) {
        settings->gyro_sensitivity = given;
        init();
        EXPECT_FLOAT_EQ(out().gyro_sensitivity, stored) << given;
    }
}

// With per-player choice on, a player using input source 1 gets variant 2, and a stored 0 becomes
// 1.
TEST_F(InitFixture, PadVariants) {
    config->console_name = "PLAYSTATION";
    config->pad_variant_feature = 1;
    config->pad_variant_choice = 1;
    settings->input_source[0] = 1;
    settings->input_source[1] = 2;
    init();
    EXPECT_EQ(out().pad_variant_ids[0], 2) << "keyboard player";
    EXPECT_EQ(out().pad_variant_ids[1], 1) << "0 becomes 1";
    // With choice off, every one of the eight players gets the config default variant.
    config->pad_variant_choice = 0;
    config->default_pad_variant = 2;
    init();
    for (int p = 0; p < 8; ++p) EXPECT_EQ(out().pad_variant_ids[p], 2);

    config->console_name = "SEGA GENESIS";  // lists 3-Button (0) and 6-Button (1)
    config->pad_variant_choice = 1;
    settings->pad_variant_ids[0] = 5;
    settings->pad_variant_ids[1] = 1;
    init();
    EXPECT_EQ(out().pad_variant_ids[0], 0) << "not listed: the first variant";
    EXPECT_EQ(out().pad_variant_ids[1], 1);
}

// The disc count stops at the first row with an empty file name, so the fourth row is never
// counted. Disc 9 is out of range and the active disc falls to the last counted one, index 1.
TEST_F(InitFixture, DiscRowsStopAtTheFirstEmptyFile) {
    const disc_set_entry rows[] = {{1, nullptr, "a.cue"}, {2, nullptr, "b.cue"}, {3, nullptr, ""}, {4, nullptr, "d.cue"}};
    config->disc_rows = rows;
    config->disc_row_count = 4;
    settings->disc_number = 9;
    init();
    EXPECT_EQ(model->disc_count, 2);
    EXPECT_EQ(model->active_disc, 1);
    // With no rows the model keeps no row pointer and no active disc.
    config->disc_row_count = 0;
    init();
    EXPECT_EQ(model->disc_rows, nullptr);
    EXPECT_EQ(model->active_disc, -1);
}

// Stub callbacks matching the provider's function pointers. Their answers and records are static,
// so tests set or reset them before use. view counts every call but records only the first four.
struct NetplayCalls {
    static inline int max_players_answer = 0;
    static inline int set_max_answer = -1;
    static inline int set_max_seen = 0;
    static inline int in_lobby = 0;
    static inline int views[4];
    static inline int view_calls = 0;
    static const char* name(void*) { return "Ada"; }
    static const char* url(void*) { return "wss://lobby.example"; }
    static int max_players(void*, int) { return max_players_answer; }
    static int set_max(void*, int count) {
        set_max_seen = count;
        return set_max_answer;
    }
    static int lobby(void*) { return in_lobby; }
    static int delay(void*) { return 1; }
    static int rollback(void*) { return 0; }
    static void view(int active) {
        if (view_calls < 4) views[view_calls] = active;
        ++view_calls;
    }
};

// Covers the netplay fields init derives from the provider: a stale session is cleared, a missing
// player name comes from the provider, and the page edits get fixed defaults.
TEST_F(InitFixture, NetplayStartValues) {
    netplay_provider provider{};
    provider.np_default_player_name = NetplayCalls::name;
    provider.np_lobby_server_url = NetplayCalls::url;
    provider.np_max_players = NetplayCalls::max_players;
    provider.np_set_max_players = NetplayCalls::set_max;
    config->netplay_feature = 1;
    config->netplay = &provider;
    settings->netplay_session.active = 1;
    // The provider's 12 players are capped to 8, and that 8 is passed to set_max. Its answer of 1
    // turns rollback on.
    NetplayCalls::max_players_answer = 12;
    NetplayCalls::set_max_answer = 1;
    init();
    EXPECT_EQ(out().netplay_session.active, 0) << "a stale match never reaches the game";
    EXPECT_STREQ(out().player_name, "Ada");
    // A reference into the model, so after the second init it shows the new values.
    const netplay_page_state& page = model->netplay_page;
    EXPECT_STREQ(page.name_edit, "Ada");
    EXPECT_STREQ(page.host_lobby_name, "Ada's Lobby");
    EXPECT_STREQ(page.lobby_url_edit, "wss://lobby.example");
    EXPECT_STREQ(page.preferred_port, "7777");
    EXPECT_STREQ(page.preferred_ip, "Detecting...");
    EXPECT_STREQ(page.direct_ip, "127.0.0.1");
    EXPECT_STREQ(page.direct_port, "7777");
    EXPECT_EQ(page.selected_lobby, -1);
    EXPECT_EQ(page.input_delay, 6);
    EXPECT_EQ(page.input_prediction, 10);
    EXPECT_EQ(page.host_max_players, 8);
    EXPECT_EQ(NetplayCalls::set_max_seen, 8);
    EXPECT_EQ(page.rollback, 1);

    // A provider maximum of 1 falls back to the game's two players, and a set_max answer of 0
    // turns rollback off.
    NetplayCalls::max_players_answer = 1;
    NetplayCalls::set_max_answer = 0;
    std::strcpy(settings->player_name, "Bo");
    init();
    EXPECT_STREQ(out().player_name, "Bo") << "a stored name is kept";
    EXPECT_EQ(page.host_max_players, 2) << "the game's players";
    EXPECT_EQ(page.rollback, 0);
}

// Opening netplay at start needs both the feature and a provider. It switches to the lobby browser
// and tells the host once with 1.
TEST_F(InitFixture, NetplayOpenAtStart) {
    netplay_provider provider{};
    provider.np_in_lobby = NetplayCalls::lobby;
    provider.np_input_delay = NetplayCalls::delay;
    provider.np_rollback = NetplayCalls::rollback;
    config->netplay_feature = 1;
    config->netplay = &provider;
    config->open_netplay_at_start = 1;
    config->room_address = "10.0.0.2:7777";
    config->netplay_view_fn = NetplayCalls::view;
    // The counters are static, so they are cleared before the calls this test counts.
    NetplayCalls::view_calls = 0;
    NetplayCalls::in_lobby = 1;
    init();
    EXPECT_EQ(model->view, launcher_view_lobby_browser);
    EXPECT_EQ(NetplayCalls::view_calls, 1);
    EXPECT_EQ(NetplayCalls::views[0], 1);
    EXPECT_EQ(model->netplay_page.browser_started, 1);
    EXPECT_EQ(model->netplay_page.in_lan_room, 1);
    EXPECT_STREQ(model->netplay_page.room_address, "10.0.0.2:7777");
    // The provider's delay of 1 is below 2, so the page uses 6.
    EXPECT_EQ(model->netplay_page.input_delay, 6) << "a delay below 2 becomes 6";
    EXPECT_EQ(model->netplay_page.rollback, 0);

    // When the provider reports no lobby, the LAN room flag and the room address are cleared.
    NetplayCalls::in_lobby = 0;
    init();
    EXPECT_EQ(model->netplay_page.in_lan_room, 0);
    EXPECT_STREQ(model->netplay_page.room_address, "");

    config->netplay = nullptr;
    init();
    EXPECT_EQ(model->view, launcher_view_home) << "netplay needs its provider";
}

// launcher_set_view ignores out-of-range views, tells the host only when netplay is entered or
// left, and clears browser_started when the browser is left.
TEST_F(InitFixture, SetViewTellsTheHostOnceEachWay) {
    netplay_provider provider{};
    config->netplay_feature = 1;
    config->netplay = &provider;
    config->netplay_view_fn = NetplayCalls::view;
    init();
    // Cleared after init so only the set_view calls below are counted.
    NetplayCalls::view_calls = 0;
    launcher_set_view(model.get(), 10);
    EXPECT_EQ(model->view, launcher_view_home);
    launcher_set_view(model.get(), -1);
    EXPECT_EQ(model->view, launcher_view_home);
    // The repeated switch to the same view does not call the host a second time.
    launcher_set_view(model.get(), launcher_view_lobby_room);
    launcher_set_view(model.get(), launcher_view_lobby_room);
    EXPECT_EQ(NetplayCalls::view_calls, 1);
    launcher_set_view(model.get(), launcher_view_settings);
    EXPECT_EQ(NetplayCalls::view_calls, 1) << "only view 0 leaves netplay";
    launcher_set_view(model.get(), launcher_view_home);
    ASSERT_EQ(NetplayCalls::view_calls, 2);
    EXPECT_EQ(NetplayCalls::views[1], 0);

    launcher_set_view(model.get(), launcher_view_lobby_browser);
    model->netplay_page.browser_started = 1;
    launcher_set_view(model.get(), launcher_view_lobby_room);
    EXPECT_EQ(model->netplay_page.browser_started, 0) << "leaving the browser";
}

// Restoring needs a defaults struct in the config. Restoring copies it through the same
// normalisation, so depth 7 becomes 50 and run-ahead 9 becomes 4.
TEST_F(InitFixture, RestoreDefaults) {
    auto defaults = std::make_unique<launcher_settings>();
    defaults->volume = 80;
    defaults->rewind_interval = 30;
    defaults->rewind_depth = 7;
    defaults->run_ahead = 9;
    init();
    EXPECT_FALSE(launcher_has_defaults(model.get()));
    // Without defaults the prompt refuses to open.
    launcher_restore_defaults_prompt(model.get());
    EXPECT_EQ(model->restore_defaults_prompt, 0);

    config->defaults = defaults.get();
    settings->volume = 20;
    init();
    EXPECT_TRUE(launcher_has_defaults(model.get()));
    launcher_restore_defaults_prompt(model.get());
    EXPECT_EQ(model->restore_defaults_prompt, 1);
    // Cancel only closes the prompt and leaves the volume at 20.
    launcher_restore_defaults_cancel(model.get());
    EXPECT_EQ(model->restore_defaults_prompt, 0);
    EXPECT_EQ(out().volume, 20);
    launcher_restore_defaults_prompt(model.get());
    launcher_restore_defaults(model.get());
    EXPECT_EQ(out().volume, 80);
    EXPECT_EQ(out().rewind_interval, 30);
    EXPECT_EQ(out().rewind_depth, 50);
    EXPECT_EQ(out().run_ahead, 4);
    EXPECT_EQ(model->restore_defaults_prompt, 0);
    EXPECT_FALSE(launcher_has_defaults(nullptr));
}

// launcher_settings_out copies the model's settings, including edits made after init, and accepts
// a null destination.
TEST_F(InitFixture, HandBack) {
    settings->volume = 33;
    init();
    model->settings.volume = 44;
    auto back = std::make_unique<launcher_settings>();
    launcher_settings_out(model.get(), back.get());
    EXPECT_EQ(back->volume, 44);
    launcher_settings_out(model.get(), nullptr);

    std::strcpy(model->file_path, "game.sfc");
    EXPECT_STREQ(launcher_result_rom_path(model.get()), "game.sfc");
    EXPECT_STREQ(launcher_selected_path(model.get()), "game.sfc");
    // Once a patched copy exists the result path points to it, while the selected path still names
    // the chosen file.
    std::strcpy(model->patched_rom_path, "cache/game.patched.sfc");
    EXPECT_STREQ(launcher_result_rom_path(model.get()), "cache/game.patched.sfc");
    EXPECT_STREQ(launcher_selected_path(model.get()), "game.sfc");
}

// Job callbacks and the setup wizard depend on jobs_present and on the toolchain callbacks.
TEST_F(InitFixture, JobsAndSetupWizard) {
    config->jobs_present = 1;
    config->toolchain_feature = 0;
    // Captureless lambdas convert to the plain function pointers the config expects.
    config->rebuild_fn = [](const char*, char*, int, char*, int, job_progress_fn, launcher_job*) { return 1; };
    config->fmv_timing_fn = config->rebuild_fn;
    init();
    // The setup wizard opens because jobs exist and no file is selected.
    EXPECT_EQ(model->setup_open, 1) << "no file selected";
    EXPECT_NE(model->rebuild_fn, nullptr);
    EXPECT_EQ(model->toolchain_ready, 1);
    config->jobs_present = 0;
    init();
    EXPECT_EQ(model->setup_open, 0);
    EXPECT_EQ(model->rebuild_fn, nullptr) << "job callbacks need jobs";
    EXPECT_NE(model->fmv_timing_fn, nullptr) << "the FMV passes do not";

    config->jobs_present = 1;
    config->toolchain_feature = 1;
    // A toolchain reporting not ready leaves toolchain_ready at 0 and puts the config's
    // missing-tools text in job_status.
    config->toolchain_ready_fn = [] { return 0; };
    config->toolchain_missing_text_fn = [] { return "Install the build tools first."; };
    init();
    EXPECT_EQ(model->toolchain_ready, 0);
    EXPECT_STREQ(model->job_status, "Install the build tools first.");
    EXPECT_EQ(model->toolchain_settled, 0) << "setup is open and the tools are missing";
    config->toolchain_ready_fn = [] { return 1; };
    init();
    EXPECT_EQ(model->toolchain_settled, 1);
    EXPECT_EQ(model->toolchain_auto_download, 1) << "a build with a download starts with it";
    EXPECT_EQ(model->toolchain_download_blocker, nullptr);
    EXPECT_EQ(model->rebuild_failure_text, nullptr);

    // A non-empty blocker text turns off the automatic download, and both texts are copied into
    // the model.
    config->toolchain_download_blocker = "Toolchain download is not available in this build.";
    config->rebuild_failure_text = "The last rebuild failed.\nLog: build/ostrel_rebuild.log";
    init();
    EXPECT_EQ(model->toolchain_auto_download, 0) << "without a download the step starts on the zip row";
    EXPECT_STREQ(model->toolchain_download_blocker, "Toolchain download is not available in this build.");
    EXPECT_STREQ(model->rebuild_failure_text, "The last rebuild failed.\nLog: build/ostrel_rebuild.log");
    // Empty strings count as absent: the download is automatic again and the failure text goes
    // back to null.
    config->toolchain_download_blocker = "";
    config->rebuild_failure_text = "";
    init();
    EXPECT_EQ(model->toolchain_auto_download, 1) << "an empty text is no reason";
    EXPECT_EQ(model->rebuild_failure_text, nullptr);
}

// Only player 0 gets keyboard defaults, at least twelve of them for the fixture console. Other
// players' keys, pad bindings and hotkeys start unbound or empty.
TEST_F(InitFixture, DefaultBindingLabels) {
    init();
    EXPECT_STREQ(model->key_labels[0][0], "Up");
    EXPECT_STREQ(model->key_labels[0][11], "RShift");
    EXPECT_STREQ(model->key_labels[1][0], "(unbound)");
    EXPECT_STREQ(model->pad_labels[0][3], "(unbound)");
    EXPECT_STREQ(model->hotkey_labels[0], "");
    // For this console key slot 12 has no default binding.
    config->console_name = "PLAYSTATION";
    init();
    EXPECT_STREQ(model->key_labels[0][12], "(unbound)");
}

}  // namespace
