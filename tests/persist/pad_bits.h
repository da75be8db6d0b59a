// Bits of a controller word (B first) that the overlay tests press.
#pragma once
#include <cstdint>

inline constexpr uint32_t pad_b = 1u << 0, pad_select = 1u << 2, pad_up = 1u << 4, pad_down = 1u << 5,
                          pad_left = 1u << 6, pad_right = 1u << 7, pad_a = 1u << 8, pad_x = 1u << 9,
                          pad_r = 1u << 11;
