/*
 * Keeps the state-body version in effect; it starts as the current version, and setting 0 restores
 * that.
 */
#include "runtime/system/state_version.h"

namespace {
uint32_t state_version_value = snes_state_version_current;
}

uint32_t snes_state_version() { return state_version_value; }

void snes_state_version_set(uint32_t version) {
    state_version_value = version == 0 ? snes_state_version_current : version;
}
