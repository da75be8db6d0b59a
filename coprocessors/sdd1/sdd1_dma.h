// The S-DD1's part in general DMA: channels armed for decompression take
// their bytes from the decompressor instead of the bus.
#pragma once
#include <cstdint>

struct sdd1;

void sdd1_channel_arm(sdd1* chip, int channel, uint32_t source24, uint16_t byte_count);
bool sdd1_channel_ready(sdd1* chip, int channel);
uint8_t sdd1_dma_read_byte(sdd1* chip, int channel);
