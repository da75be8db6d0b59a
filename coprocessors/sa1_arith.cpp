// SA-1 arithmetic unit (multiply, divide, cumulative sum) and the
// variable-length bit stream unit.
#include "coprocessors/sa1.h"

void sa1_arith_run(sa1* c) {
    sa1_regs& r = c->regs;
    const int32_t ma = r.ma;
    // Cumulative mode is checked before divide, and plain multiply is the fallback. The signed
    // product is added to the 40-bit sum; a carry past bit 39 sets overflow. For example, sum
    // 0xFFFFFFFFFF plus product 1 gives overflow 1 and sum 0.
    if (r.mcnt_cumulative) {
        int64_t product = int64_t(ma) * int16_t(r.mb);
        uint64_t sum = r.mr + uint64_t(product);
        r.overflow = (sum >> 40) != 0;
        r.mr = sum & 0xFFFFFFFFFFull;
        r.mb = 0;
    } else if (r.mcnt_divide) {
        const int32_t mb = r.mb;
        // Division by zero leaves a zero result.
        if (mb == 0) {
            r.mr = 0;
        } else {
            // The remainder is kept non-negative, so the quotient rounds down. For example, ma -7
            // and mb 2 give remainder 1 and quotient -4, stored as 0x1FFFC.
            int32_t remainder = ma % mb;
            if (remainder < 0) remainder += mb;
            int32_t quotient = (ma - remainder) / mb;
            r.mr = uint64_t(uint32_t(remainder) << 16 | (uint32_t(quotient) & 0xFFFF));
        }
        r.ma = 0;
        r.mb = 0;
    } else {
        // Plain multiply keeps the 32-bit signed product.
        r.mr = uint32_t(ma * int32_t(int16_t(r.mb)));
        r.mb = 0;
    }
}

uint8_t sa1_vbr_read(sa1* c, uint32_t address) {
    address &= 0xFFFFFF;
    uint8_t bank = uint8_t(address >> 16);
    uint16_t offset = uint16_t(address);
    bool system = (bank & 0x40) == 0;
    // Reads for the bit-stream unit. ROM covers banks C0 and up and the upper half of the system
    // banks. Banks 40-4F map linearly to BW-RAM, and system $6000-$7FFF is the bmaps-selected 8 KB
    // block. IRAM appears at $0000-$07FF and $3000-$37FF; anything else reads 0xFF.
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
    // Without BW-RAM the last bus value is returned; otherwise the offset wraps modulo the BW-RAM
    // size.
    if (c->bwram == nullptr || c->bwram_size == 0) return c->last_bus;
    return c->bwram[bw_offset % c->bwram_size];
}

uint16_t sa1_vbr_port(sa1* c) {
    uint32_t vda = c->regs.vda;
    // Three bytes are read so 16 bits starting at any bit 0-7 are available. For example, bit 3
    // yields bits 3-18 of the 24.
    uint32_t word = sa1_vbr_read(c, vda) | uint32_t(sa1_vbr_read(c, vda + 1)) << 8 |
                    uint32_t(sa1_vbr_read(c, vda + 2)) << 16;
    return uint16_t(word >> c->regs.vbr_bit);
}

void sa1_vbr_advance(sa1* c, uint8_t length) {
    // The bit position carries into the address. For example, bit 6 plus length 5 gives 11, so the
    // address moves on 1 byte and the bit becomes 3.
    uint32_t position = uint32_t(c->regs.vbr_bit) + length;
    c->regs.vda = (c->regs.vda + (position >> 3)) & 0xFFFFFF;
    c->regs.vbr_bit = uint8_t(position & 7);
}

uint8_t sa1_vbr_fetch(sa1* c) {
    // Returns the port's high byte, then advances only in auto mode.
    uint8_t value = uint8_t(sa1_vbr_port(c) >> 8);
    if (c->regs.vbd_auto) sa1_vbr_advance(c, c->regs.vbd_length);
    return value;
}
