// The GPU Mode 7 renderer presented on the launcher's mods page as one
// built-in package with one feature and one option. The launcher gets a copy
// of the mod provider table whose package, feature and option slots answer
// for the built-in entry and forward everything else to the real provider.
#pragma once
#include <cstdint>

#include "mods/provider/mod_provider.h"

extern const char* const hd_mode7_package_id;  // "snes-hd-mode7"
extern const char* const hd_mode7_feature_id;  // "gpu-mode7"

// Saves a copy of the real table (zero-filled when null) and returns the
// launcher's copy with the interposers in place. Both copies live until the
// next call.
const mod_provider* hd_mode7_wrap_provider(const mod_provider* real);

// Parses a Mode7Scale text: decimal digits only, 1..64. 1 with the value.
int hd_mode7_scale_parse(const char* text, uint32_t* value);
// Fills the "scale" option record for index 0; 0 for another index or null out.
int hd_mode7_scale_option(uint32_t current, int index, mod_option_info* out);

// The interposers (user data first, as in the provider table).
int32_t hd_mode7_package_count(void* user);
int32_t hd_mode7_package_get(void* user, int32_t index, mod_package_info* out);
int32_t hd_mode7_option_get(void* user, const char* package, int32_t index, mod_option_info* out);
int32_t hd_mode7_enable(void* user, const char* package, int32_t on);
int32_t hd_mode7_set_option(void* user, const char* package, const char* key, const char* value);
int32_t hd_mode7_commit(void* user, const char* rom_path);
int32_t hd_mode7_feature_count(void* user);
int32_t hd_mode7_feature_get(void* user, int32_t index, mod_feature_info* out);
int32_t hd_mode7_feature_option_get(void* user, const char* package, const char* feature,
                                    int32_t index, mod_option_info* out);
int32_t hd_mode7_feature_enable(void* user, const char* package, const char* feature, int32_t on);
int32_t hd_mode7_feature_set_option(void* user, const char* package, const char* feature,
                                    const char* key, const char* value);
