/*
 * Builds the manager's package table from mods_dir/packages/<id>/<version>/manifest.toml and then
 * adds a built-in, engine-owned diagnostics package. mod_manager_scan_packages walks the package
 * folders, scan_package walks each one's version folders, and load_version parses a manifest and
 * files it under its id and version. The first failure stops the scan, with *error set. The
 * feature list is cached in the manager, and a scan marks that cache unbuilt because it replaces
 * the manifests the cached entries point into.
 */
#include "mods/catalog/mod_catalog.h"

#include <filesystem>
#include <system_error>

#include "diagnostics/coverage/coverage_switch.h"
#include "mods/manifest/manifest_parse.h"

namespace fs = std::filesystem;

namespace {

// Counts real rebuilds of the feature cache; read through mod_manager_feature_entry_builds.
uint64_t feature_entry_builds = 0;

// Whether the entry is a folder; an entry that vanished meanwhile is not,
// any other failure to tell is the caller's to report.
bool entry_is_folder(const fs::directory_entry& entry) {
    std::error_code ec;
    // An entry deleted between listing and this test reports no_such_file_or_directory and is
    // treated as not a folder; any other error throws.
    const bool folder = entry.is_directory(ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("cannot read the type of a mods entry", entry.path(), ec);
    return folder && !ec;
}

bool scan_failed(std::string* error, const std::error_code& ec) {
    *error = "cannot scan mods directory: " + ec.message();
    return false;
}

bool load_version(mod_manager& manager, const fs::path& package_folder, const fs::path& version_folder,
                  std::string* error) {
    const fs::path manifest_path = version_folder / "manifest.toml";
    std::error_code ec;
    // A folder without a manifest file, or one whose type can't be read, is skipped with no error.
    if (!fs::is_regular_file(manifest_path, ec)) return true;  // not an installed version
    mod_manifest manifest;
    if (!parse_mod_manifest(manifest_path.string(), &manifest, error)) return false;
    // Example: packages/foo/1.2.0 must hold a manifest with id "foo" and version "1.2.0".
    if (package_folder.filename().string() != manifest.id || version_folder.filename().string() != manifest.version) {
        *error = "package directory does not match manifest: " + manifest_path.string();
        return false;
    }
    // The built-in package is added after the scan, so a package on disk may not claim its id.
    if (manifest.id == mod_coverage_package_id) {
        *error = mod_coverage_replaced_message;
        return false;
    }
    manifest.directory = version_folder.string();
    // The keys are copied before the manifest is moved into the table.
    const std::string id = manifest.id;
    const std::string version = manifest.version;
    manager.packages[id][version] = std::move(manifest);
    return true;
}

bool scan_package(mod_manager& manager, const fs::path& package_folder, std::string* error) {
    std::error_code ec;
    fs::directory_iterator it(package_folder, ec);
    if (ec) return scan_failed(error, ec);
    // Errors from advancing land in ec and are reported after the loop.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (entry_is_folder(*it) && !load_version(manager, package_folder, it->path(), error)) return false;
    }
    if (ec) return scan_failed(error, ec);
    return true;
}

}  // namespace

mod_manifest mod_coverage_package(const mod_manager& manager) {
    mod_manifest manifest;
    manifest.engine_owned = true;
    manifest.format_version = 1;
    manifest.id = mod_coverage_package_id;
    manifest.version = "1.0.0";
    manifest.name = "Developer diagnostics";
    manifest.author = "ostrel";
    manifest.description = "Local diagnostics shared by every SNES game.";
    manifest.targets.push_back(mod_target{manager.game_id, manager.rom_sha256});
    mod_feature capture;
    capture.id = mod_coverage_feature_id;
    capture.name = "Coverage Capture";
    capture.group = "Developer";
    capture.description =
        "Record interpreted code and AOT candidates to local files. Checkpoints are saved automatically during play "
        "and on exit.";
    manifest.features.push_back(capture);
    return manifest;
}

bool mod_manager_scan_packages(mod_manager& manager, std::string* error) {
    manager.packages.clear();
    // The old cache entries point into the manifests just cleared, so they must be rebuilt on the
    // next request.
    manager.feature_entries.built = false;
    const fs::path packages_folder = manager.mods_dir / "packages";
    std::error_code ec;
    // Creating the folder lets a first run scan an empty tree instead of failing.
    fs::create_directories(packages_folder, ec);
    if (ec) {
        *error = "cannot create mods directory: " + ec.message();
        return false;
    }
    fs::directory_iterator it(packages_folder, ec);
    if (ec) return scan_failed(error, ec);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (entry_is_folder(*it) && !scan_package(manager, it->path(), error)) return false;
    }
    if (ec) return scan_failed(error, ec);
    // Added on every scan, so the diagnostics package is present even when no package is
    // installed.
    mod_manifest builtin = mod_coverage_package(manager);
    manager.packages[builtin.id][builtin.version] = std::move(builtin);
    return true;
}

std::vector<const mod_manifest*> mod_manager_visible_packages(mod_manager& manager) {
    std::vector<const mod_manifest*> visible;
    // Engine-owned packages are hidden unless either tier2 switch is nonzero.
    const bool show_engine = tier2_launch_flag() != 0 || tier2_enabled() != 0;
    for (const mod_manifest* manifest : mod_manager_active_manifests(manager))
        if (!manifest->engine_owned || show_engine) visible.push_back(manifest);
    return visible;
}

const std::vector<mod_feature_entry>& mod_manager_feature_entries(mod_manager& manager) {
    mod_feature_entry_cache& cache = manager.feature_entries;
    // The cached list is returned until a scan clears built.
    if (cache.built) return cache.entries;
    ++feature_entry_builds;
    cache.entries.clear();
    for (const mod_manifest* manifest : mod_manager_active_manifests(manager))
        for (const mod_feature& feature : manifest->features) cache.entries.push_back({manifest, &feature});
    cache.built = true;
    return cache.entries;
}

uint64_t mod_manager_feature_entry_builds() { return feature_entry_builds; }
