// The post-mortem report: last_run_report.json in the working folder, a
// JSON snapshot of why and how the process ended, written by the crash
// handlers and at every orderly exit. Everything it does is safe inside a
// signal handler: a static buffer, its own formatting, raw file calls.
#pragma once
#include <cstdint>

struct platform_fault;
struct platform_signal_context;

constexpr const char* post_mortem_report = "last_run_report.json";

// Writes the report with the reason ("signal", "seh", "atexit"; null is
// "unknown"), the fault (null for none) and the failing thread's context
// when a signal handed one over (null: the stack where host_fatal was
// called on this thread, else this call's own). The report replaces the
// earlier one only once it is written whole: when the write fails (a full
// disk) the earlier report stays and standard error says so. Preserves a
// copy of a report written whole after a crash or when a fatal error was
// recorded. A report lock that stays held (a crash inside the report
// itself) makes it return without writing.
void post_mortem(const char* reason, const platform_fault* fault, const platform_signal_context* context = nullptr);

// Removes what report writes killed in earlier runs left beside the report
// (its new files, once older than a minute). The start calls it once the
// working folder is settled; not for a signal handler.
void post_mortem_clear_stale();

// Copies the report to ./crash_report_<UTC stamp>.json, with a counter
// suffix when that name is taken. Returns the copy's path (a static
// buffer), or null (platform_last_error telling why) when either file
// cannot be opened or the copy cannot be written whole; no cut copy stays.
const char* crash_report_copy(const char* report_path);
// No minidump writer exists on this system: always null, nothing printed.
const char* crash_minidump_write(const platform_fault* fault);

// What the report says about SDL; the host hands it over at start-up
// (diagnostics do not link the library). Unset: 0.0.0 and "(none)".
struct crash_sdl_facts {
    uint32_t compiled[3];
    uint32_t linked_packed;  // major * 1,000,000 + minor * 1,000 + micro
    const char* (*video_driver)();
    const char* (*audio_driver)();
};
void post_mortem_set_sdl(const crash_sdl_facts& facts);
// Reads the facts that do not change (OS, processor) and the modules
// loaded so far; the handlers' installation calls it so that no handler
// has to.
void post_mortem_gather_facts();

// The interpreter's share of CPU cycles as percent times 10,000 (four
// decimals): interp × 100 / cpu capped at 100, 0 when cpu is 0.
uint32_t interp_share_scaled(uint64_t interp_cycles, uint64_t cpu_cycles);
// "YYYY-MM-DDTHH:MM:SSZ" (iso) or "YYYYMMDD_HHMMSS" for seconds since 1970.
void utc_stamp(int64_t seconds, bool iso, char* out, uint32_t capacity);
