// SA-1 register writes from the S-CPU side, the SA-1 side and both.
#include "coprocessors/sa1/sa1.h"

namespace {

// Replaces one byte of a 16-bit register and keeps the other: a nonzero high selects the upper
// byte. Callers pass the address minus the register's base, so the lower address is the low byte.
// For example, reg 0x1234 with high 1 and value 0xAB becomes 0xAB34.
inline void set_byte16(uint16_t& reg, int high, uint8_t value) {
    reg = high ? uint16_t((reg & 0x00FF) | value << 8) : uint16_t((reg & 0xFF00) | value);
}

// Replaces byte index (0 is the lowest) of a 24-bit register and masks the result to 24 bits. For
// example, reg 0x123456 with index 1 and value 0xAB becomes 0x12AB56.
inline void set_byte24(uint32_t& reg, int index, uint8_t value) {
    uint32_t shift = 8 * uint32_t(index);
    reg = ((reg & ~(0xFFu << shift)) | uint32_t(value) << shift) & 0xFFFFFF;
}

// Control write from the S-CPU. The SA-1 CPU restarts only when bit 5 goes from 1 to 0. Writing 0
// again while already released does not restart it.
void sa1_ccnt_write(sa1* c, uint8_t value) {
    sa1_regs& r = c->regs;
    // The stored reset bit is still the previous write's value here, because it is overwritten
    // only afterwards; that is how the falling edge is detected.
    if (r.ccnt_reset && !(value & 0x20)) {
        interp_cpu* cpu = c->cpu;
        interp_cpu_reset(cpu);
        // The restart begins at the reset vector in bank 0 with the data bank cleared and the wait
        // and stop states lifted. This leaves no halt from before the reset.
        cpu->pc = r.crv;
        cpu->pb = 0;
        cpu->db = 0;
        cpu->waiting = 0;
        cpu->stopped = 0;
        r.ciwp = 0;
    }
    r.ccnt_reset = value >> 5 & 1;
    r.ccnt_msg = value & 0x0F;
    r.ccnt_nmi = value >> 4 & 1;
    r.ccnt_wait = value >> 6 & 1;
    r.ccnt_irq = value >> 7 & 1;
    // Bits 7 and 4 only raise the IRQ and NMI requests toward the SA-1; writing 0 leaves them set.
    // The SA-1 clears them through $220B.
    if (value & 0x80) r.irq_from_scpu = 1;
    if (value & 0x10) r.nmi_from_scpu = 1;
}

}  // namespace

void sa1_scpu_reg_write(sa1* c, uint16_t address, uint8_t value) {
    sa1_regs& r = c->regs;
    switch (address) {
    case 0x2200: sa1_ccnt_write(c, value); break;
    case 0x2201:
        r.sie_cc_irq = value >> 5 & 1;
        r.sie_irq = value >> 7 & 1;
        break;
    case 0x2202:
        // Acknowledge register: each set bit clears one pending interrupt toward the S-CPU, and
        // zero bits leave flags untouched.
        if (value & 0x20) r.cc_irq_to_scpu = 0;
        if (value & 0x80) r.irq_to_scpu = 0;
        break;
    case 0x2203: case 0x2204: set_byte16(r.crv, address - 0x2203, value); break;
    case 0x2205: case 0x2206: set_byte16(r.cnv, address - 0x2205, value); break;
    case 0x2207: case 0x2208: set_byte16(r.civ, address - 0x2207, value); break;
    case 0x2220: case 0x2221: case 0x2222: case 0x2223:
        // Each of the four ROM windows gets a switch flag from bit 7 and a 3-bit block number,
        // indexed 0-3 by address.
        r.mmc_switch[address - 0x2220] = value >> 7 & 1;
        r.mmc_block[address - 0x2220] = value & 7;
        break;
    case 0x2224: r.bmaps = value & 0x1F; break;
    case 0x2226: r.sbwe = value >> 7 & 1; break;
    case 0x2228: r.bwpa = value & 0x0F; break;
    case 0x2229: r.siwp = value; break;
    default:
        // $2231-$2237 are writable from both CPUs, so both write paths forward them to the same
        // handler. Any other address not listed is ignored.
        if (address >= 0x2231 && address <= 0x2237) sa1_shared_reg_write(c, address, value);
        break;
    }
}

void sa1_reg_write(sa1* c, uint16_t address, uint8_t value) {
    sa1_regs& r = c->regs;
    switch (address) {
    case 0x2209:
        r.scnt_msg = value & 0x0F;
        r.scnt_nmi_vector = value >> 4 & 1;
        r.scnt_irq_vector = value >> 6 & 1;
        r.scnt_irq = value >> 7 & 1;
        // Raises the IRQ toward the S-CPU, which the S-CPU acknowledges through $2202 bit 7.
        if (value & 0x80) r.irq_to_scpu = 1;
        break;
    case 0x220A:
        r.cie_nmi = value >> 4 & 1;
        r.cie_dma = value >> 5 & 1;
        r.cie_timer = value >> 6 & 1;
        r.cie_irq = value >> 7 & 1;
        break;
    case 0x220B:
        // Acknowledge register for the SA-1 side: set bits clear the matching pending source, and
        // zero bits change nothing.
        if (value & 0x10) r.nmi_from_scpu = 0;
        if (value & 0x20) r.dma_irq = 0;
        if (value & 0x40) r.timer_irq = 0;
        if (value & 0x80) r.irq_from_scpu = 0;
        break;
    case 0x220C: case 0x220D: set_byte16(r.snv, address - 0x220C, value); break;
    case 0x220E: case 0x220F: set_byte16(r.siv, address - 0x220E, value); break;
    case 0x2210:
        r.tmc_h_enable = value & 1;
        r.tmc_v_enable = value >> 1 & 1;
        r.tmc_linear = value >> 7 & 1;
        break;
    case 0x2211:
        // Any value written here zeroes both timer counters.
        c->timer_h = 0;
        c->timer_v = 0;
        break;
    case 0x2212: case 0x2213: set_byte16(r.hcnt, address - 0x2212, value); break;
    case 0x2214: case 0x2215: set_byte16(r.vcnt, address - 0x2214, value); break;
    case 0x2225:
        r.bmap_bitmap = value >> 7 & 1;
        r.bmap_block = value & 0x7F;
        break;
    case 0x2227: r.cbwe = value >> 7 & 1; break;
    case 0x222A: r.ciwp = value; break;
    case 0x2230:
        r.dma_source = value & 3;
        r.dma_dest_bwram = value >> 2 & 1;
        r.dma_cc_type1 = value >> 4 & 1;
        r.dma_cc = value >> 5 & 1;
        r.dma_priority = value >> 6 & 1;
        r.dma_enable = value >> 7 & 1;
        // Turning DMA off resets the type-2 conversion row, so the next conversion starts at row
        // 0.
        if (!r.dma_enable) c->cc2_row = 0;
        break;
    case 0x2238: case 0x2239: set_byte16(r.dtc, address - 0x2238, value); break;
    case 0x223F: r.bbf_2bit = value >> 7 & 1; break;
    case 0x2250:
        r.mcnt_divide = value & 1;
        r.mcnt_cumulative = value >> 1 & 1;
        // Bit 1 selects cumulative mode and also clears the accumulator, so each new run of sums
        // starts from 0.
        if (value & 2) r.mr = 0;
        break;
    case 0x2251: case 0x2252: {
        // ma is signed, so its bytes are patched through an unsigned copy and then stored back.
        uint16_t ma = uint16_t(r.ma);
        set_byte16(ma, address - 0x2251, value);
        r.ma = int16_t(ma);
        break;
    }
    case 0x2253: set_byte16(r.mb, 0, value); break;
    case 0x2254:
        set_byte16(r.mb, 1, value);
        // Writing the high byte of mb starts the operation, so $2253 must be written before $2254.
        sa1_arith_run(c);
        break;
    case 0x2258:
        // A length field of 0 means 16 bits. For example, value 0x80 gives length 16 with
        // auto-advance on.
        r.vbd_length = (value & 0x0F) == 0 ? 16 : value & 0x0F;
        r.vbd_auto = value >> 7 & 1;
        // In manual mode the write itself advances the stream position by the length.
        if (!r.vbd_auto) sa1_vbr_advance(c, r.vbd_length);
        break;
    case 0x2259: case 0x225A: set_byte24(r.vda, address - 0x2259, value); break;
    case 0x225B:
        set_byte24(r.vda, 2, value);
        // Writing the top address byte restarts the stream at bit 0 of the new address.
        r.vbr_bit = 0;
        break;
    default:
        if (address >= 0x2231 && address <= 0x2237) {
            sa1_shared_reg_write(c, address, value);
        } else if (address >= 0x2240 && address <= 0x224F) {
            r.brf[address - 0x2240] = value;
            // Writing the last byte of either 8-byte half of the buffer ($2247 or $224F) converts
            // one row while type-2 character conversion DMA is enabled.
            if ((address == 0x2247 || address == 0x224F) && r.dma_enable && r.dma_cc && !r.dma_cc_type1)
                sa1_cc2_row(c);
        }
        break;
    }
}

void sa1_shared_reg_write(sa1* c, uint16_t address, uint8_t value) {
    sa1_regs& r = c->regs;
    switch (address) {
    case 0x2231: {
        uint8_t depth = value & 3;
        uint8_t chars = value >> 2 & 7;
        // Out-of-range fields are clamped. For example, value 0x1F gives depth 3, clamped to 2,
        // and 7 characters, clamped to 5.
        r.cdma_depth = depth > 2 ? 2 : depth;
        r.cdma_chars = chars > 5 ? 5 : chars;
        r.cdma_end = value >> 7 & 1;
        // Bit 7 ends an active type-1 conversion.
        if (value & 0x80) c->cc1_active = 0;
        break;
    }
    case 0x2232: case 0x2233: case 0x2234: set_byte24(r.sda, address - 0x2232, value); break;
    case 0x2235: set_byte24(r.dda, 0, value); break;
    case 0x2236:
        set_byte24(r.dda, 1, value);
        // A $2236 write starts work only with DMA enabled. Type-1 conversion is flagged active and
        // raises the S-CPU interrupt; plain DMA to a non-BW-RAM destination runs at once. BW-RAM
        // destinations wait for $2237.
        if (!r.dma_enable) break;
        if (r.dma_cc && r.dma_cc_type1) {
            c->cc1_active = 1;
            r.cc_irq_to_scpu = 1;
        } else if (!r.dma_cc && !r.dma_dest_bwram) {
            sa1_dma_run(c);
        }
        break;
    case 0x2237:
        set_byte24(r.dda, 2, value);
        // Plain DMA into BW-RAM starts only once the top destination byte is written.
        if (r.dma_enable && !r.dma_cc && r.dma_dest_bwram) sa1_dma_run(c);
        break;
    default: break;
    }
}
