// The GSU processor: opcode fetch through the instruction cache, the step,
// the instruction set and the catch-up loop against the master clock.
#include <cstdint>

#include "coprocessors/superfx/superfx.h"
#include "coprocessors/superfx/superfx_memory.h"

namespace {

// Fetches the byte at PBR:R15. PCs within 512 bytes above CBR go through the instruction cache: a
// valid 16-byte line costs the cached cost, and an invalid line is filled whole first at the bus
// cost per byte. Other fetches wait for the RAM buffer (PBR $60 and up) or the ROM buffer and pay
// the bus cost.
uint8_t fetch(superfx* c) {
    uint16_t pc = c->r[15].value;
    // The subtraction wraps in 16 bits, so a PC below CBR gives a large offset and misses the
    // cache.
    uint16_t offset = uint16_t(pc - c->cbr);
    if (offset < 512) {
        uint32_t line = offset >> 4;
        if (c->cache_valid[line]) {
            superfx_consume(c, superfx_cached_cost(c));
        } else {
            uint32_t cost = superfx_access_cost(c);
            uint32_t bank = uint32_t(c->pbr) << 16;
            for (uint32_t i = 0; i < 16; i++) {
                superfx_consume(c, cost);
                // The add wraps in uint16_t, so the fill stays within bank PBR.
                c->cache[line * 16 + i] = superfx_bus_read(c, bank | uint16_t(c->cbr + line * 16 + i));
            }
            c->cache_valid[line] = 1;
        }
        return c->cache[offset];
    }
    if (c->pbr >= 0x60)
        superfx_wait_ram_buffer(c);
    else
        superfx_wait_rom_buffer(c);
    superfx_consume(c, superfx_access_cost(c));
    return superfx_bus_read(c, uint32_t(c->pbr) << 16 | pc);
}

// Returns the byte already in the pipeline, advances R15 and refills the pipeline from the new PC.
// Operand bytes are therefore consumed one ahead of the instruction stream.
uint8_t pipe_read(superfx* c) {
    uint8_t value = c->pipeline;
    c->r[15].value++;
    c->pipeline = fetch(c);
    c->r[15].written = 0;
    return value;
}

// written marks a register touched by the current instruction. step uses it to reload the ROM
// buffer after R14 changes and to skip the PC increment after R15 changes.
inline void set_reg(superfx* c, uint32_t n, uint16_t value) {
    c->r[n].value = value;
    c->r[n].written = 1;
}

inline void set_flag(superfx* c, uint16_t bit, bool on) {
    c->sfr = on ? uint16_t(c->sfr | bit) : uint16_t(c->sfr & ~bit);
}

inline void set_sz(superfx* c, uint16_t value) {
    set_flag(c, superfx_sfr_s, (value & 0x8000) != 0);
    set_flag(c, superfx_sfr_z, value == 0);
}

// Writes Rd and sets S and Z from it.
inline void write_dest(superfx* c, uint16_t value) {
    set_reg(c, c->dreg, value);
    set_sz(c, value);
}

// Every opcode that reaches the end of superfx_execute clears the ALT1/ALT2 and B flags and resets
// SREG/DREG to R0. Opcodes that return early keep them for the next opcode.
inline void common_reset(superfx* c) {
    c->sreg = 0;
    c->dreg = 0;
    c->sfr &= ~(superfx_sfr_alt1 | superfx_sfr_alt2 | superfx_sfr_b);
}

// If POR bit 2 is set, the high nibble of v goes into COLR's low nibble. Otherwise, if POR bit 3
// is set, COLR keeps its high nibble and takes v's low nibble. Otherwise v replaces COLR. Example:
// COLR 0x5A, v 0x3C, POR 0x04 gives 0x53.
inline void color_rule(superfx* c, uint8_t v) {
    if (c->por & 0x04)
        c->colr = uint8_t((c->colr & 0xF0) | (v >> 4));
    else if (c->por & 0x08)
        c->colr = uint8_t((c->colr & 0xF0) | (v & 0x0F));
    else
        c->colr = v;
}

// Conditions for opcodes 0x05..0x0F; 0x0F falls to the default and branches when OV is set.
bool branch_taken(const superfx* c, uint8_t op) {
    bool s = c->sfr & superfx_sfr_s, z = c->sfr & superfx_sfr_z;
    bool cy = c->sfr & superfx_sfr_cy, ov = c->sfr & superfx_sfr_ov;
    switch (op) {
    case 0x05: return true;
    case 0x06: return s == ov;
    case 0x07: return s != ov;
    case 0x08: return !z;
    case 0x09: return z;
    case 0x0A: return !s;
    case 0x0B: return s;
    case 0x0C: return !cy;
    case 0x0D: return cy;
    case 0x0E: return !ov;
    default: return ov;
    }
}

// Clears GO and the prefix flags and loads 0x01 into the pipeline, which is a no-op opcode in
// superfx_execute. Unless CFGR bit 7 masks it, the IRQ flag and line are raised. The run log entry
// is then closed.
void stop(superfx* c) {
    c->sfr &= ~(superfx_sfr_go | superfx_sfr_alt1 | superfx_sfr_alt2 | superfx_sfr_b);
    c->pipeline = 0x01;
    if ((c->cfgr & 0x80) == 0) {
        c->sfr |= superfx_sfr_irq;
        c->irq_line = 1;
    }
    superfx_run_log_stop(c);
}

// The high byte is at address ^ 1, so an odd address puts it one below. Example: 0x1001 reads the
// low byte at 0x1001 and the high byte at 0x1000. ram_address is kept for the 0x90 write-back.
uint16_t load_word(superfx* c, uint16_t address) {
    c->ram_address = address;
    uint8_t lo = superfx_ram_buffer_read(c, address);
    uint8_t hi = superfx_ram_buffer_read(c, address ^ 1);
    return uint16_t(lo | hi << 8);
}

void store_word(superfx* c, uint16_t address, uint16_t value) {
    c->ram_address = address;
    superfx_ram_buffer_write(c, address, uint8_t(value));
    superfx_ram_buffer_write(c, address ^ 1, uint8_t(value >> 8));
}

// OV is set when both inputs share a sign that the result lacks, and CY is the carry out of bit
// 15. Example: 0x7FFF + 1 gives 0x8000 with OV and S set and CY clear.
void add_op(superfx* c, uint16_t op, bool with_carry) {
    uint16_t s = c->r[c->sreg].value;
    uint32_t r = uint32_t(s) + op + (with_carry && (c->sfr & superfx_sfr_cy) ? 1 : 0);
    set_flag(c, superfx_sfr_ov, (~(s ^ op) & (s ^ r) & 0x8000) != 0);
    set_flag(c, superfx_sfr_cy, r >= 0x10000);
    write_dest(c, uint16_t(r));
}

// CY means no borrow, so with_borrow subtracts one extra only when CY is clear. With store false,
// only the flags change. Example: 0 - 1 gives -1 with CY clear and S set.
void sub_op(superfx* c, uint16_t op, bool with_borrow, bool store) {
    uint16_t s = c->r[c->sreg].value;
    int32_t r = int32_t(s) - op - (with_borrow && !(c->sfr & superfx_sfr_cy) ? 1 : 0);
    set_flag(c, superfx_sfr_ov, ((s ^ op) & (s ^ uint32_t(r)) & 0x8000) != 0);
    set_flag(c, superfx_sfr_cy, r >= 0);
    if (store)
        write_dest(c, uint16_t(r));
    else
        set_sz(c, uint16_t(r));
}

// Only the low bytes are multiplied, giving a 16-bit product. Without CFGR bit 5, one extra
// cached-cost charge is added.
void mult_op(superfx* c, uint16_t op, bool is_unsigned) {
    uint16_t s = c->r[c->sreg].value;
    uint16_t r = is_unsigned ? uint16_t(uint8_t(s) * uint8_t(op)) : uint16_t(int8_t(s) * int8_t(op));
    write_dest(c, r);
    if ((c->cfgr & 0x20) == 0) superfx_consume(c, superfx_cached_cost(c));
}

// Signed 16x16 multiply by R6. DREG gets the top half, and long_form also puts the low half in R4.
// CY takes bit 15 of the product. The cost is 3 or 7 by CFGR bit 5, doubled when CLSR is 0.
void fmult_op(superfx* c, bool long_form) {
    int32_t p = int32_t(int16_t(c->r[c->sreg].value)) * int16_t(c->r[6].value);
    if (long_form) set_reg(c, 4, uint16_t(p));
    uint16_t hi = uint16_t(uint32_t(p) >> 16);
    set_reg(c, c->dreg, hi);
    set_flag(c, superfx_sfr_s, p < 0);
    set_flag(c, superfx_sfr_z, hi == 0);
    set_flag(c, superfx_sfr_cy, (p & 0x8000) != 0);
    superfx_consume(c, (c->cfgr & 0x20 ? 3 : 7) * (c->clsr ? 1 : 2));
}

}  // namespace

// Dispatches on the high nibble, with n as the low nibble and alt as SFR bits 8-9 (0..3). rs is
// read from SREG before any operand bytes are taken.
void superfx_execute(superfx* c, uint8_t op) {
    uint32_t alt = (c->sfr >> 8) & 3;
    bool alt1 = alt & 1;
    uint32_t n = op & 15;
    uint16_t rs = c->r[c->sreg].value;
    switch (op >> 4) {
    case 0x0:
        // For 0x05..0x0F the displacement is read first. A taken branch adds it to R15 as it
        // stands after that byte, and returning here skips common_reset.
        if (op >= 0x05) {
            int8_t displacement = int8_t(pipe_read(c));
            if (branch_taken(c, op)) set_reg(c, 15, uint16_t(c->r[15].value + displacement));
            return;
        }
        switch (op) {
        case 0x00: stop(c); break;
        case 0x01: break;
        case 0x02:
            // Aligns CBR to the current 16-byte line; the cache is invalidated only when CBR
            // actually changes.
            if ((c->r[15].value & 0xFFF0) != c->cbr) {
                c->cbr = c->r[15].value & 0xFFF0;
                superfx_invalidate_cache(c);
            }
            break;
        // Shifts right, with bit 0 going into carry.
        case 0x03:
            set_flag(c, superfx_sfr_cy, rs & 1);
            write_dest(c, rs >> 1);
            break;
        default: {  // ROL
            uint16_t r = uint16_t(rs << 1 | ((c->sfr & superfx_sfr_cy) ? 1 : 0));
            set_flag(c, superfx_sfr_cy, rs & 0x8000);
            write_dest(c, r);
            break;
        }
        }
        break;
    // With B set, 0x1n copies Rs into Rn. Otherwise it only selects Rn as destination and returns,
    // so the choice holds for the next opcode.
    case 0x1:
        if (c->sfr & superfx_sfr_b) {
            set_reg(c, n, rs);
            break;
        }
        c->dreg = uint8_t(n);
        return;
    // Selects Rn as both source and destination and sets B, so a following 0x1n or 0xBn becomes a
    // move.
    case 0x2:
        c->sreg = c->dreg = uint8_t(n);
        c->sfr |= superfx_sfr_b;
        return;
    case 0x3:
        // Stores Rs at the address in Rn (R0..R11); ALT1 stores only the low byte.
        if (n < 12) {
            uint16_t address = c->r[n].value;
            c->ram_address = address;
            superfx_ram_buffer_write(c, address, uint8_t(rs));
            if (!alt1) superfx_ram_buffer_write(c, address ^ 1, uint8_t(rs >> 8));
            break;
        }
        switch (op) {
        // Decrements R12 and jumps to R13 while it is nonzero. The pipeline already holds the
        // following byte, so that byte still executes before the jump target.
        case 0x3C: {
            uint16_t r = uint16_t(c->r[12].value - 1);
            set_reg(c, 12, r);
            set_sz(c, r);
            if (r != 0) set_reg(c, 15, c->r[13].value);
            break;
        }
        // The prefix opcodes set their ALT bits, clear B and return, so the bits apply to the next
        // opcode.
        case 0x3D:
            c->sfr = uint16_t((c->sfr & ~superfx_sfr_b) | superfx_sfr_alt1);
            return;
        case 0x3E:
            c->sfr = uint16_t((c->sfr & ~superfx_sfr_b) | superfx_sfr_alt2);
            return;
        default:
            c->sfr = uint16_t((c->sfr & ~superfx_sfr_b) | superfx_sfr_alt1 | superfx_sfr_alt2);
            return;
        }
        break;
    case 0x4:
        // Loads from the address in Rn: a zero-extended byte with ALT1, otherwise a word. No flags
        // change.
        if (n < 12) {
            uint16_t address = c->r[n].value;
            if (alt1) {
                c->ram_address = address;
                set_reg(c, c->dreg, superfx_ram_buffer_read(c, address));
            } else {
                set_reg(c, c->dreg, load_word(c, address));
            }
            break;
        }
        switch (op) {
        case 0x4C:
            if (alt1)
                superfx_rpix(c);
            else
                superfx_plot(c);
            break;
        case 0x4D: write_dest(c, uint16_t(rs << 8 | rs >> 8)); break;
        case 0x4E:
            // ALT1 writes the low five bits of Rs to POR. Otherwise the low byte goes to COLR
            // through color_rule.
            if (alt1)
                c->por = rs & 0x1F;
            else
                color_rule(c, uint8_t(rs));
            break;
        default: write_dest(c, uint16_t(~rs)); break;
        }
        break;
    case 0x5: {
        // With ALT2 set (alt 2 or 3), n itself is the immediate operand. ALT1 adds the carry.
        uint16_t operand = alt & 2 ? uint16_t(n) : c->r[n].value;
        add_op(c, operand, alt1);
        break;
    }
    case 0x6:
        // alt 3 compares Rs with Rn and only sets flags. The other alts subtract Rn, or immediate
        // n under ALT2, and ALT1 includes the borrow.
        if (alt == 3)
            sub_op(c, c->r[n].value, false, false);
        else
            sub_op(c, alt & 2 ? uint16_t(n) : c->r[n].value, alt1, true);
        break;
    case 0x7:
        // 0x70 packs R7's high byte and R8's high byte into DREG and sets flags from masks
        // spanning both bytes.
        if (n == 0) {
            uint16_t r = uint16_t((c->r[7].value & 0xFF00) | (c->r[8].value >> 8));
            set_reg(c, c->dreg, r);
            set_flag(c, superfx_sfr_ov, (r & 0xC0C0) != 0);
            set_flag(c, superfx_sfr_s, (r & 0x8080) != 0);
            set_flag(c, superfx_sfr_cy, (r & 0xE0E0) != 0);
            set_flag(c, superfx_sfr_z, (r & 0xF0F0) != 0);
        } else {
            // Computes Rs AND the operand, or Rs AND NOT the operand with ALT1.
            uint16_t operand = alt & 2 ? uint16_t(n) : c->r[n].value;
            write_dest(c, alt1 ? uint16_t(rs & ~operand) : uint16_t(rs & operand));
        }
        break;
    case 0x8:
        mult_op(c, alt & 2 ? uint16_t(n) : c->r[n].value, alt1);
        break;
    case 0x9:
        switch (op) {
        // Writes Rs as a word back to the last RAM address used by a load or store.
        case 0x90:
            superfx_ram_buffer_write(c, c->ram_address, uint8_t(rs));
            superfx_ram_buffer_write(c, c->ram_address ^ 1, uint8_t(rs >> 8));
            break;
        // R15 here is the address of the byte after this opcode, so R11 gets that address plus n.
        case 0x91: case 0x92: case 0x93: case 0x94:
            set_reg(c, 11, uint16_t(c->r[15].value + n));
            break;
        case 0x95: write_dest(c, uint16_t(int16_t(int8_t(rs)))); break;
        case 0x96:
            set_flag(c, superfx_sfr_cy, rs & 1);
            // With ALT1, a value of -1 shifts to 0 instead of staying -1.
            write_dest(c, alt1 && rs == 0xFFFF ? 0 : uint16_t(int16_t(rs) >> 1));
            break;
        case 0x97: {
            // Rotates right through carry: the old CY enters bit 15 and bit 0 leaves into CY.
            uint16_t r = uint16_t(((c->sfr & superfx_sfr_cy) ? 0x8000 : 0) | rs >> 1);
            set_flag(c, superfx_sfr_cy, rs & 1);
            write_dest(c, r);
            break;
        }
        case 0x9E:
            // Keeps the low byte of Rs; S comes from bit 7 and Z from the byte alone.
            set_reg(c, c->dreg, rs & 0xFF);
            set_flag(c, superfx_sfr_s, rs & 0x80);
            set_flag(c, superfx_sfr_z, (rs & 0xFF) == 0);
            break;
        case 0x9F: fmult_op(c, alt1); break;
        default:  // JMP / LJMP
            // With ALT1, PBR takes the low seven bits of Rn, R15 takes Rs and the cache restarts
            // at Rs's line. Without it, only R15 is set, from Rn.
            if (alt1) {
                c->pbr = c->r[n].value & 0x7F;
                set_reg(c, 15, rs);
                c->cbr = rs & 0xFFF0;
                superfx_invalidate_cache(c);
            } else {
                set_reg(c, 15, c->r[n].value);
            }
            break;
        }
        break;
    case 0xA:
        // alt 0 loads a sign-extended immediate byte. Otherwise the byte is doubled into a word
        // address (0..510): ALT2 stores Rn there and the other alts load from it.
        if (alt == 0) {
            set_reg(c, n, uint16_t(int16_t(int8_t(pipe_read(c)))));
        } else {
            uint16_t address = uint16_t(pipe_read(c) << 1);
            if (alt == 2)
                store_word(c, address, c->r[n].value);
            else
                set_reg(c, n, load_word(c, address));
        }
        break;
    case 0xB:
        // With B set, 0xBn copies Rn into DREG with OV from bit 7. Otherwise it selects Rn as
        // source and returns, keeping the selection for the next opcode.
        if (c->sfr & superfx_sfr_b) {
            uint16_t v = c->r[n].value;
            set_reg(c, c->dreg, v);
            set_flag(c, superfx_sfr_ov, v & 0x80);
            set_sz(c, v);
            break;
        }
        c->sreg = uint8_t(n);
        return;
    case 0xC:
        if (n == 0) {
            // Moves Rs's high byte into the low byte; S and Z come from that byte.
            uint16_t r = rs >> 8;
            set_reg(c, c->dreg, r);
            set_flag(c, superfx_sfr_s, r & 0x80);
            set_flag(c, superfx_sfr_z, r == 0);
        } else {
            // Computes OR, or XOR with ALT1; ALT2 uses n as an immediate.
            uint16_t operand = alt & 2 ? uint16_t(n) : c->r[n].value;
            write_dest(c, alt1 ? uint16_t(rs ^ operand) : uint16_t(rs | operand));
        }
        break;
    case 0xD:
        // For n below 15 this increments Rn. 0xDF varies by alt: alt 0/1 feeds the ROM buffer byte
        // to color_rule, alt 2 sets the RAM bank from bit 0 of Rs, and alt 3 sets the ROM bank
        // from its low seven bits. Each waits for the matching buffer first.
        if (n < 15) {
            uint16_t r = uint16_t(c->r[n].value + 1);
            set_reg(c, n, r);
            set_sz(c, r);
        } else if (alt < 2) {
            superfx_wait_rom_buffer(c);
            color_rule(c, c->rom_buffer_byte);
        } else if (alt == 2) {
            superfx_wait_ram_buffer(c);
            c->rambr = rs & 1;
        } else {
            superfx_wait_rom_buffer(c);
            c->rombr = rs & 0x7F;
        }
        break;
    case 0xE:
        // For n below 15 this decrements Rn. For 0xEF, the ROM buffer byte is zero-extended (alt
        // 0), placed in the high byte (alt 1), placed in the low byte (alt 2) or sign-extended
        // (alt 3). No flags change.
        if (n < 15) {
            uint16_t r = uint16_t(c->r[n].value - 1);
            set_reg(c, n, r);
            set_sz(c, r);
        } else {
            superfx_wait_rom_buffer(c);
            uint8_t b = c->rom_buffer_byte;
            uint16_t r = alt == 0   ? b
                         : alt == 1 ? uint16_t(b << 8 | (rs & 0xFF))
                         : alt == 2 ? uint16_t((rs & 0xFF00) | b)
                                    : uint16_t(int16_t(int8_t(b)));
            set_reg(c, c->dreg, r);
        }
        break;
    default:  // 0xF
        // alt 0 loads a 16-bit immediate, low byte first. Otherwise the two bytes form an absolute
        // address: ALT2 stores Rn there and the other alts load from it.
        if (alt == 0) {
            uint8_t lo = pipe_read(c);
            uint8_t hi = pipe_read(c);
            set_reg(c, n, uint16_t(lo | hi << 8));
        } else {
            uint8_t lo = pipe_read(c);
            uint8_t hi = pipe_read(c);
            uint16_t address = uint16_t(lo | hi << 8);
            if (alt == 2)
                store_word(c, address, c->r[n].value);
            else
                set_reg(c, n, load_word(c, address));
        }
        break;
    }
    common_reset(c);
}

namespace {

// One step of a running GSU (a stopped one is drained by the caller).
inline void step(superfx* c) {
    // The opcode run is the byte already in the pipeline. The next byte is fetched before
    // execution, so every jump or branch is followed by one more instruction.
    uint8_t op = c->pipeline;
    c->pipeline = fetch(c);
    c->r[15].written = 0;
    superfx_execute(c, op);
    // A write to R14 sets SFR's R flag and restarts the ROM buffer countdown at the bus access
    // cost.
    if (c->r[14].written) {
        c->sfr |= superfx_sfr_r;
        c->r[14].written = 0;
        c->rom_buffer_cycles = superfx_access_cost(c);
    }
    // R15 advances unless the instruction set it, so a jump's next fetch comes from its target.
    if (!c->r[15].written) c->r[15].value++;
    c->r[15].written = 0;
}

}  // namespace

// Adds the master-clock time since the last call to debt, then steps while debt is at least six
// and fewer than superfx_max_steps_per_run steps have run. Leftover debt carries over to the next
// call.
void superfx_run(superfx* c, uint64_t target) {
    if (c == nullptr) return;
    uint64_t previous = c->last_clock;
    c->last_clock = target;
    // A target earlier than the last clock only re-bases the clock and clears the debt; nothing
    // runs.
    if (target < previous) {
        c->debt = 0;
        return;
    }
    c->debt += int64_t(target - previous);
    uint32_t steps = 0;
    while (c->debt >= 6 && steps < superfx_max_steps_per_run) {
        if ((c->sfr & superfx_sfr_go) == 0) {
            // A stopped GSU only drains its debt six cycles a step, with any
            // buffered load or write finishing on the way: done in one go.
            int64_t idle = c->debt / 6;
            // Example: a debt of 20 gives 3 idle steps of 18 cycles, leaving 2 owed.
            if (idle > int64_t(superfx_max_steps_per_run - steps)) idle = superfx_max_steps_per_run - steps;
            uint32_t cycles = uint32_t(idle * 6);
            // If a buffer is pending, the cycles go through superfx_consume so the buffered access
            // can finish. Otherwise the debt is reduced directly.
            if (c->rom_buffer_cycles != 0 || c->ram_buffer_cycles != 0)
                superfx_consume(c, cycles);
            else
                c->debt -= cycles;
            return;
        }
        step(c);
        steps++;
    }
}
