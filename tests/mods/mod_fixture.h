// Small in-memory catalogs for the mod rule, plan and commit tests.
#pragma once
#include <string>

#include "mods/catalog/mod_manager.h"

// This matches fixture_manager's hash, so every fixture package's target fits the manager unless a
// test changes it.
inline const std::string fixture_sha(64, 'd');

inline mod_manifest fixture_package(const std::string& id, const std::string& name = "Pack") {
    mod_manifest m;
    m.format_version = 1;
    m.id = id;
    m.version = "1.0";
    m.name = name;
    m.targets.push_back(mod_target{"game", fixture_sha});
    return m;
}

// The returned reference points into m.features and is invalidated by the next push_back there, so
// callers set its fields at once.
inline mod_feature& fixture_feature(mod_manifest& m, const std::string& id, const std::string& name = "Feature") {
    m.features.push_back(mod_feature{});
    m.features.back().id = id;
    m.features.back().name = name;
    return m.features.back();
}

inline mod_manager fixture_manager() {
    mod_manager manager;
    manager.game_id = "game";
    manager.rom_sha256 = fixture_sha;
    return manager;
}

// Keyed by id, then version; installing the same id and version again overwrites the earlier
// manifest.
inline void fixture_install(mod_manager& manager, const mod_manifest& m) { manager.packages[m.id][m.version] = m; }

// Nothing is checked here: the package must be installed and the feature must exist, or a null
// pointer is dereferenced.
inline const mod_feature& fixture_find(mod_manager& manager, const std::string& package, const std::string& feature) {
    return *mod_manifest_find_feature(*mod_manager_active_manifest(manager, package), feature);
}

#include "mods/catalog/mod_rules.h"

inline bool fixture_enabled(mod_manager& manager, const std::string& package, const std::string& feature) {
    return mod_feature_enabled(manager, *mod_manager_active_manifest(manager, package),
                               fixture_find(manager, package, feature));
}

inline void fixture_enable(mod_manager& manager, const std::string& package, const std::string& feature) {
    mod_enable_feature(manager, *mod_manager_active_manifest(manager, package),
                       fixture_find(manager, package, feature), 0);
}
