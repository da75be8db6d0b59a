/*
 * Storage for the capture hooks and the switch, both starting empty.
 */
#include "runtime/hooks/coverage_hooks.h"

const coverage_hooks* machine_coverage = nullptr;
uint8_t tier2_capture_on = 0;
