// Minimal form of the mod manager's host entry points until the mod
// subsystem is built: it never becomes ready and offers no provider table.
#include "mods/mod_runtime.h"

extern "C" {

int snes_mod_runtime_initialize_c(const char*, const char*, const char*) { return 0; }

const char* snes_mod_runtime_last_error_c() {
    return "mod packages are not available in this build";
}

void snes_mod_runtime_set_rom_catalog_c(const known_rom*, int) {}

int snes_mod_runtime_commit_c(const char*) { return 1; }  // no mods: nothing to reject

void snes_mod_runtime_activate_plugins_c() {}

const mod_provider* snes_mod_runtime_launcher_provider_c() { return nullptr; }

void snes_mod_runtime_frame_tick_c() {}
}
