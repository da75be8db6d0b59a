// Minimal form of the coprocessor IRQ lines until the SA-1 and GSU are built:
// neither chip raises an IRQ.
#include "coprocessors/coprocessor_irq.h"

bool sa1_irq_to_scpu_pending(const sa1*) { return false; }
uint8_t superfx_irq_line(const superfx*) { return 0; }
