// The CX4 as the rest of the system sees it: creation, reset, the S-CPU's
// window (data RAM and register file) and the status queries.
#include <cstdlib>
#include <cstring>

#include "coprocessors/cx4/cx4_internal.h"

namespace {

// Register offsets in cx4_register_read and cx4_register_write are taken relative to this base, so
// offset 0x350 (address $7F50) becomes index 0x10, the wait-state byte.
constexpr uint32_t register_base = 0x340;  // $7F40 within the window's 1 KiB

// Zeroes the cache, data RAM, registers, control block and stack, then sets the nonzero power-on
// values: halted, rom_config 1 and both wait states 3, so index 0x10 reads back 0x33. The ROM and
// RAM pointers and sizes are left as they are.
void cx4_power_on(cx4* chip) {
    std::memset(chip->cache, 0, sizeof chip->cache);
    std::memset(chip->data_ram, 0, sizeof chip->data_ram);
    std::memset(&chip->regs, 0, sizeof chip->regs);
    std::memset(&chip->ctl, 0, sizeof chip->ctl);
    std::memset(chip->stack, 0, sizeof chip->stack);
    chip->ctl.halt = 1;
    chip->ctl.rom_config = 1;
    chip->ctl.rom_wait = 3;
    chip->ctl.ram_wait = 3;
    chip->irq_line = 0;
    chip->last_clock = 0;
    chip->cycle_budget = 0;
    chip->clock_remainder = 0;
}

// True for $6000-$7FFF except $6C00-$6FFF and $7C00-$7FFF. Callers index data RAM with address &
// 0xFFF, so $6000 and $7000 reach the same byte and the offsets run 0x000-0xBFF.
bool cx4_data_ram_window(uint16_t address) {
    return address >= 0x6000 && address < 0x8000 && (address & 0xC00) != 0xC00;
}

uint8_t cx4_status(const cx4* chip) {
    bool pending = chip->ctl.cache_pending != 0 || chip->ctl.dma_active != 0 || chip->ctl.bus_busy != 0;
    bool idle = chip->ctl.halt != 0 && !pending;
    return uint8_t((chip->ctl.suspend_enable != 0 ? 0x01 : 0) | (chip->regs.i != 0 ? 0x02 : 0) | (idle ? 0 : 0x40) |
                   (pending ? 0x80 : 0));
}

// GPR byte behind $7F80-$7FAF and its $7FC0-$7FEF image, null elsewhere.
bool cx4_gpr_register(uint32_t index, uint32_t* gpr, uint32_t* byte) {
    // Accepts indices 0x40-0x6F and their image 0x80-0xAF. Both reduce by & 0x3F to 0x00-0x2F: 48
    // bytes, or sixteen 3-byte registers stored low byte first. For example, index 0x47 gives
    // register 2, byte 1.
    if (index < 0x40 || (index >= 0x70 && index < 0x80) || index >= 0xB0) return false;
    uint32_t within = index & 0x3F;
    *gpr = within / 3;
    *byte = within % 3;
    return true;
}

}  // namespace

// Returns null when the allocation fails. The record stores the rom and ram pointers themselves,
// so those buffers must outlive it. A null buffer is given size 0.
cx4* cx4_create(const uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size) {
    cx4* chip = static_cast<cx4*>(std::calloc(1, sizeof(cx4)));
    if (chip == nullptr) return nullptr;
    chip->rom = rom;
    chip->rom_size = rom != nullptr ? rom_size : 0;
    chip->ram = ram;
    chip->ram_size = ram != nullptr ? ram_size : 0;
    cx4_power_on(chip);
    return chip;
}

void cx4_free(cx4* chip) { std::free(chip); }

void cx4_reset(cx4* chip) {
    if (chip != nullptr) cx4_power_on(chip);
}

// Sets the chip's clock to the given master clock without running it. Owed cycles and the
// fractional remainder are dropped, so the next run counts only from this clock.
void cx4_sync_clock(cx4* chip, uint64_t clock) {
    if (chip == nullptr) return;
    chip->last_clock = clock;
    chip->cycle_budget = 0;
    chip->clock_remainder = 0;
}

uint8_t cx4_register_read(cx4* chip, uint32_t offset) {
    // Offsets below register_base read 0; this covers window addresses $6C00-$6F3F and
    // $7C00-$7F3F.
    offset &= 0x3FF;
    if (offset < register_base) return 0;
    uint32_t index = offset - register_base;
    const cx4_control& ctl = chip->ctl;
    uint32_t gpr, byte;
    // GPR bytes are checked first, then the 32 vector bytes at indices 0x20-0x3F. Every other
    // index is a control field, the status byte or 0.
    if (cx4_gpr_register(index, &gpr, &byte)) return uint8_t(chip->regs.gpr[gpr] >> (8 * byte));
    if (index >= 0x20 && index < 0x40) return ctl.vectors[index - 0x20];
    switch (index) {
    // Multi-byte fields read little-endian: index 0x01 returns bits 8-15 of the DMA source.
    case 0x00: case 0x01: case 0x02: return uint8_t(ctl.dma_source >> (8 * index));
    case 0x03: case 0x04: return uint8_t(ctl.dma_length >> (8 * (index - 3)));
    case 0x05: case 0x06: case 0x07: return uint8_t(ctl.dma_target >> (8 * (index - 5)));
    case 0x08: return ctl.cache_page;
    case 0x09: case 0x0A: case 0x0B: return uint8_t(ctl.program_base >> (8 * (index - 9)));
    case 0x0C: return uint8_t((ctl.page_lock[0] & 1) | (ctl.page_lock[1] & 1) << 1);
    case 0x0D: case 0x0E: return uint8_t(ctl.program_page >> (8 * (index - 0x0D)));
    case 0x0F: return ctl.program_start;
    case 0x10: return uint8_t(ctl.rom_wait << 4 | ctl.ram_wait);
    case 0x11: return ctl.irq_disable;
    case 0x12: return ctl.rom_config;
    // Most indices from 0x13 to 0x1F read the status byte; 0x18 and 0x1A fall to the default and
    // read 0.
    case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
    case 0x19: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x1F:
        return cx4_status(chip);
    default: return 0;
    }
}

void cx4_register_write(cx4* chip, uint32_t offset, uint8_t value) {
    offset &= 0x3FF;
    if (offset < register_base) return;
    uint32_t index = offset - register_base;
    cx4_control& ctl = chip->ctl;
    uint32_t gpr, byte;
    if (cx4_gpr_register(index, &gpr, &byte)) {
        uint32_t shift = 8 * byte;
        // Replaces one byte and keeps the register at 24 bits: writing 0xAB to byte 2 of 0x123456
        // gives 0xAB3456.
        chip->regs.gpr[gpr] = ((chip->regs.gpr[gpr] & ~(0xFFu << shift)) | uint32_t(value) << shift) & 0xFFFFFF;
        return;
    }
    if (index >= 0x20 && index < 0x40) {
        ctl.vectors[index - 0x20] = value;
        return;
    }
    // Replaces byte byte_index of a 32-bit field with value and leaves the other bytes unchanged.
    auto set_byte = [value](uint32_t& field, uint32_t byte_index) {
        field = (field & ~(0xFFu << (8 * byte_index))) | uint32_t(value) << (8 * byte_index);
    };
    switch (index) {
    case 0x00: case 0x01: case 0x02: set_byte(ctl.dma_source, index); break;
    case 0x03: ctl.dma_length = uint16_t((ctl.dma_length & 0xFF00) | value); break;
    case 0x04: ctl.dma_length = uint16_t((ctl.dma_length & 0x00FF) | value << 8); break;
    case 0x05: case 0x06: set_byte(ctl.dma_target, index - 5); break;
    // Writing the top target byte starts the DMA, but only while the chip is halted; on a running
    // chip only the byte changes. Source, length and the lower target bytes must therefore be
    // written first.
    case 0x07:
        set_byte(ctl.dma_target, 2);
        if (ctl.halt != 0) ctl.dma_active = 1;
        break;
    // Selects cache page 0 or 1 and, only while halted, marks a cache load as pending.
    case 0x08:
        ctl.cache_page = value & 1;
        if (ctl.halt != 0) ctl.cache_pending = 1;
        break;
    case 0x09: case 0x0A: case 0x0B: set_byte(ctl.program_base, index - 9); break;
    case 0x0C:
        ctl.page_lock[0] = value & 1;
        ctl.page_lock[1] = (value >> 1) & 1;
        break;
    case 0x0D: ctl.program_page = uint16_t((ctl.program_page & 0x7F00) | value); break;
    // The high byte keeps 7 bits, so program_page tops out at 0x7FFF.
    case 0x0E: ctl.program_page = uint16_t((ctl.program_page & 0x00FF) | (value & 0x7F) << 8); break;
    // Writing the start byte while halted loads PB from program_page and PC from the value, then
    // clears halt, which starts execution. This means the page must be written before this byte.
    // On a running chip only program_start is stored.
    case 0x0F:
        ctl.program_start = value;
        if (ctl.halt != 0) {
            chip->regs.pb = ctl.program_page;
            chip->regs.pc = value;
            ctl.halt = 0;
        }
        break;
    case 0x10:
        ctl.ram_wait = value & 7;
        ctl.rom_wait = (value >> 4) & 7;
        break;
    case 0x11:
        ctl.irq_disable = value & 1;
        if ((value & 1) != 0) {
            chip->regs.i = 0;
            chip->irq_line = 0;
        }
        break;
    case 0x12: ctl.rom_config = value & 1; break;
    case 0x13:
        ctl.halt = 1;
        ctl.lock = 0;
        break;
    case 0x15:
        ctl.suspend_enable = 1;
        ctl.suspend_duration = 0;
        break;
    // Indices 0x16-0x1C pick durations in steps of 32: 0x16 gives 32 and 0x1C gives 224, while
    // 0x15 above gives 0.
    case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1C:
        ctl.suspend_enable = 1;
        ctl.suspend_duration = uint8_t((index - 0x15) * 32);
        break;
    case 0x1D: ctl.suspend_enable = 0; break;
    case 0x1E: chip->regs.i = 0; break;
    default: break;
    }
}

uint8_t cx4_read(cx4* chip, uint16_t address) {
    // Addresses outside $6000-$7FFF read 0. The rest go to data RAM or, through the 1 KiB offset,
    // to the register file.
    if (chip == nullptr || address < 0x6000 || address >= 0x8000) return 0;
    if (cx4_data_ram_window(address)) return chip->data_ram[address & 0xFFF];
    return cx4_register_read(chip, address & 0x3FF);
}

void cx4_write(cx4* chip, uint16_t address, uint8_t value) {
    if (chip == nullptr || address < 0x6000 || address >= 0x8000) return;
    if (cx4_data_ram_window(address)) chip->data_ram[address & 0xFFF] = value;
    else cx4_register_write(chip, address & 0x3FF, value);
}

// Only the low 6 bits of address count, so this reaches indices 0x00-0x3F: the control fields, the
// status byte and the vectors, but never the GPR bytes.
uint8_t cx4_read_reg(cx4* chip, uint16_t address) {
    return chip != nullptr ? cx4_register_read(chip, register_base + (address & 0x3F)) : 0;
}

// Uses the same pending test as bit 7 of the status byte.
bool cx4_pending(cx4* chip) {
    return chip != nullptr && (chip->ctl.cache_pending != 0 || chip->ctl.dma_active != 0 || chip->ctl.bus_busy != 0);
}

// Returns irq_line itself, not a status bit.
uint8_t cx4_busy(cx4* chip) { return chip != nullptr ? chip->irq_line : 0; }

// Returns null outside the data RAM window, so $7F50 gives null even though cx4_read answers that
// address.
uint8_t* cx4_ram_ptr(cx4* chip, uint16_t address) {
    if (chip == nullptr || !cx4_data_ram_window(address)) return nullptr;
    return &chip->data_ram[address & 0xFFF];
}
