/*
 * Implements the C entry points for the host and the machine around the mod manager singleton.
 * Each one catches everything, reports it through mods_report_current_exception and returns a
 * failure value. Activation does nothing until initialisation has succeeded, and it runs the
 * committed plan's plugins.
 */
#include "mods/game/mod_runtime.h"

#include <string>

#include "mods/catalog/mod_commit.h"
#include "mods/mod_failure.h"
#include "mods/catalog/mod_initialize.h"
#include "mods/game/mod_plugin_registries.h"
#include "mods/provider/mod_provider_slots.h"
#include "mods/catalog/mod_rom_catalog.h"
#include "mods/game/synthetic_sram.h"

mod_rom_catalog_state mod_rom_catalog;

extern "C" {

void snes_mod_runtime_set_rom_catalog_c(const known_rom* rows, int32_t count) {
    const bool empty = count <= 0 || rows == nullptr;
    // Null rows or a count of zero or less store null with count 0, so rows are never kept without
    // a count; the host's pointer is kept as given.
    mod_rom_catalog.rows = empty ? nullptr : rows;
    mod_rom_catalog.count = empty ? 0 : count;
    // The generation rises on every call, even for the same rows, so anything keyed on it sees
    // each call as a change.
    ++mod_rom_catalog.generation;
}

int32_t snes_mod_runtime_initialize_c(const char* mods_dir, const char* game_id, const char* rom_sha256) {
    try {
        std::string error;
        return mod_manager_initialize(mod_manager_instance(), mods_dir != nullptr ? mods_dir : "mods",
                                      game_id != nullptr ? game_id : "", rom_sha256 != nullptr ? rom_sha256 : "",
                                      &error)
                   ? 1
                   : 0;
    } catch (...) {
        mods_report_current_exception("snes_mod_runtime_initialize_c");
        return 0;
    }
}

const mod_provider* snes_mod_runtime_launcher_provider_c() {
    return mod_manager_instance().initialized ? &snes_mod_runtime_provider : nullptr;
}

int32_t snes_mod_runtime_commit_c(const char* rom_path) {
    try {
        std::string error;
        return mod_manager_commit(mod_manager_instance(), rom_path != nullptr ? rom_path : "", &error) ? 1 : 0;
    } catch (...) {
        mods_report_current_exception("snes_mod_runtime_commit_c");
        return 0;
    }
}

void snes_mod_runtime_activate_plugins_c() {
    try {
        mod_manager& manager = mod_manager_instance();
        if (!manager.initialized) return;
        // The registries and the SRAM size are reset before any hook runs, so repeating the
        // activation does not keep filters or ticks from the previous one.
        mod_frame_tick_hooks().clear();
        mod_apu_write_filters().clear();
        mod_synthetic_sram_size = 0;
        for (mod_hook hook : mod_activation_hooks())
            if (hook != nullptr) hook();
        // Activation hooks run before the plan's plugins, so they cannot undo what those plugins
        // register.
        for (const mod_active_plugin& plugin : manager.committed_plan.active_plugins)
            if (plugin.activate != nullptr) plugin.activate();
    } catch (...) {
        mods_report_current_exception("snes_mod_runtime_activate_plugins_c");
    }
}

void snes_mod_runtime_frame_tick_c() {
    for (mod_hook hook : mod_frame_tick_hooks()) {
        if (hook == nullptr) continue;
        try {
            hook();
        } catch (...) {
            mods_report_current_exception("snes_mod_runtime_frame_tick_c");
            // One throwing hook ends the tick, so the hooks after it are skipped for this frame.
            return;
        }
    }
}

const char* snes_mod_runtime_last_error_c() {
    try {
        // The pointer refers to the manager's string and stays valid only until last_error is next
        // modified.
        return mod_manager_instance().last_error.c_str();
    } catch (...) {
        return nullptr;
    }
}

}
