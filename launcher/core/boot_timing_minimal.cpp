/*
 * Prints one line to standard error per call with the milliseconds since the previous call and
 * since the first. It does so only when the environment switch is on and the performance counter
 * reports a nonzero frequency. That check runs once and is cached, and the first and previous
 * readings persist across calls.
 */
#include "launcher/core/boot_timing_minimal.h"

#include <cstdint>
#include <cstdio>

#include "platform/clock.h"
#include "platform/env.h"

namespace {

bool switch_on(const char* value) { return value && value[0] && value[0] != '0'; }

bool enabled() {
    static const bool on = [] {
        const char* value = platform_getenv("PSX_LAUNCHER_BOOT_TIMING");
        if (!value || !value[0]) value = platform_getenv("QMT_BOOT_TIMING");
        return switch_on(value) && platform_perf_frequency() != 0;
    }();
    return on;
}

}  // namespace

void boot_timing(const char* label) {
    if (!enabled()) return;
    static uint64_t start = 0;
    static uint64_t previous = 0;
    const uint64_t now = platform_perf_counter();
    if (start == 0) start = previous = now;
    const double ms_per_tick = 1000.0 / double(platform_perf_frequency());
    std::fprintf(stderr, "[boot-timing] +%7.1f ms  total %7.1f ms  %s\n", double(now - previous) * ms_per_tick,
                 double(now - start) * ms_per_tick, label && label[0] ? label : "?");
    std::fflush(stderr);
    previous = now;
}
