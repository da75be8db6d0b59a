/*
 * Reports the picker self-test as not run: picker_selftest always returns false.
 */
#include "launcher/shell/picker_selftest_minimal.h"

bool picker_selftest() { return false; }
