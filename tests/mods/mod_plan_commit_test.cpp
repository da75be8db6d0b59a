// The plan's diagnostics, and what a commit writes, freezes and publishes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mods/catalog/mod_commit.h"
#include "mods/catalog/mod_plan.h"
#include "platform/env.h"
#include "runtime/system/hash.h"
#include "runtime/recomp/variant_registry.h"
#include "tests/mods/mod_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Lowercase hex of the SHA-256, two digits per byte with the high nibble first, in the same form
// as the manager's rom_sha256, so a ROM file with these bytes matches.
std::string hex_of(const std::string& bytes) {
    uint8_t digest[32];
    sha256(bytes.data(), bytes.size(), digest);
    std::string hex;
    for (uint8_t b : digest) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

// Five diagnostics come back in this order: other's target, p's two requirements, p's required
// folder, then p's plugin. quiet's feature is never enabled, so its missing requirement is not
// reported.
TEST(ModPlan, EachDiagnosticKind) {
    mod_manager manager = fixture_manager();
    mod_manifest other = fixture_package("other", "Other");
    // A hash unlike the manager's makes other's target fail.
    other.targets[0].rom_sha256 = std::string(64, 'e');
    fixture_feature(other, "f").requires_refs = {"absent/x"};  // skipped: the target fails first
    mod_manifest p = fixture_package("p", "Pack");
    // main requires one feature of its own package that will be switched off and one that does not
    // exist.
    fixture_feature(p, "main").requires_refs = {"p/off", "p/ghost"};
    fixture_feature(p, "off", "Off");
    mod_resource pack;
    pack.feature = "main";
    pack.id = "music";
    pack.format = "folder";
    p.resources.push_back(pack);
    // The second resource copies the first but is optional, so only music, which has no folder
    // selected, is reported.
    pack.id = "optional";
    pack.required = false;
    p.resources.push_back(pack);
    // trusted.one is not registered as a trusted plugin here, which gives the fifth diagnostic.
    p.features[0].plugins = {"trusted.one"};
    mod_manifest quiet = fixture_package("quiet");
    fixture_feature(quiet, "disabled").requires_refs = {"absent/x"};
    for (const mod_manifest& m : {other, p, quiet}) fixture_install(manager, m);
    fixture_enable(manager, "other", "f");
    fixture_enable(manager, "p", "main");
    // main is enabled first and off is switched off afterwards, leaving main depending on a
    // disabled feature.
    mod_switch_feature_off(manager, *mod_manager_active_manifest(manager, "p"), fixture_find(manager, "p", "off"));

    const mod_plan plan = mod_manager_build_plan(manager);
    EXPECT_FALSE(plan.ok);
    ASSERT_EQ(plan.diagnostics.size(), 5u);
    const mod_diagnostic& target = plan.diagnostics[0];
    EXPECT_EQ(target.package_id, "other");
    EXPECT_EQ(target.key, "target:game");
    EXPECT_EQ(target.message, "This feature does not support the selected stock ROM.");
    EXPECT_EQ(plan.diagnostics[1].key, "requires:p/off");
    EXPECT_EQ(plan.diagnostics[1].message, "Requires Pack (Off), which is turned off.");
    EXPECT_EQ(plan.diagnostics[1].related_a, "p");
    EXPECT_EQ(plan.diagnostics[1].related_b, "off");
    // For a reference that is not installed, the plain package/feature text is shown and related_a
    // stays empty.
    EXPECT_EQ(plan.diagnostics[2].message, "Requires p/ghost, which is not installed.");
    EXPECT_EQ(plan.diagnostics[2].related_a, "");
    EXPECT_EQ(plan.diagnostics[3].key, "resource:music");
    EXPECT_EQ(plan.diagnostics[3].message, "Required: select a folder");
    EXPECT_EQ(plan.diagnostics[4].key, "plugin:trusted.one");
    EXPECT_EQ(plan.diagnostics[4].message, "The executable does not provide this trusted plugin.");
    EXPECT_TRUE(plan.active_plugins.empty());
}

void trusted_a() {}
void trusted_b() {}

// a and b both claim zeta, and each gets a diagnostic naming the other as related, b's first. The
// active plugins still list both claimed ids, sorted by id, with zeta credited to a, so a failed
// plan does not empty that list.
TEST(ModPlan, DoubleClaimsAndActivePluginsInIdOrder) {
    // Registered out of alphabetical order so that the sort by id is visible.
    mod_trusted_plugins() = {{"zeta", trusted_a}, {"alpha", trusted_b}};
    mod_manager manager = fixture_manager();
    mod_manifest a = fixture_package("a");
    fixture_feature(a, "first").plugins = {"zeta", "alpha"};
    mod_manifest b = fixture_package("b");
    fixture_feature(b, "second").plugins = {"zeta"};
    fixture_install(manager, a);
    fixture_install(manager, b);
    // Switched on directly: enabling through the rules would turn the rival off.
    manager.selections["a"].features["first"] = {true, true, {}, {}};
    manager.selections["b"].features["second"] = {true, true, {}, {}};

    const mod_plan plan = mod_manager_build_plan(manager);
    // Cleared before any assertion can stop the test, so the registry never leaks into later
    // tests.
    mod_trusted_plugins().clear();
    EXPECT_FALSE(plan.ok);
    ASSERT_EQ(plan.diagnostics.size(), 2u);
    EXPECT_EQ(plan.diagnostics[0].package_id, "b");
    EXPECT_EQ(plan.diagnostics[0].related_a, "a");
    EXPECT_EQ(plan.diagnostics[0].related_b, "first");
    EXPECT_EQ(plan.diagnostics[1].package_id, "a");
    EXPECT_EQ(plan.diagnostics[1].feature_id, "first");
    EXPECT_EQ(plan.diagnostics[1].related_a, "b");
    for (const mod_diagnostic& d : plan.diagnostics) {
        EXPECT_EQ(d.key, "plugin:zeta");
        EXPECT_EQ(d.message, "Two enabled features claim the same trusted plugin.");
    }
    ASSERT_EQ(plan.active_plugins.size(), 2u);
    EXPECT_EQ(plan.active_plugins[0].plugin_id, "alpha");
    EXPECT_EQ(plan.active_plugins[1].plugin_id, "zeta");
    EXPECT_EQ(plan.active_plugins[1].package_id, "a");
    EXPECT_EQ(plan.active_plugins[1].activate, trusted_a);
}

// Writes a 4096-byte ROM and sets the manager's hash to its digest so commits accept it.
// OSTREL_MSU1 starts as "stale" so tests can see a commit clear or replace it.
struct commit_test : testing::Test {
    mod_manager manager = fixture_manager();
    std::string rom_path;
    std::string dir;

    void SetUp() override {
        dir = test_temp_dir("commit");
        manager.mods_dir = dir + "/mods";
        rom_path = dir + "/game.sfc";
        const std::string rom(4096, '\x42');
        write_test_file(rom_path, rom);
        manager.rom_sha256 = hex_of(rom);
        manager.initialized = true;
        variant_registry_compact();
        platform_setenv("OSTREL_MSU1", "stale");
    }
    void TearDown() override {
        variant_registry_compact();
        platform_setenv("OSTREL_MSU1", nullptr);
    }
    // Each package targets the test ROM and lives under mods/packages/{id}/1.0, the directory that
    // patch paths are joined to.
    mod_manifest package(const std::string& id) {
        mod_manifest m = fixture_package(id);
        m.targets[0].rom_sha256 = manager.rom_sha256;
        m.directory = dir + "/mods/packages/" + id + "/1.0";
        return m;
    }
    mod_resource msu1_pack(const std::string& feature, const std::string& id) {
        mod_resource r;
        r.feature = feature;
        r.id = id;
        r.format = "folder";
        r.identity = "snes.msu1.pack";
        return r;
    }
    bool commit(std::string* error) { return mod_manager_commit(manager, rom_path, error); }
};

// An uninitialised manager reports success without opening the ROM, whose path does not exist, and
// writes no state file.
TEST_F(commit_test, NotInitialisedCommitsNothing) {
    manager.initialized = false;
    std::string error;
    EXPECT_TRUE(mod_manager_commit(manager, "/no/such/rom", &error));
    EXPECT_FALSE(fs::exists(manager.mods_dir / "state.toml"));
}

// A ROM with other bytes, a missing ROM and a plan conflict each fail, and the earlier state file
// keeps its contents "old".
TEST_F(commit_test, WrongRomAndConflictsLeaveTheStateFile) {
    mod_manifest m = package("p");
    fixture_feature(m, "f").requires_refs = {"absent/x"};
    fixture_install(manager, m);
    fs::create_directories(manager.mods_dir);
    write_test_file((manager.mods_dir / "state.toml").string(), "old");

    write_test_file(dir + "/other.sfc", "not the game");
    std::string error;
    EXPECT_FALSE(mod_manager_commit(manager, dir + "/other.sfc", &error));
    EXPECT_EQ(error, "The selected ROM does not match this mod catalog target.");
    EXPECT_FALSE(mod_manager_commit(manager, dir + "/missing.sfc", &error));
    EXPECT_EQ(error, "cannot open " + dir + "/missing.sfc");

    // Enabling f while its requirement is absent makes the plan fail; the message is also stored
    // in last_error.
    fixture_enable(manager, "p", "f");
    EXPECT_FALSE(commit(&error));
    EXPECT_EQ(error, "Resolve the highlighted mod conflicts before Play.");
    EXPECT_EQ(manager.last_error, error);
    EXPECT_EQ(read_test_file((manager.mods_dir / "state.toml").string()), "old");
}

TEST_F(commit_test, SuccessWritesFreezesAndPublishes) {
    mod_manifest m = package("p");
    fixture_feature(m, "f");
    mod_resource source;
    source.feature = "f";
    source.id = "src";
    // 62 capital A's followed by 0f: decoding ignores case, so byte 0 is 0xAA and byte 31 is 0x0F.
    source.sha256 = std::string(62, 'A') + "0f";
    m.resources.push_back(source);
    mod_patch patch;
    patch.feature = "f";
    patch.id = "hack";
    patch.file = "patches/hack.bps";
    patch.target_sha256 = std::string(63, '1') + "z";  // not hex: left undecoded
    m.patches.push_back(patch);
    mod_variant v;
    v.feature = "f";
    v.id = "hard";
    v.display_name = "Hard";
    v.module = "main";
    v.save_namespace = "hard";
    // selector_order is carried through unchanged, and with no group set the record gets
    // "default".
    v.selector_order = -1;
    v.source_rom = "src";
    v.patch = "hack";
    v.boot_pokes = {{0x7E0010, 3}, {0x7E0011, 4}};
    v.boot_entry = 0x808000;
    m.variants.push_back(v);
    fixture_install(manager, m);

    std::string error;
    ASSERT_TRUE(commit(&error)) << error;
    EXPECT_TRUE(manager.last_error.empty());
    EXPECT_TRUE(manager.committed_plan.ok);
    const std::string state = read_test_file((manager.mods_dir / "state.toml").string());
    // f was added but never enabled, so the state file records it as off.
    EXPECT_NE(state.find("[[feature]]\npackage_id = \"p\"\nid = \"f\"\nenabled = false\n"), std::string::npos);
    // No MSU-1 pack was committed, so the stale variable is unset.
    EXPECT_EQ(platform_getenv("OSTREL_MSU1"), nullptr);

    const variant_registry_entry* entry = variant_registry_lookup("hard");
    ASSERT_NE(entry, nullptr);
    const mod_variant_record& r = entry->record;
    EXPECT_STREQ(r.display_name, "Hard");
    EXPECT_STREQ(r.selector_group, "default");
    EXPECT_STREQ(r.package_id, "p");
    EXPECT_STREQ(r.feature_id, "f");
    EXPECT_EQ(r.selector_order, -1);
    EXPECT_EQ(r.has_source_rom_sha256, 1);
    EXPECT_EQ(r.source_rom_sha256[0], 0xAA);
    EXPECT_EQ(r.source_rom_sha256[31], 0x0F);
    // The patch file is resolved against the package directory.
    EXPECT_STREQ(r.patch_path, (m.directory + "/patches/hack.bps").c_str());
    EXPECT_EQ(r.has_patch_target_sha256, 0);
    EXPECT_EQ(r.boot_poke_count, 2u);
    EXPECT_EQ(r.boot_pokes[1].address, 0x7E0011u);
    EXPECT_EQ(r.boot_entry, 0x808000u);
}

// Both packages enable a music pack with an existing folder, and a's folder is the one published.
// b's optional pack still fails the commit once its folder is missing.
TEST_F(commit_test, FirstValidMsu1PackWinsAndAFailingOneFailsTheCommit) {
    mod_manifest a = package("a");
    fixture_feature(a, "music");
    a.resources.push_back(msu1_pack("music", "pack"));
    mod_manifest b = package("b");
    fixture_feature(b, "music");
    b.resources.push_back(msu1_pack("music", "pack"));
    b.resources.back().required = false;  // the plan leaves it to the MSU-1 switch
    fixture_install(manager, a);
    fixture_install(manager, b);
    fs::create_directories(dir + "/packs/first");
    fs::create_directories(dir + "/packs/second");
    fixture_enable(manager, "a", "music");
    fixture_enable(manager, "b", "music");
    manager.selections["a"].features["music"].resources["pack"] = dir + "/packs/first";
    manager.selections["b"].features["music"].resources["pack"] = dir + "/packs/second";
    std::string error;
    ASSERT_TRUE(commit(&error)) << error;
    ASSERT_NE(platform_getenv("OSTREL_MSU1"), nullptr);
    EXPECT_EQ(std::string(platform_getenv("OSTREL_MSU1")), dir + "/packs/first");

    // b's folder no longer exists, and the commit fails with the folder message even though a's
    // pack is valid.
    manager.selections["b"].features["music"].resources["pack"] = dir + "/packs/gone";
    EXPECT_FALSE(commit(&error));
    EXPECT_EQ(error, "Folder not found");

    // A relative folder is published absolute; one too long for the MSU-1
    // base fails with its own message.
    manager.selections["b"].features["music"].enabled = false;
    // The working directory is changed so that "first" is relative, and it is restored at the end.
    const fs::path kept = fs::current_path();
    fs::current_path(dir + "/packs");
    manager.selections["a"].features["music"].resources["pack"] = "first";
    EXPECT_TRUE(commit(&error)) << error;
    EXPECT_EQ(std::string(platform_getenv("OSTREL_MSU1")), fs::absolute("first").string());
    // 100-character segments are appended until the path reaches at least 1100 bytes, past the
    // 1023-byte limit.
    std::string deep = dir + "/packs";
    while (deep.size() < 1100) deep += "/" + std::string(100, 'd');
    fs::create_directories(deep);
    manager.selections["a"].features["music"].resources["pack"] = deep;
    EXPECT_FALSE(commit(&error));
    EXPECT_EQ(error, "MSU-1 pack path is too long (at most 1023 bytes)");
    fs::current_path(kept);
}

}  // namespace
