/*
 * Builds the plan by examining each enabled feature of each active manifest against the target,
 * its requirements, its required resources and its plugins. Each problem becomes a diagnostic and
 * marks the plan not ok. A plugin id is claimed by the first enabled feature that names it, in
 * package id order and then feature order, and the claims become active_plugins. A replan stores
 * the result as current_plan and marks the feature entries stale.
 */
#include "mods/catalog/mod_plan.h"

#include <map>

#include "mods/catalog/mod_resource_status.h"
#include "mods/catalog/mod_rules.h"

std::vector<mod_trusted_plugin_entry>& mod_trusted_plugins() {
    // A function-local static, empty until something registers entries.
    static std::vector<mod_trusted_plugin_entry> table;
    return table;
}

void (*mod_trusted_plugin(const std::string& plugin_id))() {
    // Linear search where the first entry with the id wins.
    for (const mod_trusted_plugin_entry& entry : mod_trusted_plugins())
        if (entry.id == plugin_id) return entry.activate;
    return nullptr;
}

namespace {

struct plan_builder {
    mod_manager& manager;
    mod_plan plan;
    // Maps a plugin id to its first claimer; being a std::map, it yields active_plugins in
    // ascending plugin id order.
    std::map<std::string, mod_active_plugin> claims;

    void add(const mod_manifest& manifest, const mod_feature& feature, const std::string& key, const std::string& message,
             const std::string& related_a = {}, const std::string& related_b = {}) {
        plan.ok = false;
        plan.diagnostics.push_back(mod_diagnostic{manifest.id, feature.id, related_a, related_b, key, message});
    }

    void examine(const mod_manifest& manifest, const mod_feature& feature) {
        bool target_ok = false;
        for (const mod_target& target : manifest.targets)
            target_ok = target_ok || (target.game_id == manager.game_id && target.rom_sha256 == manager.rom_sha256);
        if (!target_ok) {
            add(manifest, feature, "target:" + manager.game_id, "This feature does not support the selected stock ROM.");
            // An unsupported target gives this single diagnostic and skips the remaining checks
            // for the feature.
            return;
        }
        for (const std::string& reference : feature.requires_refs) {
            const mod_requirement_target required = mod_resolve_requirement(manager, reference);
            // A null feature means the package, its active manifest or the feature is missing, and
            // each of these reads as not installed.
            if (required.feature == nullptr)
                add(manifest, feature, "requires:" + reference,
                    "Requires " + reference + ", which is not installed.");
            else if (!mod_feature_enabled(manager, *required.manifest, *required.feature))
                add(manifest, feature, "requires:" + reference,
                    "Requires " + mod_requirement_display_name(manager, reference) + ", which is turned off.",
                    required.manifest->id, required.feature->id);
        }
        for (const mod_resource& resource : manifest.resources) {
            // Only required resources owned by this feature are checked, and the status text
            // becomes the message.
            if (resource.feature != feature.id || !resource.required) continue;
            std::string status;
            if (!mod_resource_status(resource, mod_resource_path(manager, manifest, feature, resource), &status))
                add(manifest, feature, "resource:" + resource.id, status);
        }
        for (const std::string& plugin_id : feature.plugins) {
            void (*activate)() = mod_trusted_plugin(plugin_id);
            if (activate == nullptr) {
                add(manifest, feature, "plugin:" + plugin_id, "The executable does not provide this trusted plugin.");
                continue;
            }
            const auto earlier = claims.find(plugin_id);
            // The first claimer keeps the plugin and stays in active_plugins even when later
            // features clash with it.
            if (earlier == claims.end()) {
                claims[plugin_id] = mod_active_plugin{plugin_id, manifest.id, feature.id, activate};
                continue;
            }
            const mod_active_plugin& first = earlier->second;
            const std::string message = "Two enabled features claim the same trusted plugin.";
            add(manifest, feature, "plugin:" + plugin_id, message, first.package_id, first.feature_id);
            // The earlier feature gets a mirrored diagnostic so both sides list the clash; with
            // three claimers, the first collects two.
            plan.diagnostics.push_back(
                mod_diagnostic{first.package_id, first.feature_id, manifest.id, feature.id, "plugin:" + plugin_id, message});
        }
    }
};

}  // namespace

mod_plan mod_manager_build_plan(mod_manager& manager) {
    plan_builder builder{manager, {}, {}};
    for (const mod_manifest* manifest : mod_manager_active_manifests(manager))
        for (const mod_feature& feature : manifest->features)
            if (mod_feature_enabled(manager, *manifest, feature)) builder.examine(*manifest, feature);
    for (const auto& [id, claim] : builder.claims) builder.plan.active_plugins.push_back(claim);
    return builder.plan;
}

void mod_manager_replan(mod_manager& manager) {
    // A replan follows every change, selected versions included.
    manager.feature_entries.built = false;
    manager.current_plan = mod_manager_build_plan(manager);
}
