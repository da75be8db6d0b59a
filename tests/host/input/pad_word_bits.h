// Bits of a controller word (B first) that the input tests look at.
#pragma once
#include <cstdint>

inline constexpr uint32_t snes_select = 1u << 2;
inline constexpr uint32_t snes_start = 1u << 3;
inline constexpr uint32_t snes_a = 1u << 8;
