/*
 * Small lookups over a manifest's records.
 */
#include "mods/catalog/mod_model.h"

bool mod_resource_is_folder(const mod_resource& resource) {
    // Only these two format texts count as folders; any other format is treated as a file.
    return resource.format == "directory" || resource.format == "folder";
}

// Linear search that returns the first feature with the id, or null.
const mod_feature* mod_manifest_find_feature(const mod_manifest& manifest, const std::string& feature_id) {
    for (const mod_feature& feature : manifest.features)
        if (feature.id == feature_id) return &feature;
    return nullptr;
}

// Matches only when both the feature and the id agree; null when none does.
const mod_resource* mod_manifest_find_resource(const mod_manifest& manifest, const std::string& feature_id,
                                               const std::string& resource_id) {
    for (const mod_resource& resource : manifest.resources)
        if (resource.feature == feature_id && resource.id == resource_id) return &resource;
    return nullptr;
}
