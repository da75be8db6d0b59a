// The write logs as the machine sees them: the address log (every write into
// a range of addresses) and the per-function capture (every write while one
// generated function runs). Nothing installed: no write log.
#pragma once
#include <cstdint>

#include "runtime/bus/bus.h"

struct write_log_hooks {
    // SnesInit, before the first write: the address log reads its settings
    // once.
    void (*address_log_init)();
    // The system bus's work-RAM write hook (index 0-$1FFFF), which SnesInit
    // installs.
    void (*wram_write)(uint32_t wram_index, uint8_t value, const char* tag);
    // A generated function was entered: whether a capture may start.
    bool (*capture_wanted)();
    void (*capture_begin)(const char* name);
    void (*capture_end)();
};

// Null: no write log.
extern const write_log_hooks* machine_write_log;

// Sees every CPU-bus write while the address log is on or a capture runs,
// null otherwise; the write logs set it themselves. The interpreter's page
// map stands aside while it is set, so that no write passes it by.
extern bus_trace_fn cpu_bus_write_log_hook;
