/*
 * Exercises the launcher bridge. It fills a launcher_settings record and a launcher_config game
 * record from g_config and a bound game_descriptor, then writes edited settings back into g_config
 * and config.ini. SetUp binds a descriptor plus a two-row known_rom catalog, then writes an empty
 * config.ini in a temporary directory and loads it. describe calls launcher_describe on the
 * fixture's records, and apply calls launcher_settings_apply with the same path; stderr is
 * captured around loads and applies to keep parser messages out. TearDown unbinds, restores two
 * players and default config, and clears pad_source_ids. The last test checks system_profile_apply
 * and the console id predicates without the fixture.
 */
#include "host/rom/launcher_bridge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/config/config_read.h"
#include "host/mode7_hd/hd_mode7_feature.h"
#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "host/input/pad_source_ids.h"
#include "host/video/renderer_choice.h"
#include "launcher/core/config_ini/config_ini.h"
#include "tests/support/test_paths.h"

namespace {

// Upper and lower case are mixed within the digest, so tests can show that digest comparisons
// ignore the case of hex letters.
const char* const kSha = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
const char* const kOtherSha = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

// The hook stores the record it was given and the player count it saw, then overwrites theme_key
// so a test can confirm it ran after the rest of describe.
launcher_config* hook_saw = nullptr;
int hook_saw_players = -1;
void model_hook(launcher_config* config) {
    hook_saw = config;
    hook_saw_players = config->player_count;
    config->theme_key = "custom";
}

// A provider table whose package count comes from factory_packages; the descriptor's factory
// returns it, so describe has a real table to wrap.
mod_provider factory_table;
int factory_packages = 0;
int32_t factory_package_count(void*) { return factory_packages; }
const mod_provider* provider_factory() { return &factory_table; }

class LauncherBridge : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_temp_dir("launcher_bridge");
        config_path = dir + "/config.ini";
        descriptor = game_descriptor{};
        descriptor.display_name = "Mossel";
        descriptor.region = "USA";
        descriptor.expected_sha256 = kSha;
        descriptor.expected_crc32 = "DEADBEEF";
        descriptor.players = 2;
        descriptor.aspect_option = 1;
        descriptor.shader_option = 1;
        descriptor.rewind_offered = 1;
        descriptor.sram_path_text = "saves/";
        descriptor.launcher_model_hook = model_hook;
        // The second row holds kSha's digest in a different letter case together with the
        // descriptor's CRC, and the first row holds a different digest.
        catalog = {{"Mossel (Japan)", kOtherSha, nullptr, nullptr, nullptr},
                   {"Mossel (USA)", "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF",
                    nullptr, "DEADBEEF", nullptr}};
        launcher_bridge_bind(&descriptor, catalog.data(), static_cast<int>(catalog.size()));
        config_set_player_count(2);
        load_config("");
        hook_saw = nullptr;
    }
    void TearDown() override {
        launcher_bridge_bind(nullptr, nullptr, 0);
        config_set_player_count(2);
        config_set_defaults();
        for (int32_t& id : pad_source_ids) id = 0;
    }

    void load_config(const std::string& text) {
        std::FILE* f = std::fopen(config_path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        testing::internal::CaptureStderr();
        config_load(config_path.c_str());
        testing::internal::GetCapturedStderr();
    }
    void describe(int in_game = 0) {
        launcher_describe(&settings, &config, config_path.c_str(), in_game);
    }
    void apply() {
        testing::internal::CaptureStderr();
        launcher_settings_apply(&settings, config_path.c_str());
        testing::internal::GetCapturedStderr();
    }

    std::string dir, config_path;
    game_descriptor descriptor;
    std::vector<known_rom> catalog;
    launcher_settings settings;
    launcher_config config;
};

TEST_F(LauncherBridge, DeadZoneTenPercentRoundTrip) {
    struct describe_case {
        int32_t deadzone;
        int32_t percent;
    };
    // A deadzone of 0..32767 is described as a rounded percentage, copied into all eight player
    // slots: 10000 is 30.5% and reads 31, and 3277 reads 10.
    const describe_case described[] = {{3277, 10}, {0, 0}, {32767, 100}, {10000, 31}, {16383, 50}};
    for (const auto& c : described) {
        g_config.gamepad_deadzone = c.deadzone;
        describe();
        for (int p = 0; p < 8; ++p) EXPECT_EQ(settings.deadzone[p], c.percent) << c.deadzone;
    }
    struct apply_case {
        int32_t percent;
        int32_t deadzone;
    };
    // Percentages are clamped to 0..100 before converting back with rounding. 50% is 16383.5 and
    // becomes 16384, so 16383 does not survive a round trip exactly.
    const apply_case applied[] = {{10, 3277}, {0, 0}, {100, 32767}, {50, 16384},
                                  {250, 32767}, {-5, 0}, {2000000000, 32767}};
    for (const auto& c : applied) {
        describe();
        settings.deadzone[0] = c.percent;
        apply();
        EXPECT_EQ(g_config.gamepad_deadzone, c.deadzone) << c.percent;
    }
}

TEST_F(LauncherBridge, VSyncModesSurviveDescribeAndApply) {
    struct vsync_case {
        uint8_t config;
        int32_t launcher;
    };
    // The launcher numbers vsync differently from config.ini: config 1 is launcher 1, 0 is 2 and 2
    // is 3. Setting g_config to 9 before apply proves that the stored value comes from the
    // settings.
    const vsync_case cases[] = {{1, 1}, {0, 2}, {2, 3}};
    for (const auto& c : cases) {
        g_config.vsync = c.config;
        describe();
        EXPECT_EQ(settings.vsync_mode, c.launcher);
        g_config.vsync = 9;
        apply();
        EXPECT_EQ(g_config.vsync, c.config);
    }
    describe();
    settings.vsync_mode = 0;  // anything else means on
    apply();
    EXPECT_EQ(g_config.vsync, 1);
}

TEST_F(LauncherBridge, DescribeFillsTheSettingsAndLeavesEveryOtherByteZero) {
    load_config(
        "[Graphics]\nOutputMethod = OpenGL\nWindowScale = 0\nFullscreen = 1\nIgnoreAspectRatio = 1\n"
        "LinearFiltering = 1\nDisplayAspect = 8:7\nShader = shaders/crt.glslp\nFrameBlend = 1\n"
        "[Sound]\nVolume = 70\nAudioFreq = 48000\n[General]\nSkipLauncher = 1\nRunAhead = 2\n"
        "[Rewind]\nDepth = 30\nInterval = 3\nEnabled = 0\n");
    // Filling with 0xAB shows that describe clears the whole record before writing its fields.
    std::memset(&settings, 0xAB, sizeof settings);
    describe();
    EXPECT_EQ(settings.output_method, 2);
    EXPECT_EQ(settings.window_scale, 2) << "0 is described as 2";
    EXPECT_EQ(settings.fullscreen, 1);
    EXPECT_EQ(settings.ignore_aspect_ratio, 1);
    EXPECT_EQ(settings.linear_filter, 1);
    EXPECT_EQ(settings.audio_enabled, 1);
    EXPECT_EQ(settings.sample_rate, 48000);
    EXPECT_EQ(settings.volume, 70);
    EXPECT_EQ(settings.skip_launcher, 1);
    EXPECT_EQ(settings.aspect_index, 1);
    EXPECT_EQ(settings.rewind_depth, 30);
    EXPECT_EQ(settings.rewind_interval, 3);
    EXPECT_EQ(settings.rewind_enabled, 0);
    EXPECT_STREQ(settings.shader_path, "shaders/crt.glslp");
    EXPECT_EQ(settings.frame_blend, 1);
    EXPECT_EQ(settings.run_ahead, 2);
    EXPECT_EQ(settings.renderer_index, 1) << "OpenGL";

    // Every field the host does not describe stays zero: clear the ones it
    // does in a copy and the whole record must read zero.
    launcher_settings rest = settings;
    // Every field that describe writes is zeroed in the copy, so any nonzero byte left means
    // describe failed to clear it.
    rest.output_method = rest.window_scale = rest.fullscreen = rest.ignore_aspect_ratio = 0;
    rest.linear_filter = rest.audio_enabled = rest.sample_rate = rest.volume = 0;
    std::memset(rest.input_source, 0, sizeof rest.input_source);
    std::memset(rest.deadzone, 0, sizeof rest.deadzone);
    rest.skip_launcher = rest.aspect_index = rest.renderer_index = 0;
    rest.rewind_depth = rest.rewind_interval = rest.rewind_enabled = 0;
    std::memset(rest.shader_path, 0, sizeof rest.shader_path);
    rest.vsync_mode = rest.frame_blend = rest.run_ahead = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&rest);
    for (size_t i = 0; i < sizeof rest; i++) ASSERT_EQ(bytes[i], 0) << "offset " << i;
    EXPECT_EQ(settings.netplay_session.active, 0);
    for (int32_t device : settings.pad_index_plus1) EXPECT_EQ(device, 0);
    // The launcher's import table reads by offset: spot-check raw bytes.
    int32_t raw;
    // Reads raw int32 values at fixed offsets and compares them with values set by the config text
    // above, so a change to the record layout fails here.
    std::memcpy(&raw, reinterpret_cast<uint8_t*>(&settings) + 36, 4);
    EXPECT_EQ(raw, 70);
    std::memcpy(&raw, reinterpret_cast<uint8_t*>(&settings) + 11040, 4);
    EXPECT_EQ(raw, 1);
}

TEST_F(LauncherBridge, ApplyRoundTripKeepsTheSettings) {
    load_config(
        "[Graphics]\nOutputMethod = OpenGL\nWindowScale = 3\nFullscreen = 2\nDisplayAspect = 1:1\n"
        "VSync = adaptive\nFrameBlend = 1\n[Sound]\nVolume = 40\nAudioFreq = 44100\n"
        "[General]\nRunAhead = 1\n[Rewind]\nDepth = 20\nInterval = 4\nEnabled = 0\n"
        "[GamepadMap]\nGamepadDeadzone = 6553\n");
    // before keeps the parsed output_method so the round trip can be compared without naming its
    // number. DisplayAspect 1:1 reads back as index 2, and adaptive vsync as 2.
    host_config before = g_config;
    describe();
    apply();
    EXPECT_EQ(g_config.output_method, before.output_method);
    EXPECT_EQ(g_config.window_scale, 3);
    EXPECT_EQ(g_config.fullscreen, 2);
    EXPECT_EQ(g_config.display_aspect, 2);
    EXPECT_EQ(g_config.vsync, 2);
    EXPECT_EQ(g_config.frame_blend, 1);
    EXPECT_EQ(g_config.volume, 40u);
    EXPECT_EQ(g_config.audio_freq, 44100);
    EXPECT_EQ(g_config.run_ahead, 1);
    EXPECT_EQ(g_config.rewind_depth, 20);
    EXPECT_EQ(g_config.rewind_interval, 4);
    EXPECT_EQ(g_config.rewind_enabled, 0);
    EXPECT_EQ(g_config.gamepad_deadzone, 6553) << "20% both ways";
    EXPECT_STREQ(g_config.renderer, "opengl");
}

TEST_F(LauncherBridge, ApplyRewritesConfigIni) {
    describe();
    settings.frame_blend = 1;
    // apply clamps the volume to 100 and rewrites config.ini; the reload after config_set_defaults
    // must read it back with frame blending on.
    settings.volume = 150;
    apply();
    EXPECT_EQ(g_config.volume, 100u) << "clamped";
    EXPECT_EQ(mix_gain.load(), 128);
    config_set_defaults();
    testing::internal::CaptureStderr();
    config_load(config_path.c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_config.frame_blend, 1);
    EXPECT_EQ(g_config.volume, 100u);
    describe();
    settings.volume = 50;
    apply();
    EXPECT_EQ(mix_gain.load(), 64) << "(50 x 128 + 50) / 100";
}

// The launcher's whole close (its export of changed keys, then the host's
// apply) over a config.ini with a broken [Graphics header: the next start
// reads what the launcher set.
TEST_F(LauncherBridge, LauncherSettingsLastPastABrokenSectionHeader) {
    // The Graphics header lacks its closing bracket. The reload must still give scale 5 and
    // adaptive vsync (3 in the launcher, 2 in g_config) while keeping Volume 40.
    load_config("[Graphics\nWindowScale = 2\nVSync = 0\n[Sound]\nVolume = 40\n");
    describe();
    config.console_name = "Super Nintendo";
    config_ini_import(&settings, &config);
    // Copying the imported settings as baseline before editing makes window_scale and vsync_mode
    // the only differences that config_ini_export sees.
    const launcher_settings baseline = settings;
    settings.window_scale = 5;
    settings.vsync_mode = 3;  // adaptive
    ASSERT_TRUE(config_ini_export(&settings, &baseline, &config));
    apply();
    config_set_defaults();
    testing::internal::CaptureStderr();
    config_load(config_path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_config.window_scale, 5) << read_test_file(config_path);
    EXPECT_EQ(g_config.vsync, 2);
    EXPECT_EQ(g_config.volume, 40u);
    EXPECT_NE(err.find(":1: Invalid .ini section [Graphics"), std::string::npos) << "still reported: " << err;
    EXPECT_EQ(read_test_file(config_path).rfind("[Graphics\nWindowScale = 2\nVSync = 0\n", 0), 0u)
        << "the lines under it are kept as the player wrote them";
}

TEST_F(LauncherBridge, PlayerSourcesFollowThePlayerCount) {
    // Player 3 has an explicit source of 1. Players 1 and 2 get 1 or 2 depending on whether their
    // gamepad is enabled, and player 4 has none, so it reads 0.
    load_config("[Controller]\nSourceP3 = 1\n[GamepadMap]\nEnableGamepad1 = 0\nEnableGamepad2 = 1\n");
    describe();
    EXPECT_EQ(settings.input_source[0], 1) << "keyboard when no gamepad";
    EXPECT_EQ(settings.input_source[1], 2) << "gamepad when enabled";
    EXPECT_EQ(settings.input_source[2], 1) << "given in config.ini";
    EXPECT_EQ(settings.input_source[3], 0);

    settings.input_source[0] = 2;
    settings.input_source[2] = 2;
    // pad_index_plus1 holds a device index plus one. apply copies it into pad_source_ids only for
    // players within the player count.
    settings.pad_index_plus1[0] = 7;
    settings.pad_index_plus1[2] = 9;
    apply();
    EXPECT_EQ(g_config.source[0], 2);
    EXPECT_EQ(g_config.enable_gamepad[0], 1);
    EXPECT_EQ(g_config.source[2], 1) << "player 3 is beyond a player count of 2";
    EXPECT_EQ(g_config.enable_gamepad[2], 0);
    EXPECT_EQ(pad_source_ids[0], 7);
    EXPECT_EQ(pad_source_ids[2], 0);

    // Raising the player count to 4 lets the same settings reach player 3's source, gamepad flag
    // and pad id.
    config_set_player_count(4);
    apply();
    EXPECT_EQ(g_config.source[2], 2);
    EXPECT_EQ(g_config.enable_gamepad[2], 1);
    EXPECT_EQ(pad_source_ids[2], 9);
    settings.input_source[1] = 7;  // not a source: left alone
    apply();
    EXPECT_EQ(g_config.source[1], 2);
    EXPECT_EQ(g_config.enable_gamepad[1], 1);
    config_set_player_count(2);
}

TEST_F(LauncherBridge, AspectShaderAndRewindOnlyWhenTheGameOffersThem) {
    // With none of the three offered, describe leaves rewind depth at 0 and publishes no aspect
    // names and no aspect or shader feature. apply then ignores the launcher's values for them.
    descriptor.aspect_option = 0;
    descriptor.shader_option = 0;
    descriptor.rewind_offered = 0;
    g_config.display_aspect = 1;
    g_config.rewind_depth = 60;
    config_set_shader("a.glslp");
    describe();
    EXPECT_EQ(settings.rewind_depth, 0);
    EXPECT_EQ(config.aspect_names, nullptr);
    EXPECT_EQ(config.display_aspect_feature, 0);
    EXPECT_EQ(config.shader_feature, 0);
    settings.aspect_index = 2;
    settings.rewind_depth = 5;
    std::snprintf(settings.shader_path, sizeof settings.shader_path, "b.glslp");
    apply();
    EXPECT_EQ(g_config.display_aspect, 1) << "ignored without the aspect option";
    EXPECT_EQ(g_config.rewind_depth, 60);
    EXPECT_STREQ(g_config.shader, "a.glslp");

    descriptor.aspect_option = 1;
    descriptor.shader_option = 1;
    descriptor.rewind_offered = 1;
    describe();
    settings.aspect_index = 7;  // out of range: 4:3
    settings.rewind_depth = 0;    // not positive: kept
    settings.shader_path[0] = '\0';
    apply();
    EXPECT_EQ(g_config.display_aspect, 0);
    EXPECT_EQ(g_config.rewind_depth, 60);
    EXPECT_EQ(g_config.shader, nullptr) << "empty path clears the shader";
    // An unterminated path buffer is stored cut to 511 characters.
    std::memset(settings.shader_path, 'x', sizeof settings.shader_path);  // unterminated
    apply();
    ASSERT_NE(g_config.shader, nullptr);
    EXPECT_EQ(std::strlen(g_config.shader), 511u);
}

TEST_F(LauncherBridge, DescribeFillsTheGameRecord) {
    // Filling with 0xCD checks that describe sets or clears every field read below, including the
    // ones expected to be null.
    std::memset(&config, 0xCD, sizeof config);
    describe();
    EXPECT_STREQ(config.title, "Mossel");
    // The region is wrapped in parentheses for the label.
    EXPECT_STREQ(config.region_label, "(USA)");
    EXPECT_EQ(config.expected_crc32, 0xDEADBEEFu);
    EXPECT_EQ(config.has_expected_crc32, 1);
    ASSERT_NE(config.expected_sha256, nullptr);
    EXPECT_EQ(config.expected_sha256[0], 0x00);
    EXPECT_EQ(config.expected_sha256[10], 0xAA);
    EXPECT_EQ(config.expected_sha256_count, 1u);
    EXPECT_EQ(config.player_count, 2);
    EXPECT_STREQ(config.save_path, "saves/");
    EXPECT_STREQ(config.console_name, "SUPER NINTENDO");
    EXPECT_STREQ(config.media_noun, "ROM");
    EXPECT_EQ(launcher_config_get_i32(&config, 56), 0) << "the game's launcher word follows the profile";
    EXPECT_EQ(std::string(config.config_ini_path), config_path);
    EXPECT_EQ(config.renderer_feature, 1);
    EXPECT_EQ(config.vsync_feature, 1);
    EXPECT_EQ(config.frame_blend_feature, 1);
    EXPECT_EQ(config.run_ahead_feature, 1);
    EXPECT_EQ(config.rewind_feature, 1);
    EXPECT_EQ(config.shader_feature, 1);
    EXPECT_EQ(config.in_game, 0);
    EXPECT_EQ(config.display_aspect_feature, 1);
    ASSERT_EQ(config.aspect_count, 3);
    EXPECT_STREQ(config.aspect_names[1], "8:7 (Square pixels)");
    EXPECT_STREQ(config.aspect_label, "Display aspect");
    EXPECT_EQ(config.close_callback, nullptr);
    // At least Auto and OpenGL are offered, at indexes 0 and 1, which match renderer_index in
    // RendererIndexRoundTrip.
    EXPECT_GE(config.renderer_count, 2);
    EXPECT_STREQ(config.renderer_names[0], "Auto");
    EXPECT_STREQ(config.renderer_names[1], "OpenGL");
    EXPECT_EQ(std::string(config.dump_note).rfind("Headered (.smc) and headerless", 0), 0u);
    EXPECT_EQ(config.identify_fn, launcher_header_describe);
    EXPECT_EQ(config.identify_user_data, nullptr);
    ASSERT_EQ(config.known_dump_count, 2);
    EXPECT_STREQ(config.known_dumps[0].name, "Mossel (Japan)");
    EXPECT_EQ(config.known_dumps[0].accepted, 0);
    EXPECT_EQ(config.known_dumps[1].accepted, 1) << "same digest in other letter case";
    EXPECT_STREQ(config.known_dumps[1].crc32_text, "DEADBEEF");
    // The hook runs last and sees the finished record.
    EXPECT_EQ(hook_saw, &config);
    EXPECT_EQ(hook_saw_players, 2);
    EXPECT_STREQ(config.theme_key, "custom");
    EXPECT_EQ(config.netplay_view_fn, nullptr);
    EXPECT_EQ(config.defaults, nullptr) << "the host gives no factory defaults";

    // With in_game set, describe gives no save path.
    describe(1);
    EXPECT_EQ(config.save_path, nullptr);
    EXPECT_EQ(config.in_game, 1);
}

TEST_F(LauncherBridge, BadDigestsAndOwnAspectChoices) {
    // A seven-digit CRC and an empty region are rejected, and 0 players becomes 1. An own aspect
    // list replaces the built-in names under a different label and turns the display aspect
    // feature off.
    descriptor.expected_crc32 = "DEADBEE";
    descriptor.region = "";
    descriptor.players = 0;
    static const char* const choices[] = {"Wide", "Narrow"};
    descriptor.aspect_choices = choices;
    descriptor.aspect_choice_count = 2;
    descriptor.rom_help_text = "Own help.";
    describe();
    EXPECT_EQ(config.has_expected_crc32, 0);
    EXPECT_EQ(config.expected_sha256, nullptr);
    EXPECT_EQ(config.expected_sha256_count, 0u);
    EXPECT_EQ(config.region_label, nullptr);
    EXPECT_EQ(config.player_count, 1);
    EXPECT_EQ(config.aspect_names, choices);
    EXPECT_EQ(config.aspect_count, 2);
    EXPECT_STREQ(config.aspect_label, "Aspect ratio");
    EXPECT_EQ(config.display_aspect_feature, 0);
    EXPECT_STREQ(config.dump_note, "Own help.");
}

TEST_F(LauncherBridge, KnownDumpAcceptanceRules) {
    static const char* const aliases[] = {"aaaa", "BBBB"};
    descriptor.alias_sha1 = aliases;
    descriptor.alias_sha1_count = 2;
    struct accept_case {
        const char* what;
        const char* expected;
        known_rom row;
        int accepted;
    };
    // A full expected SHA-256 is compared with the row's digest, ignoring case for hex letters
    // only. Aliases are consulted only when the expected value is not a full digest; they are
    // matched against alias_sha1 in any case, and an empty alias never matches.
    const accept_case cases[] = {
        {"sha equal", kSha, {"r", kSha, nullptr, nullptr, nullptr}, 1},
        {"alias ignored with a full sha", kSha, {"r", kOtherSha, "aaaa", nullptr, nullptr}, 0},
        {"alias match, any case", "short", {"r", kOtherSha, "bbbb", nullptr, nullptr}, 1},
        {"no alias match", "short", {"r", nullptr, "cccc", nullptr, nullptr}, 0},
        {"empty sha1", nullptr, {"r", nullptr, "", nullptr, nullptr}, 0},
        {"non-hex letters exact", "g0112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff",
         {"r", "G0112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff", nullptr, nullptr,
          nullptr},
         0},
    };
    for (const auto& c : cases) {
        descriptor.expected_sha256 = c.expected;
        EXPECT_EQ(known_dump_matches(&c.row), c.accepted) << c.what;
    }
    EXPECT_EQ(known_dump_matches(nullptr), 0);
}

TEST_F(LauncherBridge, ProviderCopyIsRebuiltOnEveryDescribe) {
    // The factory table starts zeroed, so only its package count slot is set, and describe's
    // wrapper adds the built-in entry to it (2 + 1 = 3).
    std::memset(&factory_table, 0, sizeof factory_table);
    factory_table.provider_package_count = factory_package_count;
    descriptor.mod_provider_factory = provider_factory;
    factory_packages = 2;
    describe();
    ASSERT_NE(config.mods, nullptr);
    EXPECT_EQ(config.mods->provider_package_count(config.mods->user_data), 3);
    // With the count slot cleared, the rebuilt wrapper counts only the built-in package.
    factory_table.provider_package_count = nullptr;
    describe();
    EXPECT_EQ(config.mods->provider_package_count(config.mods->user_data), 1);
    descriptor.mod_provider_factory = nullptr;  // the mod manager has no table: built-in only
    describe();
    EXPECT_EQ(config.mods->provider_feature_count(config.mods->user_data), 1);
}

TEST_F(LauncherBridge, RendererIndexRoundTrip) {
    // With renderer "auto" the described index is 0; index 1 stores "opengl" with output method 2.
    std::snprintf(g_config.renderer, sizeof g_config.renderer, "%s", "auto");
    g_config.mode7_enabled = 0;
    describe();
    EXPECT_EQ(settings.renderer_index, 0);
    settings.renderer_index = 1;
    apply();
    EXPECT_STREQ(g_config.renderer, "opengl");
    EXPECT_EQ(g_config.output_method, 2);
    settings.renderer_index = 99;  // out of range: Auto, which follows Mode7Enabled
    apply();
    EXPECT_STREQ(g_config.renderer, "auto");
    EXPECT_EQ(g_config.output_method, 0);
}

// Ids are matched in any case against names and aliases. A known id sets console name, theme key
// and media noun and returns 1. An unknown or empty id returns 0, leaves console name and theme
// null, and sets media "ROM".
TEST(SystemProfile, ConsoleTable) {
    struct profile_case {
        const char* id;
        int known;
        const char* name;
        const char* theme;
        const char* media;
        size_t flag_offset;
        int32_t flag_value;
    };
    const profile_case cases[] = {
        {"PSX", 1, "PLAYSTATION", "psx", "Disc", 1196, 1},
        {"playstation", 1, "PLAYSTATION", "psx", "Disc", 668, 0},
        {"snes", 1, "SUPER NINTENDO", nullptr, "ROM", 56, 1},
        {"SuperNintendo", 1, "SUPER NINTENDO", nullptr, "ROM", 56, 1},
        {"gameboyadvance", 1, "GAME BOY ADVANCE", "gba", "ROM", 192, 1},
        {"n64", 1, "NINTENDO 64", "n64", "ROM", 156, 1},
        {"famicom", 1, "NINTENDO ENTERTAINMENT SYSTEM", "nes", "ROM", 340, 1},
        {"md", 1, "SEGA GENESIS", "genesis", "ROM", 132, 1},
        {"cgb", 1, "GAME BOY COLOR", "gbc", "ROM", 168, 1},
        {"dmg", 1, "GAME BOY", "gb", "ROM", 60, 1},
        {"ds", 1, "NINTENDO DS", "nds", "ROM", 760, 2},
        {"gg", 1, "MASTER SYSTEM", nullptr, "ROM", 0, 0},
        {"virtualboy", 1, "VIRTUAL BOY", nullptr, "ROM", 0, 0},
        {"snes9", 0, nullptr, nullptr, "ROM", 0, 0},
        {"", 0, nullptr, nullptr, "ROM", 0, 0},
    };
    for (const auto& c : cases) {
        launcher_config config{};
        config.theme_key = "old";
        // Four 0x77 bytes are planted at offset 668 before each call, so a profile that clears
        // that int32, as playstation does, reads 0.
        std::memset(reinterpret_cast<uint8_t*>(&config) + 668, 0x77, 4);
        EXPECT_EQ(system_profile_apply(c.id, &config), c.known) << c.id;
        EXPECT_STREQ(config.console_name, c.name) << c.id;
        EXPECT_STREQ(config.theme_key, c.theme) << c.id;
        EXPECT_STREQ(config.media_noun, c.media) << c.id;
        if (c.flag_offset) {
            EXPECT_EQ(launcher_config_get_i32(&config, c.flag_offset), c.flag_value) << c.id;
        }
    }
    // A null record makes even a known id return 0.
    EXPECT_EQ(system_profile_apply("snes", nullptr), 0);

    launcher_config ds{};
    system_profile_apply("nds", &ds);
    const char* const* names;
    // Reads the pointer stored at offset 752 of the DS record, which points to the names the
    // profile installs.
    std::memcpy(&names, reinterpret_cast<uint8_t*>(&ds) + 752, sizeof names);
    EXPECT_STREQ(names[0], "Virtual Stylus");
    EXPECT_STREQ(names[1], "Virtual Stylus Tap");

    // The predicates accept aliases such as SFC, ps1 and megadrive in any case, and gbc is not
    // counted as gb.
    EXPECT_EQ(console_id_is_snes("SFC"), 1);
    EXPECT_EQ(console_id_is_gb("gbc"), 0);
    EXPECT_EQ(console_id_is_gbc("GBC"), 1);
    EXPECT_EQ(console_id_is_nds(nullptr), 0);
    EXPECT_EQ(console_id_is_psx("ps1"), 1);
    EXPECT_EQ(console_id_is_genesis("megadrive"), 1);
    EXPECT_EQ(console_id_is_nes("nintendoentertainmentsystem"), 1);
}

}  // namespace
