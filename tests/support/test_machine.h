// The one machine of a test process, as in the program: whichever comes
// first, a fixture or a start through SnesInit, makes it, and the other
// reuses it (a second machine would leave the first unreachable).
#pragma once
#include "runtime/system/snes_system.h"

inline snes_system* test_machine() {
    static snes_system* machine = snes_sys != nullptr ? snes_sys : snes_system_init(wram);
    snes_sys = machine;
    return machine;
}
