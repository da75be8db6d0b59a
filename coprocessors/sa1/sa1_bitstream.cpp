// SA-1 variable-length bit stream unit.
#include "coprocessors/sa1/sa1.h"

// ROM comes from system banks at $8000 and above and from banks $C0 and above. BW-RAM comes from
// banks $40-$4F and the BMAPS window. I-RAM answers at $0000-$07FF and $3000-$37FF, and everything
// else reads $FF.
uint8_t sa1_vbr_read(sa1* c, uint32_t address) {
    address &= 0xFFFFFF;
    uint8_t bank = uint8_t(address >> 16);
    uint16_t offset = uint16_t(address);
    bool system = (bank & 0x40) == 0;
    if ((system && offset >= 0x8000) || bank >= 0xC0) {
        int64_t rom = sa1_rom_offset(c, bank, offset);
        return rom < 0 ? 0xFF : c->rom[rom];
    }
    uint32_t bw_offset;
    if (bank >= 0x40 && bank < 0x50)
        bw_offset = address - 0x400000;
    else if (system && offset >= 0x6000 && offset < 0x8000)
        bw_offset = uint32_t(c->regs.bmaps) << 13 | (offset & 0x1FFF);
    else if (system && (offset < 0x0800 || (offset >= 0x3000 && offset < 0x3800)))
        return c->iram[offset & 0x7FF];
    else
        return 0xFF;
    if (c->bwram == nullptr || c->bwram_size == 0) return c->last_bus;
    return c->bwram[bw_offset % c->bwram_size];
}

// Builds 24 bits little-endian from vda and shifts right by vbr_bit, so the 16 bits starting at
// that bit come out. For example, vbr_bit 3 yields stream bits 3-18.
uint16_t sa1_vbr_port(sa1* c) {
    uint32_t vda = c->regs.vda;
    uint32_t word = sa1_vbr_read(c, vda) | uint32_t(sa1_vbr_read(c, vda + 1)) << 8 |
                    uint32_t(sa1_vbr_read(c, vda + 2)) << 16;
    return uint16_t(word >> c->regs.vbr_bit);
}

// Whole bytes carry into vda, which wraps at 24 bits. For example, vbr_bit 6 plus length 5 gives
// 11, so vda moves on by 1 and vbr_bit becomes 3.
void sa1_vbr_advance(sa1* c, uint8_t length) {
    uint32_t position = uint32_t(c->regs.vbr_bit) + length;
    c->regs.vda = (c->regs.vda + (position >> 3)) & 0xFFFFFF;
    c->regs.vbr_bit = uint8_t(position & 7);
}

uint8_t sa1_vbr_fetch(sa1* c) {
    // Takes the high byte of the port value before any automatic advance, so the advance affects
    // only the next fetch.
    uint8_t value = uint8_t(sa1_vbr_port(c) >> 8);
    if (c->regs.vbd_auto) sa1_vbr_advance(c, c->regs.vbd_length);
    return value;
}
