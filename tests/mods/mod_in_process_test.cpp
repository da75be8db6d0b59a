// The host's order in one process: initialise a mods folder whose package
// targets a test image, commit with that image, start the machine. The
// package's variant is published and MSU-1 starts on the pack folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apu/msu1/msu1.h"
#include "mods/catalog/mod_manager.h"
#include "mods/catalog/mod_resource_status.h"
#include "mods/game/mod_machine_hooks.h"
#include "mods/game/mod_runtime.h"
#include "platform/env.h"
#include "runtime/recomp/variant_registry.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// The steps follow the host's order: install hooks, initialise the catalog, commit against the
// ROM, load the machine, activate plugins, then run frames before anything is checked.
TEST(ModInProcess, CommittedPackageReachesTheStartedMachine) {
    const std::string rom = test_rom_path("lorom", "smoke");
    std::string sha;
    std::string error;
    // The manifest target below uses this normalized hash, so the package matches the test image.
    ASSERT_TRUE(rom_normalized_sha256_hex(rom, &sha, &error)) << error;

    const std::string dir = test_temp_dir("mods_in_process");
    // The pack folder's name contains a space; the final check requires the MSU-1 base path to
    // begin with this folder.
    const std::string pack = dir + "/music pack";
    fs::create_directories(pack);
    const fs::path version = fs::path(dir) / "mods" / "packages" / "sound" / "1.0";
    fs::create_directories(version);
    write_test_file((version / "manifest.toml").string(),
                    "format_version = 1\nid = \"sound\"\nversion = \"1.0\"\nname = \"Sound\"\n"
                    "[[target]]\ngame_id = \"smoke\"\nrom_sha256 = \"" + sha + "\"\n"
                    "[[feature]]\nid = \"music\"\nname = \"Music\"\ndefault_enabled = true\n"
                    "[[resource]]\nfeature = \"music\"\nid = \"pack\"\nlabel = \"Pack\"\nformat = \"folder\"\n"
                    "identity = \"snes.msu1.pack\"\n"
                    "[[variant]]\nfeature = \"music\"\nid = \"remix\"\nmodule = \"main\"\nboot_entry = \"0x8000\"\n");
    // The state file gives the pack resource this folder, which satisfies the folder resource of
    // the default-enabled music feature.
    write_test_file(dir + "/mods/state.toml",
                    "format_version = 1\n[[resource]]\npackage_id = \"sound\"\nfeature_id = \"music\"\n"
                    "id = \"pack\"\npath = \"" + pack + "\"\n");

    mod_runtime_install_machine_hooks();
    variant_registry_compact();
    ASSERT_EQ(snes_mod_runtime_initialize_c((dir + "/mods").c_str(), "smoke", sha.c_str()), 1)
        << snes_mod_runtime_last_error_c();
    ASSERT_EQ(snes_mod_runtime_commit_c(rom.c_str()), 1) << snes_mod_runtime_last_error_c();
    // A successful commit leaves the state file in place.
    EXPECT_TRUE(fs::exists(dir + "/mods/state.toml"));

    snes_runner runner;
    ASSERT_TRUE(runner.load_file(rom));
    snes_mod_runtime_activate_plugins_c();
    runner.run_frames(2);

    const variant_registry_entry* entry = variant_registry_lookup("remix");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->record.package_id, "sound");
    EXPECT_EQ(entry->record.boot_entry, 0x8000u);
    EXPECT_EQ(msu1.enabled, 1);
    // rfind with position 0 tests only for a prefix, so the base path may carry more after the
    // folder.
    EXPECT_EQ(std::string(msu1.base_path).rfind(pack, 0), 0u) << msu1.base_path;

    // Undoes what the run published: it unsets the MSU-1 variable, compacts the variant registry
    // and resets the global manager, so later tests in this process do not see this package.
    platform_setenv("OSTREL_MSU1", nullptr);
    variant_registry_compact();
    mod_manager_instance() = mod_manager{};
}

}  // namespace
