// The mod manager's filter of CPU writes to the APU ports.
#pragma once
#include <cstdint>

// True when a filter consumed the write, which then never reaches the APU.
extern "C" bool snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value);
