/*
 * Starts the manager from a blank state for one game and ROM: it checks the target identity, scans
 * the installed packages, reads the saved state, replans and publishes the variants.
 */
#include "mods/catalog/mod_initialize.h"

#include "mods/catalog/mod_catalog.h"
#include "mods/catalog/mod_commit.h"
#include "mods/manifest/mod_ids.h"
#include "mods/catalog/mod_plan.h"
#include "mods/install/mod_state_file.h"

bool mod_manager_initialize(mod_manager& manager, const std::filesystem::path& mods_dir, const std::string& game_id,
                            const std::string& rom_sha256, std::string* error) {
    // Resetting first drops the packages, selections and plans of any earlier start.
    manager = mod_manager{};
    manager.mods_dir = mods_dir;
    manager.game_id = game_id;
    manager.rom_sha256 = rom_sha256;
    if (game_id.empty() || !sha256_hex_is_valid(rom_sha256)) {
        manager.last_error = "invalid SNES mod target identity";
        *error = manager.last_error;
        return false;
    }
    if (!mod_manager_scan_packages(manager, &manager.last_error) || !read_mod_state(manager, &manager.last_error)) {
        *error = manager.last_error;
        return false;
    }
    mod_manager_replan(manager);
    publish_mod_variants(manager);
    // Set last, so a failed start leaves initialized false and later commits do nothing.
    manager.initialized = true;
    manager.last_error.clear();
    return true;
}
