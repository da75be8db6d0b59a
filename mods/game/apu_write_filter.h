// The mod manager's filter of CPU writes to the APU ports.
#pragma once
#include <cstdint>

// 1 when a filter consumed the write, which then never reaches the APU.
extern "C" int32_t snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value);
