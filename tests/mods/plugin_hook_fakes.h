// Plugin hooks for the mod tests: a frame tick that counts its calls and an
// APU write filter that swallows writes to $2140.
#pragma once
#include <cstdint>

inline int ticks = 0;
inline void counting_tick() { ++ticks; }
inline bool consume_2140(uint16_t address, uint8_t) { return address == 0x2140; }
