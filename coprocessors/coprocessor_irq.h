// Interrupt lines the coprocessors raise towards the main CPU.
#pragma once
#include <cstdint>

struct sa1;
struct superfx;

// The SA-1's IRQ to the S-CPU (SCNT IRQ or character-conversion IRQ, each
// with its SIE enable); false for a null chip.
bool sa1_irq_to_scpu_pending(const sa1* chip);
// The GSU's IRQ line byte; 0 for a null chip.
uint8_t superfx_irq_line(const superfx* chip);
