// The mod manager's functions behind its provider table, and what they
// share. Each checks its pointers first, works on the mod_manager singleton,
// and turns any exception into "Mods are unavailable: " under its slot name.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "mods/mod_failure.h"
#include "mods/catalog/mod_manager.h"
#include "mods/provider/mod_provider.h"

extern const mod_provider snes_mod_runtime_provider;

// Copies the text into the field, truncated to leave its NUL.
template <size_t N>
void provider_put(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

// Runs the slot's body; an exception is reported under the slot's name and
// gives the type's zero.
template <class Body>
auto provider_guarded(const char* slot, Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        mods_report_current_exception(slot);
        return {};
    }
}

// After a state change: the plan rebuilt and stored, the last error cleared.
int32_t provider_changed(mod_manager& manager);
// Sets the last error and gives 0.
int32_t provider_refused(mod_manager& manager, const std::string& message);

struct provider_feature_ref {
    const mod_manifest* manifest = nullptr;
    const mod_feature* feature = nullptr;
};
// The feature in the package's active manifest; both null when either is
// missing.
provider_feature_ref provider_find_feature(mod_manager& manager, const char* package, const char* feature);

// Packages, versions, install and remove.
int32_t mod_slot_package_count(void* user);
int32_t mod_slot_package_get(void* user, int32_t index, mod_package_info* out);
int32_t mod_slot_option_get(void* user, const char* package, int32_t index, mod_option_info* out);
int32_t mod_slot_choice_get(void* user, const char* package, const char* option, int32_t index, mod_choice_info* out);
int32_t mod_slot_version_count(void* user, const char* package);
int32_t mod_slot_version_get(void* user, const char* package, int32_t index, mod_version_info* out);
int32_t mod_slot_install(void* user, const char* archive_path);
int32_t mod_slot_remove(void* user, const char* package, const char* version);
int32_t mod_slot_enable(void* user, const char* package, int32_t enable);
int32_t mod_slot_select(void* user, const char* package, const char* version);
int32_t mod_slot_set_option(void* user, const char* package, const char* option, const char* value);
int32_t mod_slot_commit(void* user, const char* rom_path);
const char* mod_slot_error(void* user);

// Features, their options, diagnostics and resources.
int32_t mod_slot_feature_count(void* user);
int32_t mod_slot_feature_get(void* user, int32_t index, mod_feature_info* out);
int32_t mod_slot_feature_option_get(void* user, const char* package, const char* feature, int32_t index,
                                    mod_option_info* out);
int32_t mod_slot_feature_choice_get(void* user, const char* package, const char* feature, const char* option,
                                    int32_t index, mod_choice_info* out);
int32_t mod_slot_feature_enable(void* user, const char* package, const char* feature, int32_t enable);
int32_t mod_slot_feature_set_option(void* user, const char* package, const char* feature, const char* option,
                                    const char* value);
int32_t mod_slot_diagnostic_count(void* user, const char* package, const char* feature);
int32_t mod_slot_diagnostic_get(void* user, const char* package, const char* feature, int32_t index,
                                mod_diagnostic_info* out);
int32_t mod_slot_feature_resource_count(void* user, const char* package, const char* feature);
int32_t mod_slot_feature_resource_get(void* user, const char* package, const char* feature, int32_t index,
                                      mod_resource_info* out);
int32_t mod_slot_feature_resource_set_path(void* user, const char* package, const char* feature, const char* resource,
                                           const char* path);
