// CX4 processor: memory bus, program cache, DMA, instruction set and the run
// loop that follows the master clock.
#include <cstdio>

#include "coprocessors/cx4/cx4_internal.h"

namespace {

// CX4 cycles per master cycle are 20,000,000 / 21,477,272; cx4_run multiplies first and carries
// the remainder, so no fraction is lost between calls.
constexpr uint64_t cx4_cycles_per_unit = 20000000;
constexpr uint64_t master_cycles_per_unit = 21477272;
constexpr uint32_t mask24 = 0xFFFFFF;

// ROM is the upper half of banks $00-$3F and $80-$BF plus all of $C0-$FF; $018000 is ROM, $017FFF
// is not.
bool cx4_rom_area(uint32_t address) {
    uint32_t bank = address >> 16;
    bool low_banks = bank <= 0x3F || (bank >= 0x80 && bank <= 0xBF);
    return (low_banks && (address & 0xFFFF) >= 0x8000) || bank >= 0xC0;
}

bool cx4_ram_area(uint32_t address) {
    uint32_t bank = address >> 16;
    return bank >= 0x70 && bank <= 0x77 && (address & 0xFFFF) < 0x8000;
}

// Cycles for one access: the ROM or RAM wait plus 1, and 1 anywhere else.
uint32_t cx4_wait(const cx4* chip, uint32_t address) {
    if (cx4_rom_area(address)) return chip->ctl.rom_wait + 1u;
    if (cx4_ram_area(address)) return chip->ctl.ram_wait + 1u;
    return 1;
}

// The chip's own window at $6000-$7FFF of the banks with bit 22 clear.
bool cx4_io_window(uint32_t address) { return (address & 0x400000) == 0 && (address & 0xE000) == 0x6000; }

uint32_t sign_extend24(uint32_t value) { return (value & 0x800000) != 0 ? value | 0xFF000000u : value; }

// Source for a 7-bit operand code: $01/$02 are the upper and lower 24 bits of the product, $50-$5F
// the constants, $60-$7F the sixteen registers twice over; unknown codes read 0.
uint32_t cx4_register_value(cx4* chip, uint32_t code) {
    static const uint32_t constants[16] = {0x000000, 0xFFFFFF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00,
                                           0x800000, 0x7FFFFF, 0x008000, 0x007FFF, 0xFF7FFF, 0xFFFF7F,
                                           0x010000, 0xFEFFFF, 0x000100, 0x00FEFF};
    cx4_registers& r = chip->regs;
    switch (code) {
    case 0x01: return uint32_t(r.mul >> 24) & mask24;
    case 0x02: return uint32_t(r.mul) & mask24;
    case 0x03: return r.mdr;
    case 0x08: return r.rom_data;
    case 0x0C: return r.ram_data;
    case 0x13: return r.mar;
    case 0x1C: return r.dpr;
    case 0x20: return r.pc;
    case 0x28: return r.p;
    case 0x2E:
    case 0x2F:
        // $2E/$2F start a bus read at MAR taking the ROM or RAM wait plus 1 and return 0; the byte
        // reaches MDR once cx4_step_cycles has spent that wait.
        chip->ctl.bus_busy = 1;
        chip->ctl.bus_reading = 1;
        chip->ctl.bus_writing = 0;
        chip->ctl.bus_remaining = uint8_t((code == 0x2E ? chip->ctl.rom_wait : chip->ctl.ram_wait) + 1);
        chip->ctl.bus_address = r.mar;
        return 0;
    default:
        if (code >= 0x50 && code <= 0x5F) return constants[code & 15];
        if (code >= 0x60 && code <= 0x7F) return r.gpr[code & 15];
        return 0;
    }
}

// Destination for an operand code: the value is cut to 24 bits, constants cannot be written, PC
// keeps 8 bits and P 15.
void cx4_set_register(cx4* chip, uint32_t code, uint32_t value) {
    cx4_registers& r = chip->regs;
    value &= mask24;
    switch (code) {
    case 0x01: r.mul = (r.mul & mask24) | uint64_t(value) << 24; break;
    case 0x02: r.mul = (r.mul & ~uint64_t(mask24)) | value; break;
    case 0x03: r.mdr = value; break;
    case 0x08: r.rom_data = value; break;
    case 0x0C: r.ram_data = value; break;
    case 0x13: r.mar = value; break;
    case 0x1C: r.dpr = value; break;
    case 0x20: r.pc = uint8_t(value); break;
    case 0x28: r.p = value & 0x7FFF; break;
    case 0x2E:
    case 0x2F:
        chip->ctl.bus_busy = 1;
        chip->ctl.bus_reading = 0;
        chip->ctl.bus_writing = 1;
        chip->ctl.bus_remaining = uint8_t((code == 0x2E ? chip->ctl.rom_wait : chip->ctl.ram_wait) + 1);
        chip->ctl.bus_address = r.mar;
        break;
    default:
        if (code >= 0x60 && code <= 0x7F) r.gpr[code & 15] = value;
        break;
    }
}

// A page is 256 two-byte words, so PB counts 512-byte steps from program_base: PB 2 with base
// $008000 gives $008400.
uint32_t cx4_program_address(const cx4* chip) {
    return (uint32_t(chip->regs.pb) * 512 + chip->ctl.program_base) & mask24;
}

void cx4_fill_page(cx4* chip, uint32_t page, uint32_t address) {
    // Recorded before loading so cx4_load_cache can match this page later; each word costs its
    // address's wait and is stored low byte first.
    chip->ctl.page_address[page] = address;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t at = (address + 2 * i) & mask24;
        cx4_step_cycles(chip, cx4_wait(chip, at));
        uint8_t low = cx4_bus_read(chip, at);
        uint8_t high = cx4_bus_read(chip, (at + 1) & mask24);
        chip->cache[page][i] = uint16_t(low | high << 8);
    }
}

// PC is 8 bits, so wrapping to 0 means the program ran off the end of a 256-word page.
void cx4_advance_pc(cx4* chip) {
    chip->regs.pc++;
    if (chip->regs.pc != 0) return;
    // Past page 1, or with page 1 locked, the chip halts instead of wrapping.
    if (chip->ctl.cache_page == 1 || chip->ctl.page_lock[1] != 0) {
        cx4_halt(chip);
        return;
    }
    // The program continues in page 1 itself; the general load would pick the
    // page other than the current one and so refill page 0 and never halt.
    chip->ctl.cache_page = 1;
    // The next page comes from P and is loaded only if page 1 does not already hold it.
    chip->regs.pb = chip->regs.p;
    uint32_t address = cx4_program_address(chip);
    if (chip->ctl.page_address[1] != address) cx4_fill_page(chip, 1, address);
}

void cx4_jump(cx4* chip, uint16_t word) {
    // Bit 9 marks a far jump taking PB from P; cx4_load_cache finds the page at the next fetch. A
    // jump costs 2 cycles.
    if ((word & 0x200) != 0) chip->regs.pb = chip->regs.p;
    chip->regs.pc = uint8_t(word);
    cx4_step_cycles(chip, 2);
}

// Pushes onto an eight-entry shift stack, dropping entry 7; PC has already passed the call word,
// so a return resumes after it.
void cx4_call(cx4* chip, uint16_t word) {
    for (int i = 7; i > 0; --i) chip->stack[i] = chip->stack[i - 1];
    chip->stack[0] = uint32_t(chip->regs.pb) << 8 | chip->regs.pc;
    cx4_jump(chip, word);
}

void cx4_return(cx4* chip) {
    uint32_t entry = chip->stack[0];
    for (int i = 0; i < 7; ++i) chip->stack[i] = chip->stack[i + 1];
    chip->stack[7] = 0;
    chip->regs.pb = uint16_t(entry >> 8) & 0x7FFF;
    chip->regs.pc = uint8_t(entry);
    cx4_step_cycles(chip, 2);
}

void cx4_rdrom(cx4* chip, uint32_t index) {
    if (chip->data_rom_ready == 0 && chip->early_rdrom_reports++ == 0)
        std::fprintf(stderr,
                     "[cx4] RDROM executed before the HG51B S169 data ROM was initialized \xE2\x80\x94\n"
                     "[cx4] every result derived from it will be wrong (reading zeros).\n"
                     "[cx4] Call cx4_load_firmware() during cartridge initialization.\n");
    chip->regs.rom_data = chip->data_rom[index & 0x3FF];
}

// Folds a 12-bit address below 3072: $C00-$FFF map onto $800-$BFF, so $C10 reaches byte $810.
uint32_t cx4_data_ram_index(uint32_t address) {
    address &= 0xFFF;
    return address >= 0xC00 ? address - 0x400 : address;
}

void cx4_set_nz(cx4* chip) {
    chip->regs.n = (chip->regs.a >> 23) & 1;
    chip->regs.z = chip->regs.a == 0;
}

void cx4_flags_add(cx4* chip, uint32_t x, uint32_t y) {
    // Adding in 32 bits puts the carry in bit 24: $FFFFFF + 1 leaves A at 0 with Z and C set.
    uint32_t sum = x + y;
    chip->regs.a = sum & mask24;
    chip->regs.n = (sum >> 23) & 1;
    chip->regs.z = chip->regs.a == 0;
    chip->regs.c = sum > mask24;
    chip->regs.v = ((~(x ^ y) & (x ^ sum)) >> 23) & 1;
}

// x - y with the flags set; the result for the forms that keep it.
uint32_t cx4_flags_sub(cx4* chip, uint32_t x, uint32_t y) {
    // Signed 32-bit subtraction makes C mean no borrow: 1 - 2 gives -1, setting N, clearing C and
    // returning $FFFFFF.
    int32_t r = int32_t(x) - int32_t(y);
    uint32_t bits = uint32_t(r);
    chip->regs.n = (bits >> 23) & 1;
    chip->regs.z = (bits & mask24) == 0;
    chip->regs.c = r >= 0;
    chip->regs.v = ((~(x ^ y) & (x ^ bits)) >> 23) & 1;
    return bits & mask24;
}

uint32_t cx4_shift_amount(uint32_t amount) { return amount > 24 ? 0 : amount; }

// Kinds 0-3 are logical right, arithmetic right, 24-bit rotate right and left; the amount is cut
// to 5 bits, and above 24 nothing shifts.
void cx4_shift(cx4* chip, uint32_t kind, uint32_t amount) {
    uint32_t a = chip->regs.a;
    amount &= 31;
    switch (kind) {
    case 0: a = a >> cx4_shift_amount(amount); break;
    case 1:
        if (amount == 24) a = (a & 0x800000) != 0 ? mask24 : 0;
        else if (amount >= 1 && amount <= 23) a = uint32_t(int32_t(sign_extend24(a)) >> amount) & mask24;
        break;
    case 2:
        // Only amounts 1-23 rotate: $000001 rotated by 1 is $800000.
        if (amount >= 1 && amount <= 23) a = ((a >> amount) | (a << (24 - amount))) & mask24;
        break;
    default: a = (a << cx4_shift_amount(amount)) & mask24; break;
    }
    chip->regs.a = a;
    cx4_set_nz(chip);
}

// The ALU block, high bytes 0x80-0xDF.
void cx4_alu(cx4* chip, uint16_t word) {
    // The high byte's low two bits pre-shift A left by 0, 1, 8 or 16.
    static const uint32_t shifts[4] = {0, 1, 8, 16};
    uint32_t high = word >> 8;
    // Bit 2 of the high byte takes the word's low byte as an immediate instead of a register code.
    uint32_t operand = (high & 4) != 0 ? uint32_t(word & 0xFF) : cx4_register_value(chip, word & 0x7F);
    uint32_t a_shifted = (chip->regs.a << shifts[high & 3]) & mask24;
    cx4_registers& r = chip->regs;
    // Bits 3-7 of the high byte pick the operation: $8401 is operation $10 (add) with immediate 1
    // and no pre-shift, so A becomes A + 1.
    switch ((high >> 3) & 0x1F) {
    case 0x10: cx4_flags_add(chip, a_shifted, operand); break;
    case 0x11: r.a = cx4_flags_sub(chip, operand, a_shifted); break;
    case 0x12: r.a = cx4_flags_sub(chip, a_shifted, operand); break;
    case 0x13: {
        // Signed 24 x 24 multiply into the 48-bit product; A and the flags stay as they were.
        int64_t product = int64_t(int32_t(sign_extend24(r.a))) * int64_t(int32_t(sign_extend24(operand)));
        r.mul = uint64_t(product) & 0xFFFFFFFFFFFFull;
        break;
    }
    case 0x14: r.a = ~(a_shifted ^ operand) & mask24; cx4_set_nz(chip); break;
    case 0x15: r.a = (a_shifted ^ operand) & mask24; cx4_set_nz(chip); break;
    case 0x16:
        r.a = a_shifted & operand;
        cx4_set_nz(chip);
        if ((high & 4) != 0) r.n = 0;
        break;
    case 0x17: r.a = (a_shifted | operand) & mask24; cx4_set_nz(chip); break;
    case 0x18: cx4_shift(chip, 0, operand); break;
    case 0x19: cx4_shift(chip, 1, operand); break;
    case 0x1A: cx4_shift(chip, 2, operand); break;
    default: cx4_shift(chip, 3, operand); break;
    }
}

bool cx4_condition(const cx4* chip, uint32_t group) {
    switch (group) {
    case 1: return chip->regs.z != 0;
    case 2: return chip->regs.c != 0;
    case 3: return chip->regs.n != 0;
    case 4: return chip->regs.v != 0;
    default: return true;
    }
}

}  // namespace

// ROM is folded so each bank's upper 32 KiB follows the last ($008000 reads offset 0, $018000
// offset $8000) and wraps at the ROM size; RAM folds the same way over lower halves.
uint8_t cx4_bus_read(cx4* chip, uint32_t address) {
    address &= mask24;
    if (cx4_rom_area(address)) {
        if (chip->rom == nullptr || chip->rom_size == 0) return 0;
        return chip->rom[(((address >> 1) & 0x1F8000) | (address & 0x7FFF)) % chip->rom_size];
    }
    if (cx4_ram_area(address)) {
        if (chip->ram == nullptr || chip->ram_size == 0) return 0;
        return chip->ram[(((address >> 1) & 0x38000) | (address & 0x7FFF)) % chip->ram_size];
    }
    if (cx4_io_window(address)) {
        // Offsets $C00-$FFF of each 4 KiB half reach the register file, the rest data RAM, so
        // $6000 and $7000 share a byte.
        if ((address & 0xC00) != 0xC00) return chip->data_ram[address & 0xFFF];
        return cx4_register_read(chip, address & 0x3FF);
    }
    return 0;
}

void cx4_bus_write(cx4* chip, uint32_t address, uint8_t value) {
    address &= mask24;
    if (cx4_rom_area(address)) return;
    if (cx4_ram_area(address)) {
        if (chip->ram != nullptr && chip->ram_size != 0)
            chip->ram[(((address >> 1) & 0x38000) | (address & 0x7FFF)) % chip->ram_size] = value;
        return;
    }
    if (cx4_io_window(address)) {
        if ((address & 0xC00) != 0xC00) chip->data_ram[address & 0xFFF] = value;
        else cx4_register_write(chip, address & 0x3FF, value);
    }
}

// Spent cycles count down the budget and any pending bus transfer: with 3 left, a step of 1 leaves
// 2, and a step of 2 then completes it into or from MDR.
void cx4_step_cycles(cx4* chip, uint32_t cycles) {
    chip->cycle_budget -= cycles;
    cx4_control& ctl = chip->ctl;
    if (ctl.bus_busy == 0) return;
    if (cycles >= ctl.bus_remaining) {
        ctl.bus_busy = 0;
        ctl.bus_remaining = 0;
        if (ctl.bus_reading != 0) chip->regs.mdr = cx4_bus_read(chip, ctl.bus_address);
        if (ctl.bus_writing != 0) cx4_bus_write(chip, ctl.bus_address, uint8_t(chip->regs.mdr));
        ctl.bus_reading = ctl.bus_writing = 0;
    } else {
        ctl.bus_remaining = uint8_t(ctl.bus_remaining - cycles);
    }
}

void cx4_halt(cx4* chip) {
    chip->ctl.halt = 1;
    if (chip->ctl.irq_disable == 0) {
        chip->regs.i = 1;
        chip->irq_line = 1;
    }
}

bool cx4_load_cache(cx4* chip) {
    cx4_control& ctl = chip->ctl;
    ctl.cache_pending = 0;
    uint32_t address = cx4_program_address(chip);
    uint32_t current = ctl.cache_page & 1;
    // A hit in the current page costs nothing; a hit in the other page just switches to it.
    if (ctl.page_address[current] == address) return true;
    if (ctl.page_address[current ^ 1] == address) {
        ctl.cache_page = uint8_t(current ^ 1);
        return true;
    }
    // A miss replaces the page not in use unless it is locked; false when the chosen page is
    // locked too, and the run loop then halts.
    uint32_t page = ctl.page_lock[current ^ 1] != 0 ? current : current ^ 1;
    if (ctl.page_lock[page] != 0) return false;
    ctl.cache_page = uint8_t(page);
    cx4_fill_page(chip, page, address);
    return true;
}

void cx4_run_dma(cx4* chip) {
    cx4_control& ctl = chip->ctl;
    // The whole transfer runs within one loop pass, so it can push the budget below zero; the next
    // cx4_run makes that up.
    for (uint32_t i = 0; i < ctl.dma_length; ++i) {
        uint32_t source = (ctl.dma_source + i) & mask24;
        uint32_t target = (ctl.dma_target + i) & mask24;
        if ((cx4_rom_area(source) && cx4_rom_area(target)) || (cx4_ram_area(source) && cx4_ram_area(target))) {
            ctl.lock = 1;  // DMA stays active: the transfer restarts once the S-CPU stops the chip
            return;
        }
        cx4_step_cycles(chip, cx4_wait(chip, source));
        uint8_t value = cx4_bus_read(chip, source);
        cx4_step_cycles(chip, cx4_wait(chip, target));
        cx4_bus_write(chip, target, value);
    }
    ctl.dma_active = 0;
}

// Decodes by high byte: the ALU block, then jumps and calls, then single opcodes; unlisted ones do
// nothing.
void cx4_execute(cx4* chip, uint16_t word) {
    cx4_registers& r = chip->regs;
    uint32_t high = word >> 8;
    uint32_t imm = word & 0xFF;
    uint32_t code = word & 0x7F;
    if (high >= 0x80 && high <= 0xDF) {
        cx4_alu(chip, word);
        return;
    }
    if (high >= 0x08 && high <= 0x1B) {  // JMP and its conditional forms
        // Four high bytes per condition: $08-$0B always, $0C-$0F on Z, $10-$13 on C, $14-$17 on N,
        // $18-$1B on V.
        if (cx4_condition(chip, (high - 0x08) >> 2)) cx4_jump(chip, word);
        return;
    }
    if (high >= 0x28 && high <= 0x3B) {  // JSR and its conditional forms
        if (cx4_condition(chip, (high - 0x28) >> 2)) cx4_call(chip, word);
        return;
    }
    switch (high) {
    case 0x1C: case 0x1D: case 0x1E: case 0x1F:
        if (chip->ctl.bus_busy != 0) cx4_step_cycles(chip, chip->ctl.bus_remaining);
        break;
    case 0x24: case 0x25: case 0x26: case 0x27: {
        // Skip: the low two bits pick V, C, Z or N; when that flag equals bit 0 of the word the
        // next word is passed over for one cycle.
        const uint8_t flags[4] = {r.v, r.c, r.z, r.n};
        if (flags[high & 3] == (word & 1)) {
            cx4_advance_pc(chip);
            cx4_step_cycles(chip, 1);
        }
        break;
    }
    case 0x3C: case 0x3D: case 0x3E: case 0x3F: cx4_return(chip); break;
    case 0x40: case 0x41: case 0x42: case 0x43: r.mar = (r.mar + 1) & mask24; break;
    case 0x48: case 0x49: case 0x4A: case 0x4B:
    case 0x4C: case 0x4D: case 0x4E: case 0x4F:
    case 0x50: case 0x51: case 0x52: case 0x53:
    case 0x54: case 0x55: case 0x56: case 0x57: {
        static const uint32_t shifts[4] = {0, 1, 8, 16};
        uint32_t operand = (high & 4) != 0 ? imm : cx4_register_value(chip, code);
        uint32_t a_shifted = (r.a << shifts[high & 3]) & mask24;
        // Compares keep only the flags: $48-$4F compute operand minus shifted A, $50-$57 shifted A
        // minus operand.
        if (high < 0x50) cx4_flags_sub(chip, operand, a_shifted);
        else cx4_flags_sub(chip, a_shifted, operand);
        break;
    }
    case 0x59:
        r.a = (r.a & 0x80) != 0 ? (r.a & 0xFF) | 0xFFFF00 : r.a & 0xFF;
        cx4_set_nz(chip);
        break;
    case 0x5A:
        r.a = ((r.a & 0x8000) != 0 ? r.a | 0xFF0000 : r.a & 0xFFFF) & mask24;
        r.n = (r.a >> 15) & 1;
        r.z = (r.a & 0xFFFF) == 0;
        break;
    case 0x60: r.a = cx4_register_value(chip, code) & mask24; break;
    case 0x61: r.mdr = cx4_register_value(chip, code) & mask24; break;
    case 0x62: r.mar = cx4_register_value(chip, code) & mask24; break;
    case 0x63: r.p = uint16_t(r.gpr[word & 15] & 0x7FFF); break;
    case 0x64: r.a = imm; break;
    case 0x65: r.mdr = imm; break;
    case 0x66: r.mar = imm; break;
    case 0x67: r.p = uint16_t(imm); break;
    case 0x68: case 0x69: case 0x6A:
    case 0x6C: case 0x6D: case 0x6E: {
        // $68-$6A read at A, $6C-$6E at DPR plus the immediate; the byte replaces lane high & 3 of
        // RAM data, so $6D fills bits 8-15.
        uint32_t address = high < 0x6C ? r.a : r.dpr + imm;
        uint32_t shift = 8 * (high & 3);
        r.ram_data = ((r.ram_data & ~(0xFFu << shift)) | uint32_t(chip->data_ram[cx4_data_ram_index(address)]) << shift) &
                     mask24;
        break;
    }
    case 0x70: case 0x71: case 0x72: case 0x73: cx4_rdrom(chip, r.a); break;
    case 0x74: case 0x75: case 0x76: case 0x77: cx4_rdrom(chip, word); break;
    case 0x7C: r.p = uint16_t((r.p & 0x7F00) | imm); break;
    case 0x7D: r.p = uint16_t((r.p & 0x00FF) | (word & 0x7F) << 8); break;
    case 0xE0: cx4_set_register(chip, code, r.a); break;
    case 0xE1: cx4_set_register(chip, code, r.mdr); break;
    case 0xE8: case 0xE9: case 0xEA:
    case 0xEC: case 0xED: case 0xEE: {
        uint32_t address = high < 0xEC ? r.a : r.dpr + imm;
        chip->data_ram[cx4_data_ram_index(address)] = uint8_t(r.ram_data >> (8 * (high & 3)));
        break;
    }
    case 0xF0: case 0xF1: case 0xF2: case 0xF3: {
        uint32_t held = r.gpr[word & 15];
        r.gpr[word & 15] = r.a;
        r.a = held & mask24;
        break;
    }
    case 0xF8: case 0xF9: case 0xFA: case 0xFB: r.a = r.p = r.ram_data = r.dpr = 0; break;
    case 0xFC: case 0xFD: case 0xFE: case 0xFF: cx4_halt(chip); break;
    default: break;  // no operation
    }
}

// last_clock moves to the target even when behind it, so an earlier target runs nothing. With no
// remainder, 1,074 master cycles give 1,000 CX4 cycles and leave 2,728,000 over.
void cx4_run(cx4* chip, uint64_t target) {
    if (chip == nullptr || chip->running != 0) return;
    uint64_t previous = chip->last_clock;
    chip->last_clock = target;
    if (target <= previous) return;
    uint64_t x = (target - previous) * cx4_cycles_per_unit + chip->clock_remainder;
    chip->cycle_budget += int64_t(x / master_cycles_per_unit);
    chip->clock_remainder = uint32_t(x % master_cycles_per_unit);
    if (chip->cycle_budget <= 0) return;
    cx4_control& ctl = chip->ctl;
    // An idle chip (halted, nothing pending, not locked or suspended) drops its budget.
    if (!cx4_pending(chip) && ctl.halt != 0 && ctl.lock == 0 && ctl.suspend_enable == 0) {
        chip->cycle_budget = 0;  // an idle chip owes nothing
        return;
    }

    static uint32_t guard_reports = 0;  // one report per process
    chip->running = 1;
    // Some passes spend no cycles, such as a cache request for a page already loaded, so passes
    // are capped at the budget plus 4096.
    int64_t passes = chip->cycle_budget + 4096;
    while (chip->cycle_budget > 0 && passes > 0) {
        --passes;
        // Each pass serves the first of lock, suspend, cache request, DMA or halt, else fetches
        // and executes a word.
        if (ctl.lock != 0) {
            cx4_step_cycles(chip, 1);
        } else if (ctl.suspend_enable != 0) {
            if (ctl.suspend_duration != 0) {
                // A timed suspend is spent whole and ends; an untimed one burns one cycle per
                // pass.
                cx4_step_cycles(chip, ctl.suspend_duration);
                ctl.suspend_enable = 0;
                ctl.suspend_duration = 0;
            } else {
                cx4_step_cycles(chip, 1);
            }
        } else if (ctl.cache_pending != 0) {
            cx4_load_cache(chip);
        } else if (ctl.dma_active != 0) {
            cx4_run_dma(chip);
        } else if (ctl.halt != 0) {
            cx4_step_cycles(chip, 1);
        } else if (cx4_load_cache(chip)) {
            uint16_t word = chip->cache[ctl.cache_page & 1][chip->regs.pc];
            cx4_advance_pc(chip);
            cx4_step_cycles(chip, 1);
            cx4_execute(chip, word);
        } else {
            cx4_halt(chip);
        }
    }
    // Budget still left after the cap is dropped, reported once per process through the static
    // counter.
    if (chip->cycle_budget > 0) {
        if (guard_reports++ == 0) std::fprintf(stderr, "[cx4] sync guard tripped \xE2\x80\x94 DSP is not converging\n");
        chip->cycle_budget = 0;
    }
    chip->running = 0;
}
