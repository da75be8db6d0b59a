// The mod manager's entry points that the host calls. The APU-write filter
// and the synthetic SRAM size are declared in their own headers.
#pragma once
#include "mods/mod_provider.h"
#include "src/gen/game_descriptor.h"

extern "C" {
// 1 when the mod manager is ready.
int snes_mod_runtime_initialize_c(const char* mods_dir, const char* game_id,
                                  const char* expected_sha256);
const char* snes_mod_runtime_last_error_c();
void snes_mod_runtime_set_rom_catalog_c(const known_rom* rows, int count);
// 0 when the plan for the resolved ROM is rejected.
int snes_mod_runtime_commit_c(const char* rom_path);
void snes_mod_runtime_activate_plugins_c();
// Null before the manager is initialised.
const mod_provider* snes_mod_runtime_launcher_provider_c();
void snes_mod_runtime_frame_tick_c();
}
