// Minimal form of the frame counter until the runtime start-up is built: the
// counter itself, which the frame runner advances.
#include "runtime/frame_counter.h"

uint32_t frame_counter = 0;
