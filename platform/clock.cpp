// Monotonic clock of the whole program, with a seam for tests.
#include "platform/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

constexpr uint64_t nanoseconds_per_second = 1000000000u;

// override_frequency is stored before the function is published with release, so a reader that
// acquires a non-null function also sees the frequency given with it.
std::atomic<platform_clock_fn> override_fn{nullptr};
std::atomic<uint64_t> override_frequency{0};

uint64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * nanoseconds_per_second + uint64_t(now.tv_nsec);
}

}  // namespace

uint64_t platform_perf_counter() {
    platform_clock_fn fn = override_fn.load(std::memory_order_acquire);
    return fn != nullptr ? fn() : monotonic_ns();
}

uint64_t platform_perf_frequency() {
    return override_fn.load(std::memory_order_acquire) != nullptr ? override_frequency.load() : nanoseconds_per_second;
}

uint32_t platform_tick_ms() {
    uint64_t frequency = platform_perf_frequency();
    // A test source given frequency 0 yields 0 here instead of a division by zero.
    if (frequency == 0) return 0;
    // 128-bit product: a counter in nanoseconds overflows 64 bits times 1000
    // after about 213 days.
    unsigned __int128 ms = (unsigned __int128)platform_perf_counter() * 1000u / frequency;
    // Only the low 32 bits are kept, so from the nanosecond clock the tick count wraps about every
    // 49.7 days.
    return uint32_t(ms);
}

void platform_sleep_ms(uint32_t ms) {
    timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // An interrupting signal leaves the unslept rest in left, and the loop sleeps again for only
    // that remainder.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void platform_clock_override(platform_clock_fn fn, uint64_t frequency) {
    override_frequency.store(frequency);
    override_fn.store(fn, std::memory_order_release);
}
