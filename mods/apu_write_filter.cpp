// Minimal form of the mods APU-write filter until the mod manager is built:
// no filter is registered, so no write is consumed.
#include "mods/apu_write_filter.h"

extern "C" bool snes_mod_runtime_filter_apu_write_c(uint16_t, uint8_t) { return false; }
