/*
 * Holds the process-wide manager and maps a package id to the manifest it currently runs with.
 */
#include "mods/catalog/mod_manager.h"

mod_manager& mod_manager_instance() {
    // A function-local static, built on the first call.
    static mod_manager instance;
    return instance;
}

const mod_manifest* mod_manager_active_manifest(mod_manager& manager, const std::string& package_id) {
    const auto package = manager.packages.find(package_id);
    if (package == manager.packages.end() || package->second.empty()) return nullptr;
    const auto selection = manager.selections.find(package_id);
    if (selection != manager.selections.end()) {
        const auto chosen = package->second.find(selection->second.version);
        if (chosen != package->second.end()) return &chosen->second;
    }
    // Without a usable selection this is the greatest version in byte order: with "9.0" and "10.0"
    // installed, "9.0" is chosen.
    return &package->second.rbegin()->second;
}

std::vector<const mod_manifest*> mod_manager_active_manifests(mod_manager& manager) {
    std::vector<const mod_manifest*> active;
    for (const auto& [id, versions] : manager.packages) {
        const mod_manifest* manifest = mod_manager_active_manifest(manager, id);
        if (manifest != nullptr) active.push_back(manifest);
    }
    return active;
}

mod_package_selection& mod_manager_selection(mod_manager& manager, const mod_manifest& manifest) {
    // operator[] creates an empty selection when the package has none yet.
    mod_package_selection& selection = manager.selections[manifest.id];
    if (selection.version.empty()) selection.version = manifest.version;
    return selection;
}
