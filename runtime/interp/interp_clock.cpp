// Monotonic nanoseconds for timing interpreted runs and frames.
#include "platform/clock.h"
#include "runtime/interp/interp.h"

uint64_t clock_ns() {
    static const uint64_t frequency = platform_perf_frequency();
    if (frequency == 0) return 0;
    uint64_t ticks = platform_perf_counter();
    return ticks / frequency * 1000000000ull + ticks % frequency * 1000000000ull / frequency;
}
