// Enable rules, option values and resource checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "diagnostics/coverage/coverage_switch.h"
#include "mods/manifest/mod_option_validate.h"
#include "mods/catalog/mod_resource_status.h"
#include "mods/catalog/mod_rom_catalog.h"
#include "mods/catalog/mod_rules.h"
#include "mods/game/mod_runtime.h"
#include "runtime/system/hash.h"
#include "tests/mods/mod_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// A default-enabled feature is enabled at install with no explicit choice recorded. The package's
// version is also recorded in the selections.
TEST(ModRules, DefaultEnabledBecomesStateWithoutExplicit) {
    mod_manager manager = fixture_manager();
    mod_manifest m = fixture_package("pkg");
    fixture_feature(m, "on").default_enabled = true;
    fixture_install(manager, m);
    EXPECT_TRUE(fixture_enabled(manager, "pkg", "on"));
    const mod_feature_state& state = manager.selections["pkg"].features["on"];
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.explicit_choice);
    EXPECT_EQ(manager.selections["pkg"].version, "1.0");
}

// Twenty features, each requiring the next. Enabling f0 switches on f0 through f17 (eighteen
// features, seventeen steps deep), and f18 and f19 stay off.
TEST(ModRules, RequirementChainStopsAtDepthSeventeen) {
    mod_manager manager = fixture_manager();
    mod_manifest m = fixture_package("chain");
    for (int i = 0; i < 20; ++i) {
        mod_feature& f = fixture_feature(m, "f" + std::to_string(i));
        // The last feature, f19, requires nothing.
        if (i < 19) f.requires_refs.push_back("chain/f" + std::to_string(i + 1));
    }
    fixture_install(manager, m);
    fixture_enable(manager, "chain", "f0");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(fixture_enabled(manager, "chain", "f" + std::to_string(i)), i <= 17) << i;
}

// a requires b, and b requires a back. Enabling a switches b on once and stops there.
TEST(ModRules, CyclesEndAndMissingRequirementsStayOn) {
    mod_manager manager = fixture_manager();
    mod_manifest m = fixture_package("cyc");
    fixture_feature(m, "a").requires_refs = {"cyc/b", "absent/x"};
    fixture_feature(m, "b").requires_refs = {"cyc/a"};
    fixture_install(manager, m);
    fixture_enable(manager, "cyc", "a");
    EXPECT_TRUE(fixture_enabled(manager, "cyc", "a"));
    EXPECT_TRUE(fixture_enabled(manager, "cyc", "b"));
    // The cascade does not switch a off for its missing package "absent"; only a requirement that
    // is present but off counts as lost.
    mod_cascade_requirements(manager);
    EXPECT_TRUE(fixture_enabled(manager, "cyc", "a"));  // the missing package is the plan's to report
}

// A chain in which a needs b and b needs c. Switching c off and cascading turns off b and then a.
TEST(ModRules, CascadeTurnsOffWhatLostItsRequirement) {
    mod_manager manager = fixture_manager();
    mod_manifest m = fixture_package("p");
    fixture_feature(m, "a").requires_refs = {"p/b"};
    fixture_feature(m, "b").requires_refs = {"p/c"};
    fixture_feature(m, "c");
    fixture_install(manager, m);
    fixture_enable(manager, "p", "a");
    mod_switch_feature_off(manager, *mod_manager_active_manifest(manager, "p"), fixture_find(manager, "p", "c"));
    mod_cascade_requirements(manager);
    EXPECT_FALSE(fixture_enabled(manager, "p", "a"));
    EXPECT_FALSE(fixture_enabled(manager, "p", "b"));
    // a still shows explicit_choice after the cascade turned it off.
    EXPECT_TRUE(manager.selections["p"].features["a"].explicit_choice);
}

// x and y both list "shared.plugin". Enabling y switches x off and marks x as an explicit choice;
// z, whose plugin is different, stays on.
TEST(ModRules, PluginRivalsAreSwitchedOff) {
    mod_manager manager = fixture_manager();
    mod_manifest a = fixture_package("a");
    fixture_feature(a, "x").plugins = {"shared.plugin"};
    mod_manifest b = fixture_package("b");
    fixture_feature(b, "y").plugins = {"other", "shared.plugin"};
    fixture_feature(b, "z").plugins = {"other2"};
    fixture_install(manager, a);
    fixture_install(manager, b);
    fixture_enable(manager, "a", "x");
    fixture_enable(manager, "b", "z");
    fixture_enable(manager, "b", "y");
    EXPECT_FALSE(fixture_enabled(manager, "a", "x"));
    EXPECT_TRUE(manager.selections["a"].features["x"].explicit_choice);
    EXPECT_TRUE(fixture_enabled(manager, "b", "y"));
    EXPECT_TRUE(fixture_enabled(manager, "b", "z"));
}

// A package with several features shows "Package (Feature)", and one with a single feature shows
// just the package name. An empty package name falls back to the feature name, and an unknown
// reference comes back unchanged.
TEST(ModRules, DisplayNames) {
    mod_manager manager = fixture_manager();
    mod_manifest two = fixture_package("two", "Pack");
    fixture_feature(two, "one", "One");
    fixture_feature(two, "second", "Two");
    mod_manifest single = fixture_package("single", "Solo");
    fixture_feature(single, "only", "Only");
    mod_manifest nameless = fixture_package("nameless", "");
    fixture_feature(nameless, "f", "Feature F");
    for (const mod_manifest& m : {two, single, nameless}) fixture_install(manager, m);
    EXPECT_EQ(mod_requirement_display_name(manager, "two/one"), "Pack (One)");
    EXPECT_EQ(mod_requirement_display_name(manager, "single/only"), "Solo");
    EXPECT_EQ(mod_requirement_display_name(manager, "nameless/f"), "Feature F");
    EXPECT_EQ(mod_requirement_display_name(manager, "two/none"), "two/none");
}

TEST(ModRules, CoverageFeatureFollowsTheSwitch) {
    // The switch is reset and given launch values first, so the engine feature starts out
    // disabled.
    tier2_switch_reset();
    tier2_set_launch(0, -1, -1);
    mod_manager manager = fixture_manager();
    mod_manifest m = fixture_package("ostrel.diagnostics.coverage");
    m.engine_owned = true;
    fixture_feature(m, "capture");
    fixture_install(manager, m);
    EXPECT_FALSE(fixture_enabled(manager, m.id, "capture"));
    // Enabling the engine-owned capture feature turns the tier-2 switch on, and switching it off
    // turns the switch off again.
    fixture_enable(manager, m.id, "capture");
    EXPECT_TRUE(fixture_enabled(manager, m.id, "capture"));
    EXPECT_TRUE(tier2_enabled());
    mod_switch_feature_off(manager, *mod_manager_active_manifest(manager, m.id), fixture_find(manager, m.id, "capture"));
    EXPECT_FALSE(tier2_enabled());
    // The switch is process-wide, so it is reset again for later tests.
    tier2_switch_reset();
}

// With min 2, max 10 and step 4, the valid values are 2, 6 and 10. 4 is off the step, 0 is below
// the range and 14 is above it.
TEST(ModRules, OptionTable) {
    mod_option integer;
    integer.type = mod_option_type_integer;
    integer.label = "Level";
    integer.min = 2;
    integer.max = 10;
    integer.step = 4;
    for (const char* good : {"2", "6", "10"}) EXPECT_TRUE(mod_option_validate(integer, good, nullptr)) << good;
    for (const char* bad : {"4", "0", "14"}) EXPECT_FALSE(mod_option_validate(integer, bad, nullptr)) << bad;
    mod_option flag;
    flag.label = "Flag";
    std::string error;
    // A flag accepts only the exact lowercase words. "True" is refused with a message built from
    // the label, and a leading space is refused too.
    EXPECT_FALSE(mod_option_validate(flag, "True", &error));
    EXPECT_EQ(error, "Flag must be true or false");
    EXPECT_FALSE(mod_option_validate(flag, " true", nullptr));

    mod_manager manager = fixture_manager();
    mod_manifest m = fixture_package("p");
    fixture_feature(m, "f");
    mod_option option;
    option.feature = "f";
    option.id = "o";
    option.default_value = "true";
    m.options.push_back(option);
    fixture_install(manager, m);
    const mod_manifest& active = *mod_manager_active_manifest(manager, "p");
    // With no selection stored, the current value is the option's default. A stored value then
    // overrides it.
    EXPECT_EQ(mod_option_current_value(manager, active, active.features[0], active.options[0]), "true");
    manager.selections["p"].features["f"].options["o"] = "false";
    EXPECT_EQ(mod_option_current_value(manager, active, active.features[0], active.options[0]), "false");
}

// Two packages declare resources with the same shared_key. a's path is found through b's selection
// and then remembered under that key.
TEST(ModRules, SharedResourcePathsAreFoundAndRemembered) {
    mod_manager manager = fixture_manager();
    mod_manifest a = fixture_package("a");
    fixture_feature(a, "f");
    mod_resource shared;
    shared.feature = "f";
    shared.id = "rom";
    shared.shared_key = "n64";
    a.resources.push_back(shared);
    mod_manifest b = fixture_package("b");
    fixture_feature(b, "g");
    shared.feature = "g";
    shared.id = "other";
    b.resources.push_back(shared);
    fixture_install(manager, a);
    fixture_install(manager, b);
    manager.selections["b"].features["g"].resources["other"] = "/roms/x.z64";
    const mod_manifest& active = *mod_manager_active_manifest(manager, "a");
    EXPECT_EQ(mod_resource_path(manager, active, active.features[0], active.resources[0]), "/roms/x.z64");
    EXPECT_EQ(manager.shared_resource_paths["n64"], "/roms/x.z64");
}

// Hashes the bytes with the runtime's sha256 and writes the 32 digest bytes as lowercase hex, high
// nibble first: 64 characters.
std::string sha_hex(const std::string& bytes) {
    uint8_t digest[32];
    sha256(bytes.data(), bytes.size(), digest);
    std::string hex;
    for (uint8_t b : digest) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

TEST(ModResourceStatus, FilesFoldersAndSizes) {
    const std::string dir = test_temp_dir("resource");
    write_test_file(dir + "/file.bin", "12345");
    mod_resource file;
    mod_resource folder;
    folder.format = "folder";
    std::string status;
    // A resource that is required by default and given an empty path fails, with wording that
    // depends on whether it wants a file or a folder.
    EXPECT_FALSE(mod_resource_status(file, "", &status));
    EXPECT_EQ(status, "Required: select a file");
    EXPECT_FALSE(mod_resource_status(folder, "", &status));
    EXPECT_EQ(status, "Required: select a folder");
    // An optional resource with no path passes as "Not selected".
    folder.required = false;
    EXPECT_TRUE(mod_resource_status(folder, "", &status));
    EXPECT_EQ(status, "Not selected");
    // A directory given where a file is wanted, or a file where a folder is wanted, is reported as
    // not found.
    EXPECT_FALSE(mod_resource_status(file, dir, &status));
    EXPECT_EQ(status, "File not found");
    EXPECT_FALSE(mod_resource_status(folder, dir + "/file.bin", &status));
    EXPECT_EQ(status, "Folder not found");
    EXPECT_TRUE(mod_resource_status(folder, dir, &status));
    EXPECT_EQ(status, "Selected");
    // A size that does not match fails before any digest is looked at.
    file.size = 6;
    EXPECT_FALSE(mod_resource_status(file, dir + "/file.bin", &status));
    EXPECT_EQ(status, "File size does not match");
    file.size = 5;
    // With an expected SHA-1 and the right size, the status passes and defers the identity check
    // to launch.
    file.normalized_sha1 = std::string(40, 'a');
    EXPECT_TRUE(mod_resource_status(file, dir + "/file.bin", &status));
    EXPECT_EQ(status, "Selected; identity verified at launch");
}

TEST(ModResourceStatus, RomDigestsSizesAndCache) {
    const std::string dir = test_temp_dir("resource");
    struct size_case {
        size_t size;
        bool header;
    };
    // 1049088 is 1048576 plus 512, so that case is treated as having a 512-byte header. Its digest
    // covers the bytes from offset 512 onward, while the other two sizes are hashed whole.
    for (const size_case c : {size_case{1049088, true}, size_case{1048576, false}, size_case{300, false}}) {
        std::string bytes(c.size, '\0');
        // The i * 7 fill makes each offset's byte differ from its neighbours, so hashing with or
        // without the header gives different digests.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
        const std::string path = dir + "/rom" + std::to_string(c.size);
        write_test_file(path, bytes);
        std::string hex;
        std::string error;
        ASSERT_TRUE(rom_normalized_sha256_hex(path, &hex, &error)) << error;
        EXPECT_EQ(hex, sha_hex(c.header ? bytes.substr(512) : bytes)) << c.size;
    }

    const std::string big = dir + "/big.sfc";
    // A file exactly at mod_rom_size_limit still counts as a valid ROM.
    std::string bytes(mod_rom_size_limit, '\x11');
    write_test_file(big, bytes);
    mod_resource rom;
    rom.normalized_sha256 = sha_hex(bytes);
    std::string status;
    const uint64_t before = mod_resource_status_hash_count();
    EXPECT_TRUE(mod_resource_status(rom, big, &status));
    EXPECT_EQ(status, "ROM verified");
    EXPECT_TRUE(mod_resource_status(rom, big, &status));
    // The second status call reuses the cached digest, so the hash counter rises by only one.
    EXPECT_EQ(mod_resource_status_hash_count(), before + 1);  // unchanged: hashed once

    // Another expected digest gives the wrong-ROM text; a new catalog makes
    // the classifier word it again, still without hashing the file again.
    rom.normalized_sha256 = std::string(64, '0');
    const uint64_t asked = mod_resource_status_classifier_count();
    EXPECT_FALSE(mod_resource_status(rom, big, &status));
    EXPECT_FALSE(status.empty());
    const std::string first = status;
    EXPECT_FALSE(mod_resource_status(rom, big, &status));
    // A repeated mismatch keeps the earlier text, so the classifier was asked only once.
    EXPECT_EQ(mod_resource_status_classifier_count(), asked + 1);  // the text is kept
    // Setting a new, empty ROM catalog makes the classifier word the mismatch again. The text is
    // the same, and the file is still not hashed again.
    snes_mod_runtime_set_rom_catalog_c(nullptr, 0);
    EXPECT_FALSE(mod_resource_status(rom, big, &status));
    EXPECT_EQ(status, first);
    EXPECT_EQ(mod_resource_status_classifier_count(), asked + 2);
    EXPECT_EQ(mod_resource_status_hash_count(), before + 1);

    // One byte over the size limit is refused by size alone.
    bytes.push_back('\x11');
    write_test_file(big, bytes);
    EXPECT_FALSE(mod_resource_status(rom, big, &status));
    EXPECT_EQ(status, "ROM size is invalid");
}

}  // namespace
