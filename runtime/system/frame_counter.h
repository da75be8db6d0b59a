// Frames run since the last console reset.
#pragma once
#include <cstdint>

extern uint32_t frame_counter;
