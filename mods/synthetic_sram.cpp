// Minimal form of the mods' synthetic SRAM size until the mod manager is
// built: no mod asks for SRAM.
#include "mods/synthetic_sram.h"

extern "C" uint32_t snes_mod_runtime_synthetic_sram_size_c() { return 0; }
