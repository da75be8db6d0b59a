/*
 * Fills the launcher's package-level slots from the shared mod manager: listing visible packages
 * and installed versions, installing archives, removing versions, enabling or disabling all of a
 * package's features, and selecting a version. Package records are summarized from the active
 * manifest's features and the current plan. Package-level options are not used, so option and
 * choice lookups return 0 and setting one is refused. Work runs inside provider_guarded and ends
 * in provider_changed, or in provider_refused with a message; a successful commit clears
 * last_error, which the error slot returns.
 */
#include <cstring>
#include <filesystem>
#include <system_error>

#include "mods/catalog/mod_catalog.h"
#include "mods/catalog/mod_commit.h"
#include "mods/install/mod_install.h"
#include "mods/catalog/mod_plan.h"
#include "mods/provider/mod_provider_slots.h"
#include "mods/catalog/mod_rules.h"

namespace fs = std::filesystem;

namespace {

// A package counts as enabled when at least one of its features is; a manifest with no features
// gives false.
bool any_feature_enabled(mod_manager& manager, const mod_manifest& manifest) {
    for (const mod_feature& feature : manifest.features)
        if (mod_feature_enabled(manager, manifest, feature)) return true;
    return false;
}

// Counts only options whose feature id names one of the manifest's features, so an option tied to
// no listed feature is not counted.
int32_t package_option_count(const mod_manifest& manifest) {
    int32_t count = 0;
    for (const mod_feature& feature : manifest.features)
        for (const mod_option& option : manifest.options)
            if (option.feature == feature.id) ++count;
    return count;
}

// Package-level attention: any diagnostic for the package counts, whatever its feature id.
bool plan_mentions(const mod_plan& plan, const std::string& package_id) {
    for (const mod_diagnostic& diagnostic : plan.diagnostics)
        if (diagnostic.package_id == package_id) return true;
    return false;
}

// A rescan that fails after publishing takes the new version out again, so
// the catalog stays as it was.
bool rescan_or_withdraw(mod_manager& manager, const std::string& id, const std::string& version) {
    std::string scan_error;
    if (mod_manager_scan_packages(manager, &scan_error)) return true;
    const fs::path package_folder = manager.mods_dir / "packages" / id;
    std::error_code ignored;
    // Error codes are discarded so cleanup cannot throw. The package folder is removed only if the
    // new version was the last thing in it, which leaves other installed versions in place.
    fs::remove_all(package_folder / version, ignored);
    fs::remove(package_folder, ignored);  // only when left empty
    std::string again;
    // The second scan's result is dropped. last_error is set after replanning, so the caller sees
    // the first scan's error.
    mod_manager_scan_packages(manager, &again);
    mod_manager_replan(manager);
    manager.last_error = scan_error;
    return false;
}

// Removes the installed version's own folder: 1 when something was removed.
bool remove_version_folder(const std::string& folder) {
    std::error_code ec;
    // symlink_status does not follow links, so a version folder that is a symlink is judged as the
    // link itself.
    const fs::file_status status = fs::symlink_status(folder, ec);
    // A missing folder returns false before ec is checked, because not_found also comes with an
    // error code set.
    if (status.type() == fs::file_type::not_found) return false;
    if (ec) throw fs::filesystem_error("cannot read the package version folder", folder, ec);
    const uintmax_t removed = fs::remove_all(folder, ec);
    // remove_all returns the number of entries removed, or static_cast<uintmax_t>(-1) on error;
    // zero means nothing was removed.
    return !ec && removed != 0 && removed != static_cast<uintmax_t>(-1);
}

}  // namespace

int32_t mod_slot_package_count(void*) {
    return provider_guarded("provider_package_count", [] {
        // The size of the same visible list that package_get indexes.
        return static_cast<int32_t>(mod_manager_visible_packages(mod_manager_instance()).size());
    });
}

int32_t mod_slot_package_get(void*, int32_t index, mod_package_info* out) {
    if (out == nullptr || index < 0) return 0;
    return provider_guarded("provider_package_get", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const std::vector<const mod_manifest*> visible = mod_manager_visible_packages(manager);
        if (size_t(index) >= visible.size()) return 0;
        const mod_manifest& manifest = *visible[size_t(index)];
        std::memset(out, 0, sizeof *out);
        provider_put(out->id, manifest.id);
        provider_put(out->version, manifest.version);
        provider_put(out->name, manifest.name);
        provider_put(out->author, manifest.author);
        provider_put(out->description, manifest.description);
        provider_put(out->license, manifest.license);
        // Engine-owned packages are never offered for removal.
        out->removable = manifest.engine_owned ? 0 : 1;
        out->option_count = package_option_count(manifest);
        out->enabled = any_feature_enabled(manager, manifest) ? 1 : 0;
        out->needs_attention = plan_mentions(manager.current_plan, manifest.id) ? 1 : 0;
        // Needs attention takes precedence, then Enabled, and otherwise Installed.
        provider_put(out->status, out->needs_attention ? "Needs attention" : out->enabled ? "Enabled" : "Installed");
        return 1;
    });
}

// Every option of this catalog lives on a feature.
int32_t mod_slot_option_get(void*, const char*, int32_t, mod_option_info*) { return 0; }
int32_t mod_slot_choice_get(void*, const char*, const char*, int32_t, mod_choice_info*) { return 0; }

// Counts every installed version of the package, active or not; an unknown package gives 0.
int32_t mod_slot_version_count(void*, const char* package) {
    if (package == nullptr) return 0;
    return provider_guarded("provider_version_count", [&]() -> int32_t {
        const mod_manager& manager = mod_manager_instance();
        const auto found = manager.packages.find(package);
        return found == manager.packages.end() ? 0 : static_cast<int32_t>(found->second.size());
    });
}

int32_t mod_slot_version_get(void*, const char* package, int32_t index, mod_version_info* out) {
    if (package == nullptr || out == nullptr || index < 0) return 0;
    return provider_guarded("provider_version_get", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const auto found = manager.packages.find(package);
        if (found == manager.packages.end() || size_t(index) >= found->second.size()) return 0;
        // Versions come in the container's iteration order, and std::next walks index steps to
        // reach the one asked for.
        const std::string version = std::next(found->second.begin(), index)->first;
        const mod_manifest& active = *mod_manager_active_manifest(manager, package);
        std::memset(out, 0, sizeof *out);
        provider_put(out->version, version);
        out->active = version == active.version ? 1 : 0;
        // The active version is reported as not removable while any of its features is enabled;
        // every other version is reported as removable.
        out->removable = out->active && any_feature_enabled(manager, active) ? 0 : 1;
        return 1;
    });
}

int32_t mod_slot_install(void*, const char* archive_path) {
    if (archive_path == nullptr) return 0;
    return provider_guarded("provider_install", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        std::string id, version, error;
        if (!install_mod_archive(manager.mods_dir.string(), archive_path, &id, &version, &error, false))
            return provider_refused(manager, error);
        // When the rescan fails, the new version has already been withdrawn and last_error holds
        // the scan error, so 0 is returned without provider_refused.
        if (!rescan_or_withdraw(manager, id, version)) return 0;
        // The newly installed version becomes the package's selected version.
        manager.selections[id].version = version;
        return provider_changed(manager);
    });
}

int32_t mod_slot_remove(void*, const char* package, const char* version) {
    if (package == nullptr || version == nullptr) return 0;
    return provider_guarded("provider_remove", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const mod_manifest* active = mod_manager_active_manifest(manager, package);
        // An engine-owned active package returns 0 without setting an error.
        if (active != nullptr && active->engine_owned) return 0;
        // Only a version the catalog holds is removed, through the folder
        // its manifest came from: the texts never make a path themselves.
        const auto installed = manager.packages.find(package);
        if (installed == manager.packages.end()) return provider_refused(manager, "Cannot remove package version.");
        const auto entry = installed->second.find(version);
        // Engine-owned entries, and entries without a recorded directory, are refused.
        if (entry == installed->second.end() || entry->second.engine_owned || entry->second.directory.empty())
            return provider_refused(manager, "Cannot remove package version.");
        if (entry->second.version == active->version && any_feature_enabled(manager, *active))
            return provider_refused(manager, "Disable this package's features before removing it.");
        // Fails when nothing was removed or when remove_all reported an error.
        if (!remove_version_folder(entry->second.directory))
            return provider_refused(manager, "Cannot remove package version.");
        std::string error;
        // Rescans so the catalog drops the removed version before the change is reported.
        if (!mod_manager_scan_packages(manager, &error)) return provider_refused(manager, error);
        return provider_changed(manager);
    });
}

int32_t mod_slot_enable(void*, const char* package, int32_t enable) {
    if (package == nullptr) return 0;
    return provider_guarded("provider_enable", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const mod_manifest* manifest = mod_manager_active_manifest(manager, package);
        if (manifest == nullptr) return 0;
        if (enable != 0) {
            // Enabling runs each feature through mod_enable_feature, as the feature slot does.
            // Disabling instead writes each feature's selection as explicitly off, and then the
            // requirement cascade runs in both cases.
            for (const mod_feature& feature : manifest->features) mod_enable_feature(manager, *manifest, feature, 0);
        } else {
            mod_package_selection& selection = mod_manager_selection(manager, *manifest);
            for (const mod_feature& feature : manifest->features) {
                selection.features[feature.id].enabled = false;
                selection.features[feature.id].explicit_choice = true;
            }
        }
        mod_cascade_requirements(manager);
        return provider_changed(manager);
    });
}

int32_t mod_slot_select(void*, const char* package, const char* version) {
    if (package == nullptr || version == nullptr) return 0;
    return provider_guarded("provider_select", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const auto installed = manager.packages.find(package);
        // Only an installed version can be selected; the selection stores the version text.
        if (installed == manager.packages.end() || installed->second.count(version) == 0)
            return provider_refused(manager, "Unknown package version.");
        manager.selections[package].version = version;
        return provider_changed(manager);
    });
}

int32_t mod_slot_set_option(void*, const char* package, const char* option, const char* value) {
    if (package == nullptr || option == nullptr || value == nullptr) return 0;
    return provider_guarded("provider_set_option", [&]() -> int32_t {
        // Null arguments return 0 without touching last_error, while any non-null call records
        // this refusal.
        return provider_refused(mod_manager_instance(), "Package-level options are not used; edit the feature.");
    });
}

int32_t mod_slot_commit(void*, const char* rom_path) {
    return provider_guarded("provider_commit", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        std::string error;
        // A null rom_path is passed as an empty string.
        if (!mod_manager_commit(manager, rom_path != nullptr ? rom_path : "", &error))
            return provider_refused(manager, error);
        // Success clears any earlier error, so the error slot then returns an empty string.
        manager.last_error.clear();
        return 1;
    });
}

const char* mod_slot_error(void*) {
    // Returns the buffer of last_error, which stays valid until that string is next assigned.
    return provider_guarded("provider_error", [] { return mod_manager_instance().last_error.c_str(); });
}
