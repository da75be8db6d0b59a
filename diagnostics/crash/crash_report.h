// The program's memory of its last moments: the progress log (a ring of the
// last 160 lines, echoed on standard error), the fatal record, the identity
// that heads the crash report, and the crash drill.
#pragma once
#include <cstdint>

constexpr uint32_t breadcrumb_capacity = 160;

struct breadcrumb {
    uint32_t t_ms;  // milliseconds since the first breadcrumb of the process
    char msg[192];  // at most 191 bytes of the formatted line
};

// printf-style progress line: stored in the ring and written as
// "[host +S.mmms] text" on standard error; text cut to 191 bytes.
void breadcrumb_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Keeps the text of a fatal error for the crash report (null is kept as
// "(null)", longer text is cut to 511 bytes) and logs it as "FATAL: %s".
void fatal_record(const char* text);
// 1 once fatal_record has run, else 0.
int fatal_recorded();

// Game and version that head the report ("unknown" and "dev" until set);
// a null argument leaves its string. Logs "host_report: %s %s".
void host_report_set(const char* game, const char* version);
const char* host_report_game();
const char* host_report_version();

// The crash drill, called at the top of every main-loop iteration: with
// OSTREL_CRASH_TEST set and non-empty it fires on the 120th call, through
// host_fatal when the value is "die", else by an access fault.
void crash_test_tick();

// Readers of the ring and the fatal record (the crash report) hold its lock.
// The try gives up after a short bounded retry, so a crash handler never
// waits for a thread that cannot run again; it returns 0 then.
int breadcrumb_lock_try();
void breadcrumb_lock_release();
// Under the lock: lines logged since start, the k-th of the last
// min(write index, 160) lines oldest first, and the fatal text (null when
// none was recorded).
uint32_t breadcrumb_write_index();
const breadcrumb* breadcrumb_listed(uint32_t k);
const char* fatal_text_locked();

// Forgets every line, the time origin, the fatal record and the report
// identity (tests).
void breadcrumbs_clear();
