// DSP-1 jump and load-immediate instruction words, for the programs the tests
// assemble.
#pragma once
#include <cstdint>

inline uint32_t jp(uint32_t code, uint32_t target) { return 2u << 22 | code << 13 | target << 2; }
inline uint32_t ld(uint32_t value, uint32_t dst) { return 3u << 22 | value << 6 | dst; }
