// General DMA paced against the beam: the MDMAEN write moves each channel's
// bytes with their time, so HDMA's line events fall between bytes and can
// take a channel away from its general DMA.
#pragma once
#include <cstdint>

struct snes_system;

// The effect of a write of `value` to MDMAEN: 12 cycles, then per armed
// channel 8 cycles and 8 per byte, charged as the bytes move.
void dma_general_run(snes_system* sys, uint8_t value);
