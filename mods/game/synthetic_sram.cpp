/*
 * Exposes to the machine the SRAM size that plugin activation resets.
 */
#include "mods/game/synthetic_sram.h"

int32_t mod_synthetic_sram_size = 0;

extern "C" int32_t snes_mod_runtime_synthetic_sram_size_c() { return mod_synthetic_sram_size; }
