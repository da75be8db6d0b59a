// The mod manager's plain entry points for the host and the runtime. No
// library type and no exception crosses them: each catches everything and
// reports it through mods_report_failure.
#pragma once
#include <cstdint>

#include "mods/provider/mod_provider.h"
#include "src/gen/game_descriptor.h"

extern "C" {
// Stores the host's known-ROM table (empty for count <= 0 or null rows) and
// advances its generation.
void snes_mod_runtime_set_rom_catalog_c(const known_rom* rows, int32_t count);
// mods_dir null: "mods". 1 when the mod manager is ready.
int32_t snes_mod_runtime_initialize_c(const char* mods_dir, const char* game_id, const char* rom_sha256);
// The mod manager's provider table once it is initialised; null before.
const mod_provider* snes_mod_runtime_launcher_provider_c();
// The table for the launcher while the mod manager is not initialised: no
// packages and no install; its error slot says why mods are unavailable
// ("Mods are unavailable: " and the last error).
const mod_provider* snes_mod_runtime_unavailable_provider_c();
// 0 when the plan for the resolved ROM is rejected; 1 without mods.
int32_t snes_mod_runtime_commit_c(const char* rom_path);
void snes_mod_runtime_activate_plugins_c();
void snes_mod_runtime_frame_tick_c();
const char* snes_mod_runtime_last_error_c();
}
