// Minimal form of the crash report until the diagnostics subsystem is built.
#include "diagnostics/crash_report.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/clock.h"

namespace {

std::mutex report_lock;
int64_t time_origin_ms = 0;
char fatal_text[512];
bool fatal_recorded = false;

// Milliseconds from the performance counter; 0 when the counter ticks fewer than 1,000 times a
// second, which would otherwise divide by zero.
int64_t clock_ms() {
    uint64_t per_ms = platform_perf_frequency() / 1000;
    return per_ms != 0 ? int64_t(platform_perf_counter() / per_ms) : 0;
}

}  // namespace

void breadcrumb_log(const char* format, ...) {
    char message[192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    uint32_t t_ms;
    {
        std::lock_guard<std::mutex> hold(report_lock);
        int64_t now = clock_ms();
        // The first line fixes the origin, so it shows +0.000s; later lines are offsets from it,
        // e.g. 12,345 ms prints +12.345s.
        if (time_origin_ms == 0) time_origin_ms = now;
        t_ms = uint32_t(now - time_origin_ms);
    }
    std::fprintf(stderr, "[host +%u.%03us] %s\n", t_ms / 1000, t_ms % 1000, message);
    std::fflush(stdout);
    std::fflush(stderr);
}

void fatal_record(const char* text) {
    if (text == nullptr) text = "(null)";
    {
        std::lock_guard<std::mutex> hold(report_lock);
        // Copied under the lock that fatal_record_last also takes; a later record replaces the
        // earlier one.
        std::snprintf(fatal_text, sizeof fatal_text, "%s", text);
        fatal_recorded = true;
    }
    breadcrumb_log("FATAL: %s", text);
}

const char* fatal_record_last() {
    std::lock_guard<std::mutex> hold(report_lock);
    return fatal_recorded ? fatal_text : nullptr;
}
