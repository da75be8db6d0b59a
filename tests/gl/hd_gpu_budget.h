// The byte budget the high-resolution renderer's tests give it when the whole
// target should fit: the program's own, 128 MiB.
#pragma once
#include <cstdint>

inline constexpr uint64_t full_budget = 134217728;
