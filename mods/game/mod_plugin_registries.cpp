/*
 * Each list is a function-local static created on its first call, so every caller shares one
 * vector regardless of static initialisation order.
 */
#include "mods/game/mod_plugin_registries.h"

std::vector<mod_apu_write_filter>& mod_apu_write_filters() {
    static std::vector<mod_apu_write_filter> filters;
    return filters;
}

std::vector<mod_hook>& mod_frame_tick_hooks() {
    static std::vector<mod_hook> hooks;
    return hooks;
}

std::vector<mod_hook>& mod_activation_hooks() {
    static std::vector<mod_hook> hooks;
    return hooks;
}
