// The host's clock readings, kept apart from the pacer so the pacer stays
// free of platform calls.
#include "host/app/frame_pacer.h"
#include "platform/clock.h"

double host_now_seconds() {
    uint64_t frequency = platform_perf_frequency();
    if (frequency == 0) return 0.0;
    return static_cast<double>(platform_perf_counter()) / static_cast<double>(frequency);
}

static double host_clock_now(void*) { return host_now_seconds(); }
static void host_clock_sleep(void*, uint32_t ms) { platform_sleep_ms(ms); }

const pacer_clock* pacer_host_clock() {
    static const pacer_clock clock = {host_clock_now, host_clock_sleep, nullptr};
    return &clock;
}
