/*
 * Storage for the write-log hooks and the bus hook, both null at start.
 */
#include "runtime/hooks/write_log_hooks.h"

const write_log_hooks* machine_write_log = nullptr;
bus_trace_fn cpu_bus_write_log_hook = nullptr;
