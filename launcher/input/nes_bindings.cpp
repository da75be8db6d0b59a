/*
 * Gives nes_zapper_set an empty body, so a call records nothing.
 */
#include "launcher/input/nes_bindings.h"

void nes_zapper_set(const char*, int, int) {}
