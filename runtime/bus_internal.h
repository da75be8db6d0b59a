// Helpers shared by the bus's source files.
#pragma once
#include <cstdint>

#include "runtime/snes_system.h"

struct snes_cart;

// Banks $00-$3F and $80-$BF.
inline bool bus_is_system_bank(uint8_t bank) { return (bank & 0x40) == 0; }

inline snes_cart* bus_cart() { return snes_sys != nullptr ? snes_sys->cart : nullptr; }

// Host pointer of a ROM-area byte, or null where it maps nowhere.
const uint8_t* bus_rom_ptr_mapped(uint32_t address24);
