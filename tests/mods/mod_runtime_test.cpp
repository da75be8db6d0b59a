// The plain entry points: state transitions, failure reporting and the
// plugin walks.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "mods/game/apu_write_filter.h"
#include "mods/catalog/mod_manager.h"
#include "mods/game/mod_plugin_registries.h"
#include "mods/catalog/mod_rom_catalog.h"
#include "mods/game/mod_runtime.h"
#include "mods/game/synthetic_sram.h"
#include "tests/mods/plugin_hook_fakes.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Every test initialises with this 64-character lowercase digest; TargetIdentityIsChecked shows
// that the same length in uppercase, a shorter string or a null is refused.
const std::string sha(64, 'a');

// The hook lists and the manager are process-wide, so TearDown empties all three lists and swaps
// in a default manager; otherwise hooks or an initialised manager from one test would carry into
// the next.
struct runtime_test : testing::Test {
    std::string dir = test_temp_dir("mod_runtime");
    void TearDown() override {
        mod_frame_tick_hooks().clear();
        mod_apu_write_filters().clear();
        mod_activation_hooks().clear();
        mod_manager_instance() = mod_manager{};
    }
};

// Each pair breaks the identity one way: empty game id, uppercase digest, null digest, null game
// id, and a three-character digest. Every one must return 0 and leave the same message.
TEST_F(runtime_test, TargetIdentityIsChecked) {
    const std::string upper(64, 'A');
    for (const auto& [game, digest] : {std::pair<const char*, const char*>{"", sha.c_str()}, {"game", upper.c_str()},
                                       {"game", nullptr}, {nullptr, sha.c_str()}, {"game", "abc"}}) {
        EXPECT_EQ(snes_mod_runtime_initialize_c(dir.c_str(), game, digest), 0);
        EXPECT_STREQ(snes_mod_runtime_last_error_c(), "invalid SNES mod target identity");
    }
}

// With no initialised manager, commit still returns 1 for a missing path and for null, and writes
// no state.toml.
TEST_F(runtime_test, CommitBeforeInitialiseDoesNothing) {
    EXPECT_EQ(snes_mod_runtime_commit_c("/no/such/rom"), 1);
    EXPECT_EQ(snes_mod_runtime_commit_c(nullptr), 1);
    EXPECT_FALSE(fs::exists(dir + "/state.toml"));
}

// A good init marks the manager initialised, registers the built-in package, clears the error and
// creates the packages folder.
TEST_F(runtime_test, InitialiseScansAndAFailedOneStartsOver) {
    ASSERT_EQ(snes_mod_runtime_initialize_c(dir.c_str(), "game", sha.c_str()), 1) << snes_mod_runtime_last_error_c();
    EXPECT_TRUE(mod_manager_instance().initialized);
    EXPECT_EQ(mod_manager_instance().packages.size(), 1u);  // the built-in package
    EXPECT_STREQ(snes_mod_runtime_last_error_c(), "");
    EXPECT_TRUE(fs::is_directory(dir + "/packages"));

    // A failed second init leaves the manager uninitialised, so there is no launcher provider and
    // commit falls back to the do-nothing path.
    EXPECT_EQ(snes_mod_runtime_initialize_c(dir.c_str(), "", sha.c_str()), 0);
    EXPECT_FALSE(mod_manager_instance().initialized);
    EXPECT_EQ(snes_mod_runtime_launcher_provider_c(), nullptr);
    EXPECT_EQ(snes_mod_runtime_commit_c("/no/such/rom"), 1);
}

// The launcher's table while the manager is not initialised: nothing to
// list or install, and an error that says why, prefixed once.
TEST_F(runtime_test, UnavailableTableSaysWhy) {
    // Starting from a default manager makes the first message the bare, never-initialised form.
    mod_manager_instance() = mod_manager{};
    const mod_provider* table = snes_mod_runtime_unavailable_provider_c();
    EXPECT_EQ(table->provider_install, nullptr);
    EXPECT_EQ(table->provider_package_count, nullptr);
    EXPECT_STREQ(table->archive_extension, ".rededed");
    EXPECT_STREQ(table->provider_error(table->user_data), "Mods are unavailable.") << "never initialised";
    // An empty digest fails init; the table's error then joins the prefix and the manager's last
    // error with ": ".
    EXPECT_EQ(snes_mod_runtime_initialize_c(dir.c_str(), "game", ""), 0);
    EXPECT_STREQ(table->provider_error(table->user_data),
                 "Mods are unavailable: invalid SNES mod target identity");
    // A last_error that already carries the prefix comes back unchanged, not prefixed a second
    // time.
    mod_manager_instance().last_error = "Mods are unavailable: unknown exception";
    EXPECT_STREQ(table->provider_error(table->user_data), "Mods are unavailable: unknown exception");
}

// Two zeroed rows; only count, rows and generation are read. A negative count and a null row
// pointer both leave an empty catalog, and each of the three calls bumps generation by one, hence
// before + 3.
TEST_F(runtime_test, RomCatalogCountsAndGeneration) {
    const known_rom rows[2] = {};
    const uint32_t before = mod_rom_catalog.generation;
    snes_mod_runtime_set_rom_catalog_c(rows, 2);
    EXPECT_EQ(mod_rom_catalog.count, 2);
    snes_mod_runtime_set_rom_catalog_c(rows, -1);
    EXPECT_EQ(mod_rom_catalog.count, 0);
    EXPECT_EQ(mod_rom_catalog.rows, nullptr);
    snes_mod_runtime_set_rom_catalog_c(nullptr, 3);
    EXPECT_EQ(mod_rom_catalog.count, 0);
    EXPECT_EQ(mod_rom_catalog.generation, before + 3);
}

// One hook throws a std::exception with a message, the other throws a bare int, so both branches
// of the failure report are reached.
void throwing_tick() { throw std::runtime_error("hook broke"); }
bool throwing_filter(uint16_t, uint8_t) { throw 7; }

TEST_F(runtime_test, PluginWalks) {
    // With empty lists the write is not consumed (0) and the tick does nothing.
    EXPECT_EQ(snes_mod_runtime_filter_apu_write_c(0x2140, 1), 0);
    snes_mod_runtime_frame_tick_c();

    ticks = 0;
    // The null entry is skipped, the first counting_tick makes ticks 1, throwing_tick ends the
    // walk, and the message goes both to stderr and into last_error with the unavailable prefix.
    mod_frame_tick_hooks() = {nullptr, counting_tick, throwing_tick, counting_tick};
    testing::internal::CaptureStderr();
    snes_mod_runtime_frame_tick_c();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "mods: snes_mod_runtime_frame_tick_c failed: hook broke\n");
    EXPECT_EQ(ticks, 1);  // the rest of that frame's hooks are skipped
    EXPECT_STREQ(snes_mod_runtime_last_error_c(), "Mods are unavailable: hook broke");

    // The null filter is skipped and consume_2140 consumes only address 0x2140, so 0x2141 passes
    // through.
    mod_apu_write_filters() = {nullptr, consume_2140};
    EXPECT_EQ(snes_mod_runtime_filter_apu_write_c(0x2140, 1), 1);
    EXPECT_EQ(snes_mod_runtime_filter_apu_write_c(0x2141, 1), 0);
    // throwing_filter throws int 7 before consume_2140 runs, so the write counts as not consumed
    // and the report falls back to "unknown exception".
    mod_apu_write_filters() = {throwing_filter, consume_2140};
    testing::internal::CaptureStderr();
    EXPECT_EQ(snes_mod_runtime_filter_apu_write_c(0x2140, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "mods: snes_mod_runtime_filter_apu_write_c failed: unknown exception\n");
}

// Uninitialised, activation changes nothing. Once initialised it empties the tick and filter
// lists, keeps both activation hooks listed, and calls the non-null activation hook and then the
// committed plugin's function, so ticks reaches 2.
TEST_F(runtime_test, ActivationEmptiesTheListsOnlyWhenInitialised) {
    mod_frame_tick_hooks() = {counting_tick};
    snes_mod_runtime_activate_plugins_c();
    EXPECT_EQ(mod_frame_tick_hooks().size(), 1u);  // not initialised: nothing happens

    ASSERT_EQ(snes_mod_runtime_initialize_c(dir.c_str(), "game", sha.c_str()), 1);
    ticks = 0;
    mod_activation_hooks() = {counting_tick, nullptr};
    mod_apu_write_filters() = {consume_2140};
    mod_manager_instance().committed_plan.active_plugins = {{"p.plugin", "p", "f", counting_tick}};
    snes_mod_runtime_activate_plugins_c();
    EXPECT_TRUE(mod_frame_tick_hooks().empty());
    EXPECT_TRUE(mod_apu_write_filters().empty());
    EXPECT_EQ(mod_activation_hooks().size(), 2u);
    EXPECT_EQ(ticks, 2);  // the activation hook, then the committed plan's plugin
    EXPECT_EQ(snes_mod_runtime_synthetic_sram_size_c(), 0);
}

}  // namespace
