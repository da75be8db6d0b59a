/*
 * Fills the provider table the launcher calls through, pointing each slot at a mod_slot_* function
 * and leaving the netplay, load-failure, preparation and quick-set slots null. It also defines the
 * helpers those slots share. provider_changed and provider_refused give the 1 or 0 a slot returns
 * and keep last_error in step with it. A refused call leaves its message in last_error for the
 * error slot to read, and the next successful change clears it. provider_find_feature looks up the
 * package's active manifest and then the feature inside it, for the feature slots.
 */
#include "mods/catalog/mod_plan.h"
#include "mods/provider/mod_provider_slots.h"

// Positions 24, 28, 29 and 31-34 stay empty: no netplay step, no load-failure
// list, no preparation job; both flags 0.
const mod_provider snes_mod_runtime_provider = {
    .user_data = nullptr,
    .provider_package_count = mod_slot_package_count,
    .provider_package_get = mod_slot_package_get,
    .provider_option_get = mod_slot_option_get,
    .provider_choice_get = mod_slot_choice_get,
    .provider_version_count = mod_slot_version_count,
    .provider_version_get = mod_slot_version_get,
    .provider_install = mod_slot_install,
    .provider_remove = mod_slot_remove,
    .provider_enable = mod_slot_enable,
    .provider_select = mod_slot_select,
    .provider_set_option = mod_slot_set_option,
    .provider_commit = mod_slot_commit,
    .provider_error = mod_slot_error,
    .provider_feature_count = mod_slot_feature_count,
    .provider_feature_get = mod_slot_feature_get,
    .provider_feature_option_get = mod_slot_feature_option_get,
    .provider_feature_choice_get = mod_slot_feature_choice_get,
    .provider_feature_enable = mod_slot_feature_enable,
    .provider_feature_set_option = mod_slot_feature_set_option,
    .provider_diagnostic_count = mod_slot_diagnostic_count,
    .provider_diagnostic_get = mod_slot_diagnostic_get,
    .archive_extension = ".rededed",
    .archive_description = "Ostrel mod package (.rededed)",
    .provider_netplay_commit = nullptr,
    .provider_feature_resource_count = mod_slot_feature_resource_count,
    .provider_feature_resource_get = mod_slot_feature_resource_get,
    .provider_feature_resource_set_path = mod_slot_feature_resource_set_path,
    .provider_load_failure_count = nullptr,
    .provider_load_failure_get = nullptr,
    .hide_engine_features = 0,
    .prepare_async = 0,
    .provider_prepare_apply = nullptr,
    .provider_prepare_query = nullptr,
    .provider_feature_set_quick = nullptr,
    .provider_prepare_run = nullptr,
};

// After a change the plan is rebuilt first and last_error cleared second, so an error from an
// earlier refusal is not reported after the change went through. It returns 1, the slots' success
// value.
int32_t provider_changed(mod_manager& manager) {
    mod_manager_replan(manager);
    manager.last_error.clear();
    return 1;
}

// It stores the message and leaves the plan as it is. The slot's 0 tells the caller to fetch the
// text through the error slot.
int32_t provider_refused(mod_manager& manager, const std::string& message) {
    manager.last_error = message;
    return 0;
}

// It makes two lookups, the active manifest and then the feature by name in it. A miss at either
// returns a default ref, so a package with no active manifest gives {nullptr, nullptr} without
// searching any features.
provider_feature_ref provider_find_feature(mod_manager& manager, const char* package, const char* feature) {
    const mod_manifest* manifest = mod_manager_active_manifest(manager, package);
    if (manifest == nullptr) return {};
    const mod_feature* found = mod_manifest_find_feature(*manifest, feature);
    if (found == nullptr) return {};
    return {manifest, found};
}
