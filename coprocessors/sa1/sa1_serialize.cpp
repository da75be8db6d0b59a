// SA-1 save-state chunk: 2,238 bytes, little-endian, no tag.
#include "coprocessors/sa1/sa1.h"

#include "persist/stream/state_stream.h"

static_assert(interp_state_image_size + sizeof(sa1_regs) + sa1_iram_size + 8 + 8 + 4 + 2 + 1 + 1 + 1 + 1 + 4 + 4 ==
              sa1_chunk_size);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the chunk stores host fields as little-endian bytes");

namespace {

// A damaged chunk must not steer shifts and table positions out of range;
// every stored value of a good chunk is already inside these bounds.
void sa1_clamp_loaded(sa1* c) {
    sa1_regs& r = c->regs;
    if (r.cdma_depth > 2) r.cdma_depth = 2;
    if (r.cdma_chars > 5) r.cdma_chars = 5;
    r.bwpa &= 0x0F;
    r.bmaps &= 0x1F;
    r.bmap_block &= 0x7F;
    for (uint8_t& block : r.mmc_block) block &= 7;
    if (r.vbd_length == 0 || r.vbd_length > 16) r.vbd_length = 16;
    r.vbr_bit &= 7;
    r.sda &= 0xFFFFFF;
    r.dda &= 0xFFFFFF;
    r.vda &= 0xFFFFFF;
    r.mr &= 0xFFFFFFFFFFull;
    c->cc2_row &= 15;
    if (c->vector_select > 2) c->vector_select = 0;
    c->timer_h %= r.tmc_linear ? 2048 : 1364;
    c->timer_v = uint16_t(c->timer_v % (r.tmc_linear ? 512 : 262));
    c->scpu_bus_addr &= 0xFFFFFF;
}

}  // namespace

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
    sa1_clamp_loaded(c);
    // The NMI edge is not in the chunk: a request already raised travels in
    // the CPU image, so the line is taken as it stands now.
    c->nmi_line = c->regs.cie_nmi && c->regs.nmi_from_scpu;
}
