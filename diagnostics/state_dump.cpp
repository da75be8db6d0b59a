// Minimal form of the state dump until the diagnostics subsystem is built.
#include "diagnostics/state_dump.h"

int state_dump(const char*, const char*, const uint32_t*, int, int, int, uint32_t) { return 0; }
