// The mod manager's one object: catalog, selections and plans, plus the
// lookups every part of the manager shares.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mods/catalog/mod_model.h"

// One (active manifest, feature) pair, as the launcher lists features.
using mod_feature_entry = std::pair<const mod_manifest*, const mod_feature*>;

// The feature entries, built on first use after a change: the launcher
// fetches every feature each frame. Every change to the packages or to the
// selected versions ends in a scan or a replan, and both mark the entries
// stale. A copy of the manager starts without them, since they point into
// the original's packages.
struct mod_feature_entry_cache {
    bool built = false;
    std::vector<mod_feature_entry> entries;

    mod_feature_entry_cache() = default;
    mod_feature_entry_cache(const mod_feature_entry_cache&) {}
    mod_feature_entry_cache& operator=(const mod_feature_entry_cache&) {
        built = false;
        return *this;
    }
};

struct mod_manager {
    std::filesystem::path mods_dir;
    std::string game_id;
    std::string rom_sha256;
    std::map<std::string, std::map<std::string, mod_manifest>> packages;  // id -> version -> manifest
    std::map<std::string, mod_package_selection> selections;
    std::map<std::string, std::string> shared_resource_paths;
    mod_plan current_plan;
    mod_plan committed_plan;
    std::string last_error;
    bool initialized = false;
    mod_feature_entry_cache feature_entries;
};

// The singleton, built on first use.
mod_manager& mod_manager_instance();

// The selected installed version's manifest, else the greatest installed
// version (byte order); null when the package has none.
const mod_manifest* mod_manager_active_manifest(mod_manager& manager, const std::string& package_id);
// One per package, ascending by id.
std::vector<const mod_manifest*> mod_manager_active_manifests(mod_manager& manager);
// The package's selection, created when missing; an empty version becomes
// the manifest's.
mod_package_selection& mod_manager_selection(mod_manager& manager, const mod_manifest& manifest);
