// The mod manager's SRAM size for cartridges whose header gives none.
#pragma once
#include <cstdint>

// SRAM bytes the active mods ask for; 0 when none.
extern "C" uint32_t snes_mod_runtime_synthetic_sram_size_c();
