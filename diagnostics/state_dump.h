// Minimal form of the state dump until the diagnostics subsystem is built:
// nothing is written and the dump counts as partial.
#pragma once
#include <cstdint>

// Dumps the machine and the frame under name in directory. Returns 1 when
// every part was written.
int state_dump(const char* directory, const char* name, const uint32_t* pixels, int pitch_bytes,
               int margin, int height, uint32_t frame);
