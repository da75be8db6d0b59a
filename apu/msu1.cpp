// Minimal form of the MSU-1 unit until the sound subsystem is built: never
// active, so the bus keeps $2000-$2007 as open bus.
#include "apu/msu1.h"

bool msu1_active() { return false; }
uint8_t msu1_read(uint16_t) { return 0; }
void msu1_write(uint16_t, uint8_t) {}
