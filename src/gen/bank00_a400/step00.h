// The instruction step of bank-$00 code: its ROM offset is the address less
// $8000 and it always runs at slow-ROM timing.
#pragma once
#include "src/gen/gen_frame.h"

#define STEP00(address, length, cycles) \
    GEN_STEP(uint32_t(address), uint32_t(address) - 0x8000u, length, cycles)
