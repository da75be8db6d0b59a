// The catalog of installed packages (one folder per package, one per
// version) plus the built-in coverage package, and the listings built on it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mods/catalog/mod_manager.h"

constexpr const char* mod_coverage_package_id = "ostrel.diagnostics.coverage";
constexpr const char* mod_coverage_feature_id = "capture";
// Why a package with the built-in package's id is refused.
constexpr const char* mod_coverage_replaced_message =
    "Coverage Capture is an engine-owned mod; it cannot be replaced by a package.";

// Rebuilds manager.packages from mods_dir/packages; one bad package fails
// the whole scan (and leaves the built-in package out).
bool mod_manager_scan_packages(mod_manager& manager, std::string* error);
// The built-in package, targeting the catalog's own game and ROM.
mod_manifest mod_coverage_package(const mod_manager& manager);
// Active manifests ascending by id; the engine-owned package only while it
// is exposed or capture is on.
std::vector<const mod_manifest*> mod_manager_visible_packages(mod_manager& manager);
// (active manifest, feature) for every package, engine-owned included; built
// once per change, valid until the next scan or replan.
const std::vector<mod_feature_entry>& mod_manager_feature_entries(mod_manager& manager);
// How many times the feature entries have been built since start-up (for tests).
uint64_t mod_manager_feature_entry_builds();
