// SA-1 memory maps of both CPUs, the ROM memory controller and BW-RAM write
// protection.
#include "coprocessors/sa1/sa1.h"

#include <cstring>

namespace {

inline bool system_bank(uint8_t bank) { return (bank & 0x40) == 0; }

// Power-of-two sizes use a mask and other sizes use a modulo, with the same result; for example,
// 0x23456 in 0x20000 becomes 0x3456. Every caller excludes size 0.
inline uint32_t wrap(uint32_t offset, uint32_t size) {
    return (size & (size - 1)) == 0 ? offset & (size - 1) : offset % size;
}

// When there is no BW-RAM, reads return last_bus.
inline uint8_t bwram_read(const sa1* c, uint32_t offset) {
    if (c->bwram == nullptr || c->bwram_size == 0) return c->last_bus;
    return c->bwram[wrap(offset, c->bwram_size)];
}

// BW-RAM offset (not yet reduced to the size) of a main CPU address, or -1:
// the BMAPS block at $6000-$7FFF of every system bank, both halves, and the
// linear banks $40-$4F. Reads, writes and host pointers all take it from here.
inline int64_t scpu_bwram_offset(const sa1* c, uint8_t bank, uint16_t address) {
    if (system_bank(bank)) {
        // BMAPS picks an 8 KiB block. For example, bmaps 3 and address $6010 give offset 0x6010.
        if (address >= 0x6000 && address < 0x8000) return uint32_t(c->regs.bmaps) << 13 | (address & 0x1FFF);
        return -1;
    }
    // Each bank in $40-$4F is 64 KiB of linear BW-RAM; for example, $41:2345 is offset 0x12345.
    if (bank >= 0x40 && bank < 0x50) return uint32_t(bank & 0x0F) << 16 | address;
    return -1;
}

// Address counts as ROM for the bus-collision wait rule.
inline bool rom_address(uint32_t address) {
    // True for $8000-$FFFF of banks with bit 6 clear and for all of banks $C0-$FF. Both bus sides
    // use it to charge the wait when the two CPUs meet on ROM.
    return (address & 0x408000) == 0x008000 || (address >> 16) >= 0xC0;
}

// Handles SA-1 reads of its status registers. HCR and VCR hold a copy taken only when $2302 is
// read, so $2303-$2305 report the timer as of that read.
uint8_t sa1_status_read(sa1* c, uint16_t address) {
    sa1_regs& r = c->regs;
    switch (address) {
    case 0x2301:
        return uint8_t(r.irq_from_scpu << 7 | r.timer_irq << 6 | r.dma_irq << 5 | r.nmi_from_scpu << 4 | r.ccnt_msg);
    case 0x2302:
        c->loop_impure = 1;  // latches the timer, which moves on
        r.hcr = uint16_t(c->timer_h / 4);
        r.vcr = c->timer_v;
        return uint8_t(r.hcr);
    case 0x2303: return uint8_t(r.hcr >> 8);
    case 0x2304: return uint8_t(r.vcr);
    case 0x2305: return uint8_t(r.vcr >> 8);
    case 0x2306: case 0x2307: case 0x2308: case 0x2309: case 0x230A:
        // $2306-$230A give the five bytes of the 40-bit result, low byte first.
        return uint8_t(r.mr >> (8 * (address - 0x2306)));
    case 0x230B: return r.overflow ? 0x80 : 0;
    // This peek leaves the stream position alone, so it does not mark the loop impure.
    case 0x230C: return uint8_t(sa1_vbr_port(c));
    case 0x230D:
        c->loop_impure = 1;  // may advance the stream
        return sa1_vbr_fetch(c);
    default: return 0xFF;
    }
}

// For banks $C0 and above, each group of 16 banks is a 1 MiB block chosen by mmc_block. For
// example, bank $D2 address $1234 gives mmc_block[1]<<20 | 0x21234.
inline int64_t rom_offset(const sa1* c, uint8_t bank, uint16_t address) {
    if (c->rom == nullptr || c->rom_size == 0) return -1;
    uint32_t offset;
    if (bank >= 0xC0) {
        uint32_t block = (bank >> 4) & 3;
        offset = (uint32_t(c->regs.mmc_block[block]) << 20 & 0x7FFFFF) | ((uint32_t(bank) << 16 | address) & 0xFFFFF);
    } else if (system_bank(bank) && address >= 0x8000) {
        // System banks map 32 KiB each. Banks $00-$1F, $20-$3F, $80-$9F and $A0-$BF form blocks
        // 0-3, and only a block whose switch is set is redirected. For example, $21:8000 gives
        // 0x108000; with the switch on it becomes mmc_block[1]<<20 | 0x8000.
        uint32_t lorom = ((uint32_t(bank & 0x80) | uint32_t(bank & 0x7F) * 2) << 14) | (address & 0x7FFF);
        uint32_t block = (lorom >> 20) & 3;
        offset = c->regs.mmc_switch[block]
                     ? (uint32_t(c->regs.mmc_block[block]) << 20 & 0x7FFFFF) | (lorom & 0xFFFFF)
                     : lorom;
    } else {
        return -1;
    }
    // Offsets past the end of ROM wrap back into it.
    return wrap(offset, c->rom_size);
}

// The static_assert in the header keeps mmc_switch and mmc_block contiguous, so these eight bytes
// form one word that identifies the controller settings.
inline uint64_t mmc_word(const sa1_regs& r) {
    uint64_t word;
    std::memcpy(&word, r.mmc_switch, sizeof word);
    return word;
}

// The table is rebuilt at the first read after the controller settings
// changed, so it needs no refreshing where they change (register writes,
// state loads, resets).
__attribute__((noinline)) uint8_t system_rom_read_rebuilding(sa1* c, uint8_t bank, uint16_t address,
                                                             uint8_t open_bus) {
    // Pointers exist only when the ROM size is a multiple of 32 KiB, so each aligned bank start
    // wraps to a whole 32 KiB inside ROM. Entry i stands for the bank with i's bit 6 moved to bit
    // 7; for example, entry 0x41 is bank $81.
    if (mmc_word(c->regs) != c->rom_banks_for) {
        const bool whole = c->rom != nullptr && c->rom_size != 0 && c->rom_size % 0x8000 == 0;
        for (uint32_t i = 0; i < 128; ++i) {
            const uint8_t first = uint8_t((i & 0x40) << 1 | (i & 0x3F));
            const int64_t at = whole ? rom_offset(c, first, 0x8000) : -1;
            c->rom_banks[i] = at < 0 ? nullptr : c->rom + at;
        }
        c->rom_banks_for = mmc_word(c->regs);
    }
    // When a bank has no pointer, this slow path reads through rom_offset on every access.
    const int64_t at = rom_offset(c, bank, address);
    return at < 0 ? open_bus : c->rom[at];
}

// ROM at $8000-$FFFF of a system bank.
inline uint8_t system_rom_read(sa1* c, uint8_t bank, uint16_t address, uint8_t open_bus) {
    // Index bits 0-5 are the bank's and bit 6 is bank bit 7, the inverse of the rebuild's mapping.
    // The pointer is used only while the settings word still matches.
    const uint8_t* base = c->rom_banks[(bank & 0x80) >> 1 | (bank & 0x3F)];
    if (base != nullptr && mmc_word(c->regs) == c->rom_banks_for) return base[address & 0x7FFF];
    return system_rom_read_rebuilding(c, bank, address, open_bus);
}

}  // namespace

int64_t sa1_rom_offset(const sa1* c, uint8_t bank, uint16_t address) { return rom_offset(c, bank, address); }

uint8_t sa1_rom_read(sa1* c, uint8_t bank, uint16_t address, uint8_t open_bus) {
    // In banks $00 and $80, the NMI vector at $FFEA-$FFEB and the IRQ vector at $FFEE-$FFEF can
    // come from SNV and SIV; the even address holds the low byte.
    if ((bank & 0x7F) == 0) {
        if ((address | 1) == 0xFFEB && c->regs.scnt_nmi_vector) return uint8_t(c->regs.snv >> (8 * (address & 1)));
        if ((address | 1) == 0xFFEF && c->regs.scnt_irq_vector) return uint8_t(c->regs.siv >> (8 * (address & 1)));
    }
    int64_t offset = sa1_rom_offset(c, bank, address);
    return offset < 0 ? open_bus : c->rom[offset];
}

const uint8_t* sa1_rom_ptr(sa1* c, uint8_t bank, uint16_t address) {
    // Substituted vectors give null, because no ROM byte holds their value.
    if ((bank & 0x7F) == 0) {
        if ((address | 1) == 0xFFEB && c->regs.scnt_nmi_vector) return nullptr;
        if ((address | 1) == 0xFFEF && c->regs.scnt_irq_vector) return nullptr;
    }
    int64_t offset = sa1_rom_offset(c, bank, address);
    return offset < 0 ? nullptr : c->rom + offset;
}

void sa1_bwram_write(sa1* c, uint32_t offset, uint8_t value) {
    if (c->bwram == nullptr || c->bwram_size == 0) return;
    const sa1_regs& r = c->regs;
    // Writes are blocked only while both sbwe and cbwe are clear and the offset is below 256<<bwpa
    // within the 256 KiB window. With the power-on bwpa of 15, the bound exceeds every masked
    // offset, so all of BW-RAM is protected.
    if (!r.sbwe && !r.cbwe && (offset & 0x3FFFF) < (256u << r.bwpa)) return;
    c->bwram[wrap(offset, c->bwram_size)] = value;
}

// The checks run in this order: the ROM fast path, then registers, then I-RAM, then BW-RAM.
// Everything else goes to sa1_rom_read, including the vectors and banks $C0 and above. Each value
// read is stored in last_bus.
uint8_t sa1_scpu_read(sa1* c, uint8_t bank, uint16_t address, uint8_t open_bus) {
    if (c == nullptr) return open_bus;
    uint8_t value;
    if (system_bank(bank) && address >= 0x8000 && address < 0xFFEA) {
        // ROM in a system bank, clear of the vectors: the S-CPU's own
        // fetches. The same mapping as the last case below.
        value = system_rom_read(c, bank, address, open_bus);
    } else if (system_bank(bank) && address >= 0x2200 && address < 0x2400) {
        const sa1_regs& r = c->regs;
        // Only $2300 is readable from this side; the rest of $2200-$23FF returns open bus.
        value = address == 0x2300 ? uint8_t(r.irq_to_scpu << 7 | r.scnt_irq_vector << 6 | r.cc_irq_to_scpu << 5 |
                                            r.scnt_nmi_vector << 4 | r.scnt_msg)
                                  : open_bus;
    } else if (system_bank(bank) && address >= 0x3000 && address < 0x3800) {
        value = c->iram[address & 0x7FF];
    } else if (const int64_t bwram = scpu_bwram_offset(c, bank, address); bwram >= 0) {
        const uint32_t offset = uint32_t(bwram);
        // While character conversion 1 is active, BW-RAM reads go through sa1_cc1_read, which
        // converts a tile on its first byte.
        if (c->cc1_active)
            value = sa1_cc1_read(c, c->bwram_size ? wrap(offset, c->bwram_size) : offset);
        else
            value = c->bwram != nullptr && c->bwram_size ? c->bwram[wrap(offset, c->bwram_size)] : open_bus;
    } else {
        value = sa1_rom_read(c, bank, address, open_bus);
    }
    c->last_bus = value;
    return value;
}

void sa1_scpu_write(sa1* c, uint8_t bank, uint16_t address, uint8_t value) {
    if (c == nullptr) return;
    // last_bus takes the value even when the write lands nowhere.
    c->last_bus = value;
    if (system_bank(bank) && address >= 0x2200 && address < 0x2400) {
        sa1_scpu_reg_write(c, address, value);
    } else if (system_bank(bank) && address >= 0x3000 && address < 0x3800) {
        // siwp holds one bit per 256-byte page; for example, $3500 checks bit 5.
        if (c->regs.siwp >> ((address >> 8) & 7) & 1) c->iram[address & 0x7FF] = value;
    } else if (const int64_t bwram = scpu_bwram_offset(c, bank, address); bwram >= 0) {
        sa1_bwram_write(c, uint32_t(bwram), value);
    }
}

// Gives a host pointer for I-RAM, BW-RAM or ROM. It gives null for register addresses, substituted
// vectors and missing BW-RAM.
uint8_t* sa1_map_ptr(sa1* c, uint8_t bank, uint16_t address) {
    if (c == nullptr) return nullptr;
    if (system_bank(bank) && address >= 0x3000 && address < 0x3800) return c->iram + (address & 0x7FF);
    if (const int64_t bwram = scpu_bwram_offset(c, bank, address); bwram >= 0) {
        if (c->bwram == nullptr || c->bwram_size == 0) return nullptr;
        return c->bwram + wrap(uint32_t(bwram), c->bwram_size);
    }
    return const_cast<uint8_t*>(sa1_rom_ptr(c, bank, address));
}

uint8_t sa1_cpu_read(void* user, uint32_t address) {
    sa1* c = static_cast<sa1*>(user);
    address &= 0xFFFFFF;
    uint8_t bank = uint8_t(address >> 16);
    uint16_t offset = uint16_t(address);
    uint8_t value;
    // Extra wait cycles go into wait_cycles, which sa1_run adds to the step. A ROM access costs
    // one more cycle when the S-CPU's last address was also ROM.
    if ((address & 0x408000) == 0x008000 && offset < 0xFFEA) {
        // ROM in a system bank, clear of the vectors: most of the SA-1's own
        // fetches. The same wait and mapping as the last case below.
        if (rom_address(c->scpu_bus_addr)) c->wait_cycles += 1;
        value = system_rom_read(c, bank, offset, c->last_bus);
    } else if (bank == 0 && c->vector_select != 0 &&
        ((offset | 1) == 0xFFEB || (offset | 1) == 0xFFEF || (offset | 1) == 0xFFFB || (offset | 1) == 0xFFFF)) {
        uint16_t vector = c->vector_select == 1 ? c->regs.cnv : c->regs.civ;
        value = uint8_t(vector >> (8 * (offset & 1)));
    } else if (system_bank(bank) && offset >= 0x2200 && offset < 0x2400) {
        value = sa1_status_read(c, offset);
    } else if (system_bank(bank) && (offset < 0x0800 || (offset >= 0x3000 && offset < 0x3800))) {
        value = c->iram[offset & 0x7FF];
    } else if (system_bank(bank) && offset >= 0x6000 && offset < 0x8000) {
        c->wait_cycles += 1;
        uint32_t index = (uint32_t(c->regs.bmap_block) << 13) + (offset & 0x1FFF);
        value = c->regs.bmap_bitmap ? sa1_bitmap_read(c, index) : bwram_read(c, index);
    } else if (bank >= 0x40 && bank < 0x60) {
        c->wait_cycles += 1;
        value = bwram_read(c, uint32_t(bank - 0x40) << 16 | offset);
    } else if (bank >= 0x60 && bank < 0x70) {
        c->wait_cycles += 1;
        value = sa1_bitmap_read(c, uint32_t(bank - 0x60) << 16 | offset);
    } else {
        if (rom_address(c->scpu_bus_addr)) c->wait_cycles += 1;
        value = sa1_rom_read(c, bank, offset, c->last_bus);
    }
    c->last_bus = value;
    return value;
}

void sa1_cpu_write(void* user, uint32_t address, uint8_t value) {
    sa1* c = static_cast<sa1*>(user);
    address &= 0xFFFFFF;
    uint8_t bank = uint8_t(address >> 16);
    uint16_t offset = uint16_t(address);
    c->last_bus = value;
    // Every write marks the loop impure, so sa1_run never skips whole turns of a loop that writes.
    c->loop_impure = 1;
    if (system_bank(bank) && offset >= 0x2200 && offset < 0x2400) {
        sa1_reg_write(c, offset, value);
    } else if (system_bank(bank) && (offset < 0x0800 || (offset >= 0x3000 && offset < 0x3800))) {
        // Low memory $0000-$07FF mirrors I-RAM, so ciwp guards it by the same page bit; for
        // example, $0300 checks bit 3.
        if (c->regs.ciwp >> ((offset >> 8) & 7) & 1) c->iram[offset & 0x7FF] = value;
    } else if (system_bank(bank) && offset >= 0x6000 && offset < 0x8000) {
        c->wait_cycles += 1;
        uint32_t index = (uint32_t(c->regs.bmap_block) << 13) + (offset & 0x1FFF);
        if (c->regs.bmap_bitmap)
            sa1_bitmap_write(c, index, value);
        else
            sa1_bwram_write(c, index, value);
    } else if (bank >= 0x40 && bank < 0x60) {
        c->wait_cycles += 1;
        sa1_bwram_write(c, uint32_t(bank - 0x40) << 16 | offset, value);
    } else if (bank >= 0x60 && bank < 0x70) {
        c->wait_cycles += 1;
        sa1_bitmap_write(c, uint32_t(bank - 0x60) << 16 | offset, value);
    } else if (rom_address(address) && rom_address(c->scpu_bus_addr)) {
        c->wait_cycles += 1;
    }
}
