/*
 * Walks the mod provider's features through its optional count and get callbacks and reports the
 * first enabled one that forces VSync off, copied into a static buffer.
 */
#include "launcher/core/options/vsync_blocking_mod.h"

#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "mods/provider/mod_provider.h"

const char* launcher_vsync_blocking_mod(const launcher_model* model) {
    static char text[128];
    if (!model || !model->mods) return nullptr;
    const mod_provider* mods = model->mods;
    if (!mods->provider_feature_count || !mods->provider_feature_get) return nullptr;
    const int32_t count = mods->provider_feature_count(mods->user_data);
    for (int32_t i = 0; i < count; i++) {
        mod_feature_info info;
        // Zeroed first so that fields the callback leaves unset read as empty names and clear
        // flags.
        std::memset(&info, 0, sizeof info);
        if (!mods->provider_feature_get(mods->user_data, i, &info)) continue;
        if (!info.enabled || !info.forces_vsync_off) continue;
        const char* name = info.name[0] ? info.name : info.feature_id;
        std::snprintf(text, sizeof text, "%.*s", int(sizeof info.name - 1), name);
        return text;
    }
    return nullptr;
}
