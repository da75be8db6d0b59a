/*
 * Switches features on and off and reads their chosen options and resource paths. Every lookup
 * goes through state_of, which creates the package selection and the feature state when they are
 * missing, so even reads add entries. Switching a feature on marks the choice explicit, switches
 * off features that share a plugin with it, and then switches on its installed requirements. For
 * the engine-owned package, changes and enabled checks are also passed to tier2_set_mod_request.
 */
#include "mods/catalog/mod_rules.h"

#include "diagnostics/coverage/coverage_switch.h"

namespace {

mod_feature_state& state_of(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature) {
    return mod_manager_selection(manager, manifest).features[feature.id];
}

bool shares_a_plugin(const mod_feature& a, const mod_feature& b) {
    for (const std::string& mine : a.plugins)
        for (const std::string& theirs : b.plugins)
            if (mine == theirs) return true;
    return false;
}

}  // namespace

void mod_switch_feature_off(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature) {
    mod_feature_state& state = state_of(manager, manifest, feature);
    state.enabled = false;
    // Making the choice explicit means the default no longer decides it.
    state.explicit_choice = true;
    if (manifest.engine_owned) tier2_set_mod_request(0);
}

bool mod_feature_enabled(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature) {
    mod_feature_state& state = state_of(manager, manifest, feature);
    // Re-applied on every check, so a feature without an explicit choice follows a changed
    // default.
    if (!state.explicit_choice) state.enabled = feature.default_enabled;
    if (manifest.engine_owned) {
        // The answer comes from tier2_enabled after the request is passed on, so it can differ
        // from state.enabled.
        tier2_set_mod_request(state.enabled ? 1 : 0);
        return tier2_enabled() != 0;
    }
    return state.enabled;
}

void mod_enable_feature(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature,
                        unsigned depth) {
    mod_feature_state& state = state_of(manager, manifest, feature);
    state.enabled = true;
    state.explicit_choice = true;
    if (manifest.engine_owned) tier2_set_mod_request(1);
    // Rivals are switched off before requirements are followed, so a requirement that shares a
    // plugin with this feature switches this feature back off.
    mod_disable_plugin_rivals(manager, manifest, feature);
    // Past depth 16 the feature is still switched on, but its requirements are no longer followed,
    // which bounds the recursion.
    if (depth > 16) return;
    for (const std::string& reference : feature.requires_refs) {
        const mod_requirement_target target = mod_resolve_requirement(manager, reference);
        if (target.feature != nullptr && !mod_feature_enabled(manager, *target.manifest, *target.feature))
            mod_enable_feature(manager, *target.manifest, *target.feature, depth + 1);
    }
}

void mod_disable_plugin_rivals(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature) {
    if (feature.plugins.empty()) return;
    for (const mod_manifest* other : mod_manager_active_manifests(manager)) {
        for (const mod_feature& rival : other->features) {
            // Only the feature itself is skipped; other features of the same manifest count as
            // rivals too.
            if (other->id == manifest.id && rival.id == feature.id) continue;
            if (shares_a_plugin(rival, feature) && mod_feature_enabled(manager, *other, rival))
                mod_switch_feature_off(manager, *other, rival);
        }
    }
}

void mod_cascade_requirements(mod_manager& manager) {
    // Repeats whole passes until one changes nothing. With packages A, B and C in that order,
    // where A requires B, B requires C and C is off, pass one switches off B, pass two switches
    // off A, and pass three finds no change.
    for (bool changed = true; changed;) {
        changed = false;
        for (const mod_manifest* manifest : mod_manager_active_manifests(manager)) {
            for (const mod_feature& feature : manifest->features) {
                if (!mod_feature_enabled(manager, *manifest, feature)) continue;
                for (const std::string& reference : feature.requires_refs) {
                    const mod_requirement_target target = mod_resolve_requirement(manager, reference);
                    // An unresolved requirement leaves the feature on, and the plan reports it as
                    // not installed.
                    if (target.feature == nullptr || mod_feature_enabled(manager, *target.manifest, *target.feature))
                        continue;
                    mod_switch_feature_off(manager, *manifest, feature);
                    changed = true;
                    break;
                }
            }
        }
    }
}

mod_requirement_target mod_resolve_requirement(mod_manager& manager, const std::string& reference) {
    // Splits at the first slash, so "pkg/a/b" names feature "a/b" of package "pkg"; a reference
    // with no slash gives an empty target.
    const size_t slash = reference.find('/');
    if (slash == std::string::npos) return {};
    // Uses the active manifest, so the requirement follows the selected version.
    const mod_manifest* manifest = mod_manager_active_manifest(manager, reference.substr(0, slash));
    if (manifest == nullptr) return {};
    const mod_feature* feature = mod_manifest_find_feature(*manifest, reference.substr(slash + 1));
    if (feature == nullptr) return {};
    return {manifest, feature};
}

std::string mod_requirement_display_name(mod_manager& manager, const std::string& reference) {
    const mod_requirement_target target = mod_resolve_requirement(manager, reference);
    if (target.feature == nullptr) return reference;
    if (target.manifest->name.empty()) return target.feature->name;
    // Adds the feature's name only when the package has more than one feature.
    if (target.manifest->features.size() > 1) return target.manifest->name + " (" + target.feature->name + ")";
    return target.manifest->name;
}

std::string mod_option_current_value(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature,
                                     const mod_option& option) {
    const mod_feature_state& state = state_of(manager, manifest, feature);
    const auto stored = state.options.find(option.id);
    // Stored text is returned as it is, with no check against the option's type or range.
    return stored != state.options.end() ? stored->second : option.default_value;
}

std::string mod_resource_path(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature,
                              const mod_resource& resource) {
    if (resource.shared_key.empty()) {
        const mod_feature_state& state = state_of(manager, manifest, feature);
        const auto stored = state.resources.find(resource.id);
        return stored != state.resources.end() ? stored->second : std::string();
    }
    const auto shared = manager.shared_resource_paths.find(resource.shared_key);
    // A remembered shared path wins, even over a path stored for this resource.
    if (shared != manager.shared_resource_paths.end()) return shared->second;
    // Otherwise the first non-empty stored path for the key, in package id order, is remembered
    // and returned; an empty result is not remembered, so the search runs again next time.
    for (const mod_manifest* other : mod_manager_active_manifests(manager)) {
        for (const mod_resource& candidate : other->resources) {
            if (candidate.shared_key != resource.shared_key) continue;
            const mod_feature* owner = mod_manifest_find_feature(*other, candidate.feature);
            if (owner == nullptr) continue;
            const mod_feature_state& state = state_of(manager, *other, *owner);
            const auto stored = state.resources.find(candidate.id);
            if (stored != state.resources.end() && !stored->second.empty()) {
                manager.shared_resource_paths[resource.shared_key] = stored->second;
                return stored->second;
            }
        }
    }
    return std::string();
}
