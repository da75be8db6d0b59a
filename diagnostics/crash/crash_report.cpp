// The progress-log ring, the fatal record and the report identity.
#include "diagnostics/crash/crash_report.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "platform/crash/stacks/module_table.h"

namespace {

// A spin lock: lock-free, so a crash handler may try it; static, so its
// creation cannot race.
std::atomic<int> ring_lock{0};

// Fixed ring of breadcrumb_capacity slots; write_index counts every line ever logged, and its
// remainder modulo the capacity picks the next slot, so the 161st line overwrites the first.
breadcrumb ring[breadcrumb_capacity];
uint32_t write_index = 0;
// 0 means no line yet; the first breadcrumb_log sets it, so times start near 0.
int64_t time_origin_ms = 0;
char fatal_text[512];
int fatal_flag = 0;

// Defaults that breadcrumbs_clear restores.
char report_game[64] = "unknown";
char report_version[64] = "dev";

void lock_ring() {
    int expected = 0;
    // Waits without bound. A failed compare-exchange stores the value it saw into expected, so
    // expected is reset to 0 before the next try.
    while (!ring_lock.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        expected = 0;
        std::this_thread::yield();
    }
}

int64_t clock_ms() {
    // Ticks per millisecond; a frequency under 1000 gives 0, and every time then reads as 0
    // instead of dividing by zero.
    const uint64_t per_ms = platform_perf_frequency() / 1000;
    return per_ms != 0 ? int64_t(platform_perf_counter() / per_ms) : 0;
}

// Always terminates the result; capacity must be at least 1, and longer text is cut to capacity -
// 1 bytes.
void copy_cut(char* out, size_t capacity, const char* text) {
    std::strncpy(out, text, capacity - 1);
    out[capacity - 1] = '\0';
}

}  // namespace

void breadcrumb_log(const char* format, ...) {
    char message[sizeof(breadcrumb::msg)];
    va_list args;
    va_start(args, format);
    // Formatting is done before taking the lock, so the lock covers only the slot update.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    lock_ring();
    const int64_t now = clock_ms();
    if (time_origin_ms == 0) time_origin_ms = now;
    breadcrumb& entry = ring[write_index % breadcrumb_capacity];
    entry.t_ms = uint32_t(now - time_origin_ms);
    std::memcpy(entry.msg, message, sizeof message);
    // t_ms is copied while still locked because another thread may reuse this slot as soon as the
    // lock is released.
    const uint32_t t_ms = entry.t_ms;
    write_index++;
    breadcrumb_lock_release();

    // The echo runs outside the lock, so slow standard-error output does not hold up other loggers
    // or a crash handler's bounded try.
    std::fprintf(stderr, "[host +%u.%03us] %s\n", t_ms / 1000, t_ms % 1000, message);
    std::fflush(stdout);
    std::fflush(stderr);
    // Libraries loaded since the last line (the video and sound drivers)
    // join the crash report's module table here, where the loader may be asked.
    platform_modules_refresh();
}

void fatal_record(const char* text) {
    if (text == nullptr) text = "(null)";
    lock_ring();
    copy_cut(fatal_text, sizeof fatal_text, text);
    fatal_flag = 1;
    // Released before logging: breadcrumb_log takes the same non-recursive lock and would spin
    // forever if it were still held here.
    breadcrumb_lock_release();
    breadcrumb_log("FATAL: %s", text);
}

int fatal_recorded() { return fatal_flag; }

void host_report_set(const char* game, const char* version) {
    if (game != nullptr) copy_cut(report_game, sizeof report_game, game);
    if (version != nullptr) copy_cut(report_version, sizeof report_version, version);
    breadcrumb_log("host_report: %s %s", report_game, report_version);
}

const char* host_report_game() { return report_game; }
const char* host_report_version() { return report_version; }

int breadcrumb_lock_try() {
    // 200 compare-exchange attempts with a yield between them, then 0; callers release only after
    // a return of 1.
    for (int attempt = 0; attempt < 200; attempt++) {
        int expected = 0;
        if (ring_lock.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return 1;
        std::this_thread::yield();
    }
    return 0;
}

void breadcrumb_lock_release() { ring_lock.store(0, std::memory_order_release); }

uint32_t breadcrumb_write_index() { return write_index; }

const breadcrumb* breadcrumb_listed(uint32_t k) {
    const uint32_t listed = write_index < breadcrumb_capacity ? write_index : breadcrumb_capacity;
    if (k >= listed) return nullptr;
    // With write_index 200, listed is 160 and k = 0 maps to slot (0 + 200 - 160) % 160 = 40, the
    // oldest kept line; with write_index 5, k = 0 is slot 0.
    return &ring[(k + write_index - listed) % breadcrumb_capacity];
}

const char* fatal_text_locked() { return fatal_flag != 0 ? fatal_text : nullptr; }

void breadcrumbs_clear() {
    lock_ring();
    std::memset(ring, 0, sizeof ring);
    write_index = 0;
    // The time origin is reset too, so the next line is logged at +0.000s.
    time_origin_ms = 0;
    fatal_text[0] = '\0';
    fatal_flag = 0;
    copy_cut(report_game, sizeof report_game, "unknown");
    copy_cut(report_version, sizeof report_version, "dev");
    breadcrumb_lock_release();
}
