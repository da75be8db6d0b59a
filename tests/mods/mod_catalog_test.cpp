// The package scan: folders must match their manifests, the engine's own
// package cannot be replaced, and the built-in package is always there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "diagnostics/coverage/coverage_switch.h"
#include "mods/catalog/mod_catalog.h"
#include "tests/mods/package_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Every test starts from a fresh temporary mods folder, game id "game" and a 64-character hash.
// The tier2 switch is reset before and after each test so launch flags set by one test cannot
// reach the next.
struct catalog_test : testing::Test {
    mod_manager manager;
    void SetUp() override {
        manager.mods_dir = test_temp_dir("catalog");
        manager.game_id = "game";
        // The built-in package's first target copies this hash, which
        // EmptyFolderHoldsOnlyTheBuiltInPackage checks.
        manager.rom_sha256 = std::string(64, 'c');
        tier2_switch_reset();
    }
    void TearDown() override { tier2_switch_reset(); }
    // Folder names are passed apart from the manifest text, so a test can write a manifest whose
    // id or version disagrees with the folders that hold it.
    void install(const std::string& package_folder, const std::string& version_folder, const std::string& text) {
        const fs::path folder = manager.mods_dir / "packages" / package_folder / version_folder;
        fs::create_directories(folder);
        write_test_file((folder / "manifest.toml").string(), text);
    }
    bool scan(std::string* error) { return mod_manager_scan_packages(manager, error); }
};

// Scanning a mods folder that has no packages folder succeeds. It leaves exactly one package, the
// built-in one, and creates the packages folder.
TEST_F(catalog_test, EmptyFolderHoldsOnlyTheBuiltInPackage) {
    std::string error;
    ASSERT_TRUE(scan(&error)) << error;
    ASSERT_EQ(manager.packages.size(), 1u);
    const mod_manifest* builtin = mod_manager_active_manifest(manager, mod_coverage_package_id);
    ASSERT_NE(builtin, nullptr);
    EXPECT_TRUE(builtin->engine_owned);
    EXPECT_EQ(builtin->version, "1.0.0");
    EXPECT_EQ(builtin->targets.at(0).rom_sha256, manager.rom_sha256);
    EXPECT_EQ(builtin->features.at(0).id, "capture");
    EXPECT_TRUE(fs::is_directory(manager.mods_dir / "packages"));
}

TEST_F(catalog_test, VersionsAndSkippedFolders) {
    // Two versions whose text order and numeric order disagree; with both present, the test
    // expects 1.9 to be the active one.
    install("pkg", "1.9", manifest_text("pkg", "1.9"));
    install("pkg", "1.10", manifest_text("pkg", "1.10"));
    // A version folder with no manifest, a manifest.toml that is itself a folder, and a stray file
    // beside the package folders are all skipped without failing the scan, so pkg still holds
    // exactly two versions.
    fs::create_directories(manager.mods_dir / "packages" / "pkg" / "empty");
    fs::create_directories(manager.mods_dir / "packages" / "pkg" / "odd" / "manifest.toml");
    write_test_file((manager.mods_dir / "packages" / "stray.txt").string(), "x");
    std::string error;
    ASSERT_TRUE(scan(&error)) << error;
    ASSERT_EQ(manager.packages.at("pkg").size(), 2u);
    EXPECT_EQ(mod_manager_active_manifest(manager, "pkg")->version, "1.9");
    EXPECT_EQ(mod_manager_active_manifest(manager, "pkg")->directory,
              (manager.mods_dir / "packages" / "pkg" / "1.9").string());

    // The selected version is removed: the scan keeps the selection and the
    // active manifest falls back.
    manager.selections["pkg"].version = "1.9";
    fs::remove_all(manager.mods_dir / "packages" / "pkg" / "1.9");
    ASSERT_TRUE(scan(&error)) << error;
    EXPECT_EQ(mod_manager_active_manifest(manager, "pkg")->version, "1.10");
    // The selection still names the removed 1.9; only the active manifest fell back to 1.10.
    EXPECT_EQ(manager.selections["pkg"].version, "1.9");
}

// Each case wipes the packages folder and installs a single bad manifest, so every refusal is seen
// on its own; the scan must return false with the exact message.
TEST_F(catalog_test, RefusalsFailTheWholeScan) {
    struct refusal {
        const char* package_folder;
        const char* version_folder;
        std::string text;
        std::string message;
    };
    // The folder says 1.0 and the manifest says 1.0.0, so versions must match as text, not as
    // equal version numbers.
    const std::string mismatch_path = (manager.mods_dir / "packages" / "pkg" / "1.0" / "manifest.toml").string();
    const refusal cases[] = {
        {"pkg", "1.0", manifest_text("pkg", "1.0.0"), "package directory does not match manifest: " + mismatch_path},
        {"other", "1.0", manifest_text("pkg", "1.0"),
         "package directory does not match manifest: " +
             (manager.mods_dir / "packages" / "other" / "1.0" / "manifest.toml").string()},
        {mod_coverage_package_id, "1.0.0", manifest_text(mod_coverage_package_id, "1.0.0"),
         "Coverage Capture is an engine-owned mod; it cannot be replaced by a package."},
        {"bad", "1", "format_version = 3\n", "invalid or unsupported manifest field 'format_version' on line 1"},
    };
    for (const refusal& c : cases) {
        fs::remove_all(manager.mods_dir / "packages");
        install(c.package_folder, c.version_folder, c.text);
        std::string error;
        EXPECT_FALSE(scan(&error)) << c.message;
        EXPECT_EQ(error, c.message);
        // After a refused scan, even the built-in package is absent from the catalog.
        EXPECT_EQ(manager.packages.count(mod_coverage_package_id), 0u);
    }
}

// The built-in package stays out of the visible list unless tier2_set_launch gets a nonzero first
// or third argument. Its capture feature is still listed first among the feature entries while it
// is hidden.
TEST_F(catalog_test, BuiltInPackageVisibleOnlyWhenExposedOrCapturing) {
    install("pkg", "1", manifest_text("pkg", "1"));
    std::string error;
    ASSERT_TRUE(scan(&error)) << error;
    tier2_set_launch(0, 0, 0);
    ASSERT_EQ(mod_manager_visible_packages(manager).size(), 1u);
    EXPECT_EQ(mod_manager_visible_packages(manager)[0]->id, "pkg");
    const auto entries = mod_manager_feature_entries(manager);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first->id, mod_coverage_package_id);
    EXPECT_EQ(entries[0].second->id, "capture");

    tier2_set_launch(1, 0, 0);
    EXPECT_EQ(mod_manager_visible_packages(manager).size(), 2u);
    tier2_set_launch(0, 0, 1);
    EXPECT_EQ(mod_manager_visible_packages(manager).size(), 2u);
}

}  // namespace
