// SA-1 save-state chunk: 2,238 bytes, little-endian, no tag.
#include "coprocessors/sa1.h"

#include "persist/state_stream.h"

static_assert(interp_state_image_size + sizeof(sa1_regs) + sa1_iram_size + 8 + 8 + 4 + 2 + 1 + 1 + 1 + 1 + 4 + 4 ==
              sa1_chunk_size);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the chunk stores host fields as little-endian bytes");

void sa1_serialize(sa1* c, state_stream* s) {
    if (c == nullptr || s == nullptr) return;
    interp_cpu_serialize(c->cpu, s);
    state_transfer(s, &c->regs, sizeof c->regs);
    state_transfer(s, c->iram, sizeof c->iram);
    state_transfer(s, &c->clock, 8);
    state_transfer(s, &c->insn_count, 8);
    state_transfer(s, &c->timer_h, 4);
    state_transfer(s, &c->timer_v, 2);
    state_transfer(s, &c->cc2_row, 1);
    state_transfer(s, &c->cc1_active, 1);
    state_transfer(s, &c->last_bus, 1);
    state_transfer(s, &c->vector_select, 1);
    state_transfer(s, &c->wait_cycles, 4);
    state_transfer(s, &c->scpu_bus_addr, 4);
    // The NMI edge is not in the chunk: a request already raised travels in
    // the CPU image, so the line is taken as it stands now.
    c->nmi_line = c->regs.cie_nmi && c->regs.nmi_from_scpu;
}
