// Reading and changing feature selections: enabled states with their
// requirement and plugin rules, option values and resource paths.
#pragma once
#include <string>
#include <utility>

#include "mods/catalog/mod_manager.h"

// The feature's state (created when missing) with its default applied while
// the user never chose; the coverage feature answers the coverage switch.
bool mod_feature_enabled(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature);
// Switches the feature on with what it requires, down to depth 17.
void mod_enable_feature(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature,
                        unsigned depth);
// Switches off the enabled features that claim one of this feature's plugins.
void mod_disable_plugin_rivals(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature);
// Switches off enabled features whose requirement is off, until stable.
void mod_cascade_requirements(mod_manager& manager);
// Sets a feature off by choice (and the coverage request off for the engine's package).
void mod_switch_feature_off(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature);

struct mod_requirement_target {
    const mod_manifest* manifest = nullptr;
    const mod_feature* feature = nullptr;
};
// "package/feature" against the package's active manifest; both null when
// either is missing.
mod_requirement_target mod_resolve_requirement(mod_manager& manager, const std::string& reference);
std::string mod_requirement_display_name(mod_manager& manager, const std::string& reference);

std::string mod_option_current_value(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature,
                                     const mod_option& option);
// The chosen path (a shared key's path when the resource has one); empty
// when none was chosen.
std::string mod_resource_path(mod_manager& manager, const mod_manifest& manifest, const mod_feature& feature,
                              const mod_resource& resource);
