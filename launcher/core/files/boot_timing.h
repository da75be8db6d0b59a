// Start-up profiling: timestamped lines on standard error at fixed steps,
// switched on by PSX_LAUNCHER_BOOT_TIMING or QMT_BOOT_TIMING.
#pragma once

// Prints "[boot-timing] +<since last> ms  total <since first> ms  <label>"
// when enabled; the first call starts the clock.
void boot_timing(const char* label);

// Test seam: forget the switch and the clock, so the next call reads the
// environment again.
void boot_timing_reset();
