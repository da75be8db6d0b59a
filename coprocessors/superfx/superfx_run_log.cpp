// Process-wide log of GSU starts and stops for the state dump.
#include <cstdint>

#include "coprocessors/superfx/superfx.h"

namespace {

superfx_run_record run_log[superfx_run_log_size];
uint32_t run_log_count;
const superfx* last_started;

}  // namespace

void superfx_run_log_start(superfx* c) {
    // A ring buffer: the count grows without limit, and once it passes the log size the oldest
    // slot is overwritten.
    superfx_run_record* record = &run_log[run_log_count % superfx_run_log_size];
    record->start = c->last_clock;
    record->stop = 0;
    record->start_address = uint32_t(c->pbr) << 16 | c->r[15].value;
    record->spare = 0;
    run_log_count++;
    // One pointer is shared by all instances, so a stop only counts for the instance that started
    // most recently.
    last_started = c;
}

void superfx_run_log_stop(superfx* c) {
    if (run_log_count == 0 || last_started != c) return;
    superfx_run_record* record = &run_log[(run_log_count - 1) % superfx_run_log_size];
    // A nonzero stop means this run is already closed, and a repeated stop is ignored.
    if (record->stop != 0) return;
    // Positive debt is cycles not yet paid, so they are backed out of last_clock. Zero or negative
    // debt leaves it unchanged.
    record->stop = c->last_clock - uint64_t(c->debt > 0 ? c->debt : 0);
}

int superfx_state_dump(superfx_run_record* out, int max_count) {
    if (out == nullptr || max_count <= 0) return 0;
    uint32_t n = run_log_count;
    if (n > uint32_t(superfx_run_log_size)) n = superfx_run_log_size;
    if (n > uint32_t(max_count)) n = uint32_t(max_count);
    // Copies the newest n entries, oldest first. With a count of 10 and n = 3, it reads entries 7,
    // 8 and 9 modulo the log size.
    for (uint32_t i = 0; i < n; i++) out[i] = run_log[(run_log_count - n + i) % superfx_run_log_size];
    return int(n);
}

uint32_t superfx_run_log_count() { return run_log_count; }
