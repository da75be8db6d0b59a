// Minimal form of the GSU IRQ line until the GSU is built: it raises no IRQ.
// The SA-1's line lives with the SA-1.
#include "coprocessors/coprocessor_irq.h"

uint8_t superfx_irq_line(const superfx*) { return 0; }
