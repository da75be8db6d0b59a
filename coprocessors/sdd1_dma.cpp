// Minimal form of the S-DD1 DMA path until the S-DD1 is built: no channel is
// ever armed, so DMA reads the bus.
#include "coprocessors/sdd1_dma.h"

void sdd1_channel_arm(sdd1*, int, uint32_t, uint16_t) {}
bool sdd1_channel_ready(sdd1*, int) { return false; }
uint8_t sdd1_dma_read_byte(sdd1*, int) { return 0; }
