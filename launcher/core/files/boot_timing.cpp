/*
 * Prints one timing line per call to standard error when the environment turns it on. The switch
 * and the counter frequency are read once, on first use, and kept in file-level state. The first
 * call after enabling or boot_timing_reset starts the clock.
 */
#include "launcher/core/files/boot_timing.h"

#include <cstdint>
#include <cstdio>

#include "platform/clock.h"
#include "platform/env.h"

namespace {

enum class switch_state { unread, off, on };

// Stays unread until the first call, so the environment is read at most once per reset.
switch_state state = switch_state::unread;
uint64_t frequency = 0;
uint64_t start = 0;
uint64_t previous = 0;
bool started = false;

// Any non-empty value whose first character is not '0' turns it on: "1" and "yes" enable it, while
// "0" and "" do not.
bool variable_on(const char* value) { return value && value[0] && value[0] != '0'; }

bool enabled() {
    if (state == switch_state::unread) {
        const char* value = platform_getenv("PSX_LAUNCHER_BOOT_TIMING");
        // The second variable is read only when the first is unset or empty.
        if (!value || !value[0]) value = platform_getenv("QMT_BOOT_TIMING");
        frequency = platform_perf_frequency();
        // A zero frequency forces it off, because milliseconds divides by it.
        state = variable_on(value) && frequency != 0 ? switch_state::on : switch_state::off;
    }
    return state == switch_state::on;
}

// For example, at 10,000,000 ticks a second, 25,000 ticks give 2.5 ms.
double milliseconds(uint64_t ticks) { return double(ticks) * 1000.0 / double(frequency); }

}  // namespace

void boot_timing(const char* label) {
    if (!enabled()) return;
    uint64_t now = platform_perf_counter();
    if (!started) {
        // The first line therefore shows +0.0 and a total of 0.0.
        start = previous = now;
        started = true;
    }
    std::fprintf(stderr, "[boot-timing] +%7.1f ms  total %7.1f ms  %s\n", milliseconds(now - previous),
                 milliseconds(now - start), label && label[0] ? label : "?");
    std::fflush(stderr);
    previous = now;
}

void boot_timing_reset() {
    state = switch_state::unread;
    // start and previous are left as they are; started being false makes the next call reset both.
    started = false;
}
