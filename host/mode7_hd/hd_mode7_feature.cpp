/*
 * Adds a built-in high-resolution Mode 7 package and feature to the mod provider interface.
 * hd_mode7_wrap_provider copies the real provider into saved_provider and returns
 * launcher_provider, whose callbacks place the built-in entry at the index equal to the real
 * count, answer calls naming its ids from g_config, and forward every other call to the saved
 * callbacks or return a default when one is missing. Enabling and the scale option write g_config
 * and set config_dirty. The wrap has to run before any callback is used, since each one reads
 * saved_provider.
 */
#include "host/mode7_hd/hd_mode7_feature.h"

#include <cstdio>
#include <cstring>

#include "host/config/host_config.h"

const char* const hd_mode7_package_id = "snes-hd-mode7";
const char* const hd_mode7_feature_id = "gpu-mode7";

namespace {

const char* const kName = "High-resolution Mode 7";
const char* const kAuthor = "Built in";
const char* const kDescription =
    "Sample rotating and perspective backgrounds on the GPU. Defaults to 8x; "
    "select up to 64x. "
    "Pixel-art sprites and HUD retain their original detail. Unsupported "
    "scenes or devices keep "
    "native rendering.";

// Copy of the real provider, all zero when none was given, so each forward then falls back to its
// default.
mod_provider saved_provider;
// Keeps the real provider's other fields, with the callbacks replaced in hd_mode7_wrap_provider.
mod_provider launcher_provider;

// snprintf truncates to N − 1 characters and always terminates the field.
template <size_t N>
void put(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// A null feature matches on the package id alone; a null package never matches.
bool ours(const char* package, const char* feature = nullptr) {
    return package && std::strcmp(package, hd_mode7_package_id) == 0 &&
           (!feature || std::strcmp(feature, hd_mode7_feature_id) == 0);
}

// Only the key scale is accepted, and g_config changes only when the value parses.
int set_scale(const char* key, const char* value) {
    uint32_t scale;
    if (!key || std::strcmp(key, "scale") != 0 || !hd_mode7_scale_parse(value, &scale)) return 0;
    g_config.mode7_scale = scale;
    config_dirty = 1;
    return 1;
}

// Any nonzero on enables; the call always reports success.
int set_enabled(int on) {
    g_config.mode7_enabled = on != 0;
    config_dirty = 1;
    return 1;
}

}  // namespace

const mod_provider* hd_mode7_wrap_provider(const mod_provider* real) {
    if (real) saved_provider = *real;
    else std::memset(&saved_provider, 0, sizeof saved_provider);
    launcher_provider = saved_provider;
    launcher_provider.provider_package_count = hd_mode7_package_count;
    launcher_provider.provider_package_get = hd_mode7_package_get;
    launcher_provider.provider_option_get = hd_mode7_option_get;
    launcher_provider.provider_enable = hd_mode7_enable;
    launcher_provider.provider_set_option = hd_mode7_set_option;
    launcher_provider.provider_commit = hd_mode7_commit;
    launcher_provider.provider_feature_count = hd_mode7_feature_count;
    launcher_provider.provider_feature_get = hd_mode7_feature_get;
    launcher_provider.provider_feature_option_get = hd_mode7_feature_option_get;
    launcher_provider.provider_feature_enable = hd_mode7_feature_enable;
    launcher_provider.provider_feature_set_option = hd_mode7_feature_set_option;
    return &launcher_provider;
}

// Accepts only digits with a value from 1 to 64. Checking the running value after each digit
// rejects long inputs before they can overflow; leading zeros pass, so 007 gives 7 while 065 stops
// at 65.
int hd_mode7_scale_parse(const char* text, uint32_t* value) {
    if (!text || !*text) return 0;
    uint32_t result = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return 0;
        result = result * 10 + static_cast<uint32_t>(*text - '0');
        if (result > 64) return 0;
    }
    if (result == 0) return 0;
    *value = result;
    return 1;
}

// The package has a single option at index 0; its value shows current, and its default reads 8.
int hd_mode7_scale_option(uint32_t current, int index, mod_option_info* out) {
    if (index != 0 || !out) return 0;
    std::memset(out, 0, sizeof *out);
    put(out->id, "scale");
    put(out->label, "Resolution multiplier");
    put(out->description,
        "1x to 64x. Nearest presentation samples only visible "
        "pixels; filters and shader presets "
        "can require larger GPU targets. Device limits may "
        "reduce the effective resolution.");
    std::snprintf(out->value, sizeof out->value, "%u", current);
    std::snprintf(out->default_value, sizeof out->default_value, "%u", 8u);
    out->type = mod_option_info_integer;
    out->min = 1;
    out->max = 64;
    out->step = 1;
    return 1;
}

int32_t hd_mode7_package_count(void* user) {
    return saved_provider.provider_package_count ? saved_provider.provider_package_count(user) + 1
                                                 : 1;
}

// The built-in package sits right after the real ones; every other index, including any past it,
// goes to the real provider.
int32_t hd_mode7_package_get(void* user, int32_t index, mod_package_info* out) {
    int real =
        saved_provider.provider_package_count ? saved_provider.provider_package_count(user) : 0;
    if (index == real) {
        if (!out) return 0;
        std::memset(out, 0, sizeof *out);
        put(out->id, hd_mode7_package_id);
        put(out->version, "1");
        put(out->name, kName);
        put(out->author, kAuthor);
        put(out->description, kDescription);
        out->enabled = g_config.mode7_enabled ? 1 : 0;
        out->option_count = 1;
        return 1;
    }
    return saved_provider.provider_package_get
               ? saved_provider.provider_package_get(user, index, out)
               : 0;
}

int32_t hd_mode7_option_get(void* user, const char* package, int32_t index, mod_option_info* out) {
    if (ours(package)) return hd_mode7_scale_option(g_config.mode7_scale, index, out);
    return saved_provider.provider_option_get
               ? saved_provider.provider_option_get(user, package, index, out)
               : 0;
}

int32_t hd_mode7_enable(void* user, const char* package, int32_t on) {
    if (ours(package)) return set_enabled(on);
    return saved_provider.provider_enable ? saved_provider.provider_enable(user, package, on) : 0;
}

int32_t hd_mode7_set_option(void* user, const char* package, const char* key, const char* value) {
    if (ours(package)) return set_scale(key, value);
    return saved_provider.provider_set_option
               ? saved_provider.provider_set_option(user, package, key, value)
               : 0;
}

// Nothing built-in needs committing; reports success when there is no real provider.
int32_t hd_mode7_commit(void* user, const char* rom_path) {
    return saved_provider.provider_commit ? saved_provider.provider_commit(user, rom_path) : 1;
}

int32_t hd_mode7_feature_count(void* user) {
    return saved_provider.provider_feature_count ? saved_provider.provider_feature_count(user) + 1
                                                 : 1;
}

// Same placement as hd_mode7_package_get; the status text follows mode7_enabled.
int32_t hd_mode7_feature_get(void* user, int32_t index, mod_feature_info* out) {
    int real =
        saved_provider.provider_feature_count ? saved_provider.provider_feature_count(user) : 0;
    if (index == real) {
        if (!out) return 0;
        std::memset(out, 0, sizeof *out);
        put(out->feature_id, hd_mode7_feature_id);
        put(out->package_id, hd_mode7_package_id);
        put(out->version, "1");
        put(out->package_name, kName);
        put(out->name, kName);
        put(out->author, kAuthor);
        put(out->description, kDescription);
        put(out->group, "Presentation");
        put(out->status, g_config.mode7_enabled ? "Enabled" : "Native resolution");
        out->enabled = g_config.mode7_enabled ? 1 : 0;
        out->option_count = 1;
        return 1;
    }
    return saved_provider.provider_feature_get
               ? saved_provider.provider_feature_get(user, index, out)
               : 0;
}

// Feature-level calls use the same scale option as the package-level hd_mode7_option_get.
int32_t hd_mode7_feature_option_get(void* user, const char* package, const char* feature,
                                    int32_t index, mod_option_info* out) {
    if (ours(package, feature)) return hd_mode7_scale_option(g_config.mode7_scale, index, out);
    return saved_provider.provider_feature_option_get
               ? saved_provider.provider_feature_option_get(user, package, feature, index, out)
               : 0;
}

int32_t hd_mode7_feature_enable(void* user, const char* package, const char* feature, int32_t on) {
    if (ours(package, feature)) return set_enabled(on);
    return saved_provider.provider_feature_enable
               ? saved_provider.provider_feature_enable(user, package, feature, on)
               : 0;
}

int32_t hd_mode7_feature_set_option(void* user, const char* package, const char* feature,
                                    const char* key, const char* value) {
    if (ours(package, feature)) return set_scale(key, value);
    return saved_provider.provider_feature_set_option
               ? saved_provider.provider_feature_set_option(user, package, feature, key, value)
               : 0;
}
