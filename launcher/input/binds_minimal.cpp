/*
 * No gamepad is opened: the count returned is always 0, and closing does nothing.
 */
#include "launcher/input/binds_minimal.h"

int pads_open_all(int) { return 0; }

void pads_close_all() {}
