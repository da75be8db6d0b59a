// A clock the tests move by hand: after platform_clock_override(fake_clock,
// frequency) the time is fake_ms ticks of that frequency.
#pragma once
#include <cstdint>

inline uint64_t fake_ms;
inline uint64_t fake_clock() { return fake_ms; }
