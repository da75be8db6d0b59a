#include "runtime/system/frame_counter.h"

// Advanced by snes_run_frame, cleared by every console reset.
uint32_t frame_counter = 0;
