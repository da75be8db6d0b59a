// Boot-timing lines for start-up profiling, as the launcher shell calls them,
// until the launcher's status-file services land (they replace this file).
#pragma once

// Prints "[boot-timing] +%7.1f ms  total %7.1f ms  %s" to standard error when
// PSX_LAUNCHER_BOOT_TIMING (or, when that is unset or empty, QMT_BOOT_TIMING)
// is set and does not start with "0"; read once per process.
void boot_timing(const char* label);
