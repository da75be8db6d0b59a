// The machine the harnesses that need one share: the small LoROM test
// cartridge with battery RAM, run two frames. A harness that puts another
// cartridge in marks the machine taken, so the next user loads it again.
#pragma once

#include "tests/support/snes_runner.h"

snes_runner& fuzz_machine();
void fuzz_machine_taken();
