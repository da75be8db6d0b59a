// Monotonic time for the whole program. Tests may inject their own source.
#pragma once
#include <cstdint>

// Milliseconds since an arbitrary start (wraps like a 32-bit tick count).
uint32_t platform_tick_ms();
// High-resolution counter and its frequency (ticks per second).
uint64_t platform_perf_counter();
uint64_t platform_perf_frequency();
void platform_sleep_ms(uint32_t ms);

// Test seam: when set, platform_perf_counter returns fn() and the frequency
// is the given one, and platform_tick_ms derives from it. Null restores.
using platform_clock_fn = uint64_t (*)();
void platform_clock_override(platform_clock_fn fn, uint64_t frequency);
