// The mod manager's SRAM size for cartridges whose header gives none.
#pragma once
#include <cstdint>

// SRAM bytes the active mods ask for; 0 when none (no plugin here sets it).
extern "C" int32_t snes_mod_runtime_synthetic_sram_size_c();

// Set to 0 by every plugin activation.
extern int32_t mod_synthetic_sram_size;
