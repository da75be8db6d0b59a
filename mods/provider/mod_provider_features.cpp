/*
 * Fills the launcher's feature-level slots from the shared mod manager: listing features with
 * their options, choices, diagnostics and resources, and applying enable, option and resource-path
 * changes. Each slot that takes pointers or an index returns 0 for a null or negative one before
 * any work, then runs inside provider_guarded under its slot name. The package and feature are
 * found again by id on every call, so indexes are positions in lists built fresh from the catalog
 * at that moment. Changes are written into the manager's selection or shared paths and end in
 * provider_changed, while a rejected value goes through provider_refused.
 */
#include <cstring>
#include <vector>

#include "diagnostics/coverage/coverage_switch.h"
#include "mods/catalog/mod_catalog.h"
#include "mods/manifest/mod_option_validate.h"
#include "mods/provider/mod_provider_slots.h"
#include "mods/catalog/mod_resource_status.h"
#include "mods/catalog/mod_rules.h"

namespace {

// Compares the std::string ids with the C strings by content; a diagnostic with a different
// feature id is excluded even when its package matches.
bool matches(const mod_diagnostic& diagnostic, const char* package, const char* feature) {
    return diagnostic.package_id == package && diagnostic.feature_id == feature;
}

// Options are stored flat on the manifest and tied to a feature by id. The result keeps manifest
// order, which is the index order the option slots use, and its pointers last only while the
// manifest is unchanged.
std::vector<const mod_option*> options_of(const mod_manifest& manifest, const std::string& feature_id) {
    std::vector<const mod_option*> options;
    for (const mod_option& option : manifest.options)
        if (option.feature == feature_id) options.push_back(&option);
    return options;
}

// Same filter as options_of, applied to resources; its order defines the resource indexes.
std::vector<const mod_resource*> resources_of(const mod_manifest& manifest, const std::string& feature_id) {
    std::vector<const mod_resource*> resources;
    for (const mod_resource& resource : manifest.resources)
        if (resource.feature == feature_id) resources.push_back(&resource);
    return resources;
}

// Matches the feature and the option id together, so the same option id under two features
// resolves to the one asked for; the first match wins.
const mod_option* find_option(const mod_manifest& manifest, const char* feature, const char* option) {
    for (const mod_option& candidate : manifest.options)
        if (candidate.feature == feature && candidate.id == option) return &candidate;
    return nullptr;
}

// Appends one sentence per requirement. For example, the description "Adds a map." with one
// requirement displayed as X gives "Adds a map. Requires X.", and an empty description gives
// "Requires X." with no leading space.
std::string described_with_requirements(mod_manager& manager, const mod_feature& feature) {
    std::string text = feature.description;
    for (const std::string& reference : feature.requires_refs)
        text += (text.empty() ? "Requires " : " Requires ") + mod_requirement_display_name(manager, reference) + ".";
    return text;
}

// Engine-owned manifests report Capturing or Disabled followed by the tier2 source in parentheses,
// and never Needs attention. Other manifests report Needs attention ahead of their enabled state.
std::string feature_status(const mod_manifest& manifest, bool enabled, bool needs_attention) {
    if (manifest.engine_owned) return std::string(enabled ? "Capturing" : "Disabled") + " (" + tier2_source() + ")";
    return needs_attention ? "Needs attention" : enabled ? "Enabled" : "Disabled";
}

// Boolean and choice map one to one; any other manifest type falls through to integer.
int32_t option_type(const mod_option& option) {
    if (option.type == mod_option_type_boolean) return mod_option_info_boolean;
    if (option.type == mod_option_type_choice) return mod_option_info_choice;
    return mod_option_info_integer;
}

}  // namespace

// The size of the same feature entry list that feature_get indexes, so indexes 0 to count-1 are
// valid until the catalog changes.
int32_t mod_slot_feature_count(void*) {
    return provider_guarded("provider_feature_count", [] {
        return static_cast<int32_t>(mod_manager_feature_entries(mod_manager_instance()).size());
    });
}

int32_t mod_slot_feature_get(void*, int32_t index, mod_feature_info* out) {
    if (out == nullptr || index < 0) return 0;
    return provider_guarded("provider_feature_get", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const std::vector<mod_feature_entry>& entries = mod_manager_feature_entries(manager);
        // An index past the end returns 0 without touching out.
        if (size_t(index) >= entries.size()) return 0;
        const mod_manifest& manifest = *entries[size_t(index)].first;
        const mod_feature& feature = *entries[size_t(index)].second;
        // Zeroing first leaves every field not set below at 0, including camera_controls,
        // quick_pin and forces_vsync_off.
        std::memset(out, 0, sizeof *out);
        provider_put(out->feature_id, feature.id);
        provider_put(out->name, feature.name);
        provider_put(out->group, feature.group);
        provider_put(out->package_id, manifest.id);
        provider_put(out->version, manifest.version);
        provider_put(out->package_name, manifest.name);
        provider_put(out->author, manifest.author);
        provider_put(out->description, described_with_requirements(manager, feature));
        out->enabled = mod_feature_enabled(manager, manifest, feature) ? 1 : 0;
        out->tag = feature.experimental ? 1 : 0;
        // Flagged only for engine-owned manifests, and only while tier2_launch_flag() returns 0.
        out->engine_feature = manifest.engine_owned && tier2_launch_flag() == 0 ? 1 : 0;
        out->option_count = static_cast<int32_t>(options_of(manifest, feature.id).size());
        // Any current-plan diagnostic for this package and feature sets needs_attention. This has
        // to run before status is built, because feature_status reads it.
        for (const mod_diagnostic& diagnostic : manager.current_plan.diagnostics)
            if (matches(diagnostic, manifest.id.c_str(), feature.id.c_str())) out->needs_attention = 1;
        provider_put(out->status, feature_status(manifest, out->enabled != 0, out->needs_attention != 0));
        return 1;
    });
}

int32_t mod_slot_feature_option_get(void*, const char* package, const char* feature, int32_t index,
                                    mod_option_info* out) {
    if (package == nullptr || feature == nullptr || out == nullptr || index < 0) return 0;
    return provider_guarded("provider_feature_option_get", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const provider_feature_ref ref = provider_find_feature(manager, package, feature);
        if (ref.feature == nullptr) return 0;
        // The index counts this feature's options only, in manifest order, so it agrees with the
        // option_count reported by feature_get.
        const std::vector<const mod_option*> options = options_of(*ref.manifest, ref.feature->id);
        if (size_t(index) >= options.size()) return 0;
        const mod_option& option = *options[size_t(index)];
        std::memset(out, 0, sizeof *out);
        provider_put(out->id, option.id);
        provider_put(out->label, option.label);
        provider_put(out->description, option.description);
        provider_put(out->group, option.group);
        provider_put(out->default_value, option.default_value);
        // default_value comes from the manifest, and value is whatever mod_option_current_value
        // reports for this feature.
        provider_put(out->value, mod_option_current_value(manager, *ref.manifest, *ref.feature, option));
        out->type = option_type(option);
        out->min = option.min;
        out->max = option.max;
        out->step = option.step;
        // Tells the launcher how many indexes mod_slot_feature_choice_get accepts for this option.
        out->choice_count = static_cast<int32_t>(option.choices.size());
        return 1;
    });
}

int32_t mod_slot_feature_choice_get(void*, const char* package, const char* feature, const char* option, int32_t index,
                                    mod_choice_info* out) {
    if (package == nullptr || feature == nullptr || option == nullptr || out == nullptr || index < 0) return 0;
    return provider_guarded("provider_feature_choice_get", [&]() -> int32_t {
        // Goes straight to the active manifest instead of through provider_find_feature, so the
        // feature id is checked only by find_option matching it on an option.
        const mod_manifest* manifest = mod_manager_active_manifest(mod_manager_instance(), package);
        if (manifest == nullptr) return 0;
        const mod_option* found = find_option(*manifest, feature, option);
        if (found == nullptr || size_t(index) >= found->choices.size()) return 0;
        std::memset(out, 0, sizeof *out);
        provider_put(out->value, found->choices[size_t(index)].value);
        provider_put(out->label, found->choices[size_t(index)].label);
        return 1;
    });
}

int32_t mod_slot_feature_enable(void*, const char* package, const char* feature, int32_t enable) {
    if (package == nullptr || feature == nullptr) return 0;
    return provider_guarded("provider_feature_enable", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const provider_feature_ref ref = provider_find_feature(manager, package, feature);
        if (ref.feature == nullptr) return 0;
        // Enabling calls mod_enable_feature with 0 as its last argument, and disabling calls
        // mod_switch_feature_off. Either way, mod_cascade_requirements runs afterwards so the
        // cascade sees this change before provider_changed reports it.
        if (enable != 0)
            mod_enable_feature(manager, *ref.manifest, *ref.feature, 0);
        else
            mod_switch_feature_off(manager, *ref.manifest, *ref.feature);
        mod_cascade_requirements(manager);
        return provider_changed(manager);
    });
}

int32_t mod_slot_feature_set_option(void*, const char* package, const char* feature, const char* option,
                                    const char* value) {
    if (package == nullptr || feature == nullptr || option == nullptr || value == nullptr) return 0;
    return provider_guarded("provider_feature_set_option", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const provider_feature_ref ref = provider_find_feature(manager, package, feature);
        if (ref.feature == nullptr) return 0;
        // Looks the option up under the feature id as passed in, which provider_find_feature has
        // just resolved.
        const mod_option* found = find_option(*ref.manifest, feature, option);
        if (found == nullptr) return 0;
        std::string refusal;
        // An invalid value is refused with the validator's reason, and the selection stays
        // untouched.
        if (!mod_option_validate(*found, value, &refusal)) return provider_refused(manager, refusal);
        // Stores the raw text under the option id; operator[] creates the feature and option
        // entries the first time they are used.
        mod_manager_selection(manager, *ref.manifest).features[ref.feature->id].options[found->id] = value;
        return provider_changed(manager);
    });
}

int32_t mod_slot_diagnostic_count(void*, const char* package, const char* feature) {
    if (package == nullptr || feature == nullptr) return 0;
    return provider_guarded("provider_diagnostic_count", [&]() -> int32_t {
        // Uses the same filter as diagnostic_get, so indexes 0 to count-1 reach each match.
        int32_t count = 0;
        for (const mod_diagnostic& diagnostic : mod_manager_instance().current_plan.diagnostics)
            if (matches(diagnostic, package, feature)) ++count;
        return count;
    });
}

int32_t mod_slot_diagnostic_get(void*, const char* package, const char* feature, int32_t index,
                                mod_diagnostic_info* out) {
    if (package == nullptr || feature == nullptr || out == nullptr || index < 0) return 0;
    return provider_guarded("provider_diagnostic_get", [&]() -> int32_t {
        int32_t seen = 0;
        for (const mod_diagnostic& diagnostic : mod_manager_instance().current_plan.diagnostics) {
            // seen counts matches only, and the post-increment compares each match's position
            // before counting it; for example, index 1 skips the first match and takes the second.
            if (!matches(diagnostic, package, feature) || seen++ != index) continue;
            std::memset(out, 0, sizeof *out);
            // Every plan diagnostic is reported with severity 2.
            out->severity = 2;
            provider_put(out->key, diagnostic.key);
            provider_put(out->message, diagnostic.message);
            provider_put(out->related_a, diagnostic.related_a);
            provider_put(out->related_b, diagnostic.related_b);
            return 1;
        }
        return 0;
    });
}

int32_t mod_slot_feature_resource_count(void*, const char* package, const char* feature) {
    if (package == nullptr || feature == nullptr) return 0;
    return provider_guarded("provider_feature_resource_count", [&]() -> int32_t {
        const provider_feature_ref ref = provider_find_feature(mod_manager_instance(), package, feature);
        if (ref.feature == nullptr) return 0;
        return static_cast<int32_t>(resources_of(*ref.manifest, ref.feature->id).size());
    });
}

int32_t mod_slot_feature_resource_get(void*, const char* package, const char* feature, int32_t index,
                                      mod_resource_info* out) {
    if (package == nullptr || feature == nullptr || out == nullptr || index < 0) return 0;
    return provider_guarded("provider_feature_resource_get", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const provider_feature_ref ref = provider_find_feature(manager, package, feature);
        if (ref.feature == nullptr) return 0;
        const std::vector<const mod_resource*> resources = resources_of(*ref.manifest, ref.feature->id);
        if (size_t(index) >= resources.size()) return 0;
        const mod_resource& resource = *resources[size_t(index)];
        // The path is resolved and checked before the record is zeroed, so the record carries both
        // the path that was checked and the result of that check.
        const std::string path = mod_resource_path(manager, *ref.manifest, *ref.feature, resource);
        std::string status;
        const bool ok = mod_resource_status(resource, path, &status);
        std::memset(out, 0, sizeof *out);
        provider_put(out->id, resource.id);
        provider_put(out->label, resource.label);
        provider_put(out->description, resource.description);
        provider_put(out->format, resource.format);
        provider_put(out->file_patterns, resource.file_patterns);
        provider_put(out->file_description, resource.file_description);
        provider_put(out->path, path);
        provider_put(out->status, status);
        out->required = resource.required ? 1 : 0;
        out->ok = ok ? 1 : 0;
        return 1;
    });
}

int32_t mod_slot_feature_resource_set_path(void*, const char* package, const char* feature, const char* resource,
                                           const char* path) {
    if (package == nullptr || feature == nullptr || resource == nullptr || path == nullptr) return 0;
    return provider_guarded("provider_feature_resource_set_path", [&]() -> int32_t {
        mod_manager& manager = mod_manager_instance();
        const provider_feature_ref ref = provider_find_feature(manager, package, feature);
        if (ref.feature == nullptr) return 0;
        const mod_resource* found = mod_manifest_find_resource(*ref.manifest, feature, resource);
        if (found == nullptr) return 0;
        // A resource with a shared key stores one path in the manager's shared map, where every
        // resource with that key reads it; otherwise the path is kept in this package's selection
        // for this feature.
        if (!found->shared_key.empty())
            manager.shared_resource_paths[found->shared_key] = path;
        else
            mod_manager_selection(manager, *ref.manifest).features[ref.feature->id].resources[found->id] = path;
        return provider_changed(manager);
    });
}
