// The host describes the game, the launcher builds its model from that
// description: the ROM and its headered copy are verified against the
// descriptor's digest, and the model offers exactly the rows the host can
// carry out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/config/host_config.h"
#include "host/rom/launcher_bridge.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "runtime/system/hash.h"
#include "tests/support/test_paths.h"

namespace {

// Fixture that hashes the test ROM, puts that digest into both a game descriptor and a one-entry
// catalog, binds them to the bridge and lets the launcher describe itself before each test. Each
// test then only has to build a model.
class DescribedModel : public ::testing::Test {
protected:
    void SetUp() override {
        rom_path = test_rom_path("flat", "decimal");
        // An ASSERT inside SetUp stops the test before any hashing is done on an empty buffer. The
        // streamed path names the missing file in the failure.
        ASSERT_TRUE(read_file_bytes(rom_path, &rom)) << rom_path;
        uint8_t digest[32];
        // SHA-256 gives 32 bytes. bytes_to_hex turns them into 64 hex digits plus a NUL, which is
        // why sha_hex holds 65 chars.
        sha256_buf(rom.data(), rom.size(), digest);
        bytes_to_hex(digest, sizeof digest, sha_hex);
        // Resets the descriptor to value-initialised, so every field not set below is zero and
        // counts as not offered.
        descriptor = game_descriptor{};
        descriptor.display_name = "Mossel";
        descriptor.expected_sha256 = sha_hex;
        // Two players becomes the model's player_count. The four flags set to 1 below are what
        // make the aspect, shaders, rewind and in-game launcher hotkey rows expected as offered.
        descriptor.players = 2;
        descriptor.aspect_option = 1;
        descriptor.shader_option = 1;
        descriptor.rewind_offered = 1;
        descriptor.ingame_launcher = 1;
        // The catalog entry shares the descriptor's digest, so the ROM identifies as "Mossel
        // (USA)" and not as the descriptor's display name. The three trailing fields stay null.
        catalog[0] = {"Mossel (USA)", sha_hex, nullptr, nullptr, nullptr};
        // The count 1 matches the catalog's single element.
        launcher_bridge_bind(&descriptor, catalog, 1);
        launcher_describe(settings.get(), config.get(), nullptr, 0);
    }
    // Unbinds after each test, so no later test sees a binding into this fixture's descriptor and
    // catalog once they are destroyed.
    void TearDown() override { launcher_bridge_bind(nullptr, nullptr, 0); }

    std::string rom_path;
    std::string rom;
    char sha_hex[65] = {};
    game_descriptor descriptor{};
    known_rom catalog[1] = {};
    std::unique_ptr<launcher_settings> settings = std::make_unique<launcher_settings>();
    std::unique_ptr<launcher_config> config = std::make_unique<launcher_config>();
    std::unique_ptr<launcher_model> model = std::make_unique<launcher_model>();
};

// The same bytes verify both as the plain file and behind a 512-byte zero prefix. So the digest
// compared is the one without that header, while the result path stays exactly the path that was
// passed in.
TEST_F(DescribedModel, TheRomAndItsHeaderedCopyAreVerified) {
    launcher_model_init(model.get(), settings.get(), config.get(), rom_path.c_str());
    EXPECT_EQ(model->identity, identity_verified) << model->identity_message;
    EXPECT_STREQ(model->identified_as, "Mossel (USA)");
    EXPECT_STREQ(launcher_result_rom_path(model.get()), rom_path.c_str());

    const std::string headered = test_temp_dir("described_model") + "/mossel.smc";
    // A 512-byte zero prefix followed by the ROM. A whole-file hash of this differs from the
    // descriptor's digest, so verification must hash past the prefix.
    write_test_file(headered, std::string(512, '\0') + rom);
    // The model is initialised a second time in place, so init must replace the earlier identity
    // rather than keep it.
    launcher_model_init(model.get(), settings.get(), config.get(), headered.c_str());
    EXPECT_EQ(model->identity, identity_verified) << model->identity_message;
}

TEST_F(DescribedModel, TheSnesModelOffersExactlyTheHostsRows) {
    // With no path hint, title, noun, player count and profile all come from the bound descriptor
    // and the config.
    launcher_model_init(model.get(), settings.get(), config.get(), nullptr);
    EXPECT_STREQ(model->profile->id, "snes");
    EXPECT_STREQ(model->title, "Mossel");
    EXPECT_STREQ(model->media_noun, "ROM");
    EXPECT_EQ(model->player_count, 2);
    // The mods pointer is compared by identity: the model points at the config's mods rather than
    // owning its own, and it must not be null.
    EXPECT_EQ(model->mods, config->mods);
    EXPECT_NE(model->mods, nullptr);

    // Pairs each offered flag with its expected value and a name, so a failing row names itself in
    // the loop's message.
    struct row {
        const char* name;
        uint8_t offered;
        uint8_t expected;
    };
    const launcher_model& m = *model;
    // Only the first seven rows are expected on. Shaders, rewind and the hotkey follow the
    // descriptor's flags from SetUp; every other row, netplay and jobs included, must stay off for
    // this host.
    const row rows[] = {
        {"renderer", m.renderer_feature, 1},
        {"VSync", m.vsync_feature, 1},
        {"frame blending", m.frame_blend_feature, 1},
        {"run-ahead", m.run_ahead_feature, 1},
        {"shaders", m.shader_feature, 1},
        {"rewind", m.rewind_feature, 1},
        {"in-game launcher hotkey", m.ingame_launcher_hotkey, 1},
        {"MSU-1", m.msu1_feature, 0},
        {"window sizes", m.window_size_feature, 0},
        {"supersampling", m.supersampling_feature, 0},
        {"antialiasing", m.antialiasing_feature, 0},
        {"texture filter", m.texture_filter_feature, 0},
        {"screen model", m.screen_model_feature, 0},
        {"presentation target", m.presentation_target_feature, 0},
        {"HQ SPU", m.hq_spu_feature, 0},
        {"skip FMVs", m.skip_fmv_feature, 0},
        {"FMV filter", m.fmv_filter_feature, 0},
        {"BIOS", m.bios_feature, 0},
        {"pad variants", m.pad_variant_feature, 0},
        {"mouse", m.mouse_feature, 0},
        {"gyro", m.gyro_feature, 0},
        {"sharp scaling", m.sharp_scaling_feature, 0},
        {"affine smoothing", m.affine_smoothing_feature, 0},
        {"scanlines", m.scanlines_feature, 0},
        {"stylus", m.stylus_feature, 0},
        {"Zapper", m.zapper_feature, 0},
        {"solar", m.solar_feature, 0},
        {"integer scaling", m.integer_scaling_feature, 0},
        {"HD textures", m.hd_textures_feature, 0},
        {"ROM patching", m.patch_feature, 0},
        {"render thread", m.render_thread_feature, 0},
        {"netplay", m.netplay_on, 0},
        {"jobs", m.jobs_present, 0},
    };
    for (const row& r : rows) EXPECT_EQ(r.offered, r.expected) << r.name;
    // The aspect option shows up as a config flag, not as a model row.
    EXPECT_EQ(config->display_aspect_feature, 1);
    // ASSERT rather than EXPECT, because the next line indexes aspect_names[1] and needs at least
    // two names.
    ASSERT_EQ(m.aspect_count, 3);
    EXPECT_STREQ(m.aspect_names[1], "8:7 (Square pixels)");
    EXPECT_STREQ(m.aspect_label, "Display aspect");
    // The renderer count is copied from the config, not recounted.
    EXPECT_EQ(m.renderer_count, config->renderer_count);
}

}  // namespace
