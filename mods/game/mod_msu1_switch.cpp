/*
 * Chooses the MSU-1 pack to publish by walking the active manifests, their enabled features and
 * those features' pack resources. It validates each pack it meets, then sets or clears
 * OSTREL_MSU1.
 */
#include "mods/game/mod_msu1_switch.h"

#include <filesystem>
#include <system_error>

#include "apu/msu1/msu1.h"
#include "mods/catalog/mod_resource_status.h"
#include "mods/catalog/mod_rules.h"
#include "platform/env.h"

bool publish_msu1_env(mod_manager& manager, std::string* error) {
    std::string chosen;
    for (const mod_manifest* manifest : mod_manager_active_manifests(manager)) {
        for (const mod_feature& feature : manifest->features) {
            if (!mod_feature_enabled(manager, *manifest, feature)) continue;
            for (const mod_resource& resource : manifest->resources) {
                if (resource.feature != feature.id || resource.identity != mod_msu1_pack_identity) continue;
                const std::string path = mod_resource_path(manager, *manifest, feature, resource);
                std::string status;
                // Every enabled pack is validated, not only the one chosen, so a broken later pack
                // still fails the switch before the variable is touched.
                if (!mod_resource_status(resource, path, &status)) {
                    *error = status;
                    return false;
                }
                // The first non-empty path in manifest, feature and resource order wins; an empty
                // path leaves chosen empty, so a later pack can still take its place.
                if (chosen.empty()) chosen = path;
            }
        }
    }
    if (chosen.empty()) {
        if (platform_setenv("OSTREL_MSU1", nullptr)) return true;
        *error = "cannot clear MSU-1 resource environment";
        return false;
    }
    // Made absolute so that a relative folder named like the auto keyword
    // ("on", "1") still reads as a path.
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(chosen, ec).string();
    if (ec) {
        *error = "cannot resolve MSU-1 pack path: " + ec.message();
        return false;
    }
    // The limit is exclusive: with a capacity of 256, a 255-byte path fits and a 256-byte path
    // fails, which matches the message's capacity minus one.
    if (absolute.size() >= msu1_path_capacity) {
        *error = "MSU-1 pack path is too long (at most " + std::to_string(msu1_path_capacity - 1) + " bytes)";
        return false;
    }
    if (platform_setenv("OSTREL_MSU1", absolute.c_str())) return true;
    *error = "cannot set MSU-1 resource environment";
    return false;
}
