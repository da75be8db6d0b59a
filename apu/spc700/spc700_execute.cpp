// The SPC700 instruction set: one 256-way dispatch over the shared operand,
// address and flag routines.
#include "apu/spc700/spc700_internal.h"

namespace {

// ALU operations of the OR/AND/EOR/CMP/ADC/SBC groups (rows $0x-$Bx).
enum alu_op { op_or, op_and, op_eor, op_cmp, op_adc, op_sbc };

// For 0x7F + 0x01 with C clear, r is 0x80: C is 0, H is 1 (0xF+0x1 > 0xF), and V is 1 because two
// positive operands gave a negative result.
uint8_t adc(spc700* s, uint8_t a, uint8_t b) {
    const int carry = s->c;
    const int r = a + b + carry;
    s->c = r > 0xFF;
    s->h = ((a & 0x0F) + (b & 0x0F) + carry) > 0x0F;
    s->v = (~(a ^ b) & (a ^ r) & 0x80) != 0;
    return spc_nz(s, uint8_t(r));
}

// C is set when no borrow occurs. Returning a lets CMP go through alu without changing its target.
uint8_t compare(spc700* s, uint8_t a, uint8_t b) {
    s->c = a >= b;
    spc_nz(s, uint8_t(a - b));
    return a;
}

// Result of the operation; CMP leaves the first operand unchanged.
uint8_t alu(spc700* s, int op, uint8_t a, uint8_t b) {
    switch (op) {
    case op_or: return spc_nz(s, a | b);
    case op_and: return spc_nz(s, a & b);
    case op_eor: return spc_nz(s, a ^ b);
    case op_cmp: return compare(s, a, b);
    case op_adc: return adc(s, a, b);
    // SBC is a + ~b + C. For 5 − 3 with C set: 5 + 0xFC + 1 = 0x102, giving 0x02 with C set.
    default: return adc(s, a, uint8_t(~b));
    }
}

// A op= source, for the eight forms that target A.
void alu_a(spc700* s, int op, uint8_t b) { s->a = alu(s, op, s->a, b); }

// Memory op= source; CMP writes nothing.
void alu_mem(spc700* s, int op, uint16_t dst, uint8_t b) {
    uint8_t r = alu(s, op, spc_read(s, dst), b);
    if (op != op_cmp) spc_write(s, dst, r);
}

void alu_group(spc700* s, uint8_t opcode) {
    // Rows pair up by operation: 0x0_/0x1_ give OR, 0x2_/0x3_ AND, and so on up to 0xA_/0xB_ for
    // SBC. The odd row selects the second set of addressing modes.
    const int op = opcode >> 5;
    const bool odd = (opcode >> 4) & 1;
    // For example, 0x84 gives op 4 (ADC) with key 0x04, which is ADC A, dp. 0x99 gives key 0x19,
    // which falls to the (X),(Y) default.
    switch ((opcode & 0x0F) | (odd ? 0x10 : 0)) {
    case 0x04: alu_a(s, op, spc_read(s, spc_addr_dp(s))); break;
    case 0x05: alu_a(s, op, spc_read(s, spc_addr_abs(s))); break;
    case 0x06: alu_a(s, op, spc_read(s, spc_dp(s, s->x))); break;
    case 0x07: alu_a(s, op, spc_read(s, spc_addr_dp_x_indirect(s))); break;
    case 0x08: alu_a(s, op, spc_fetch(s)); break;
    case 0x09: {  // dp(d), dp(s): source first
        // The source's operand byte comes before the destination's, so the two spc_addr_dp calls
        // must stay in this order.
        uint8_t b = spc_read(s, spc_addr_dp(s));
        alu_mem(s, op, spc_addr_dp(s), b);
        break;
    }
    case 0x14: alu_a(s, op, spc_read(s, spc_addr_dp_x(s))); break;
    case 0x15: alu_a(s, op, spc_read(s, spc_addr_abs_x(s))); break;
    case 0x16: alu_a(s, op, spc_read(s, spc_addr_abs_y(s))); break;
    case 0x17: alu_a(s, op, spc_read(s, spc_addr_dp_indirect_y(s))); break;
    case 0x18: {  // dp, #imm: immediate first
        uint8_t b = spc_fetch(s);
        alu_mem(s, op, spc_addr_dp(s), b);
        break;
    }
    // The caller passes only columns 4–9, so key 0x19 is the only one left for this default.
    default: {  // (X), (Y)
        uint8_t b = spc_read(s, spc_dp(s, s->y));
        alu_mem(s, op, spc_dp(s, s->x), b);
        break;
    }
    }
}

// Shifts, rotates, increments and decrements.
enum rmw_op { op_asl, op_rol, op_lsr, op_ror, op_dec, op_inc };

// The op is row>>1. Rows 0, 2, 4, 6, 8 and A give ASL, ROL, LSR, ROR, DEC and INC. DEC and INC
// leave C alone.
uint8_t rmw(spc700* s, int op, uint8_t v) {
    switch (op) {
    case op_asl: s->c = v >> 7; return spc_nz(s, uint8_t(v << 1));
    case op_rol: {
        // The old carry enters bit 0 before C takes bit 7.
        uint8_t r = uint8_t(v << 1 | s->c);
        s->c = v >> 7;
        return spc_nz(s, r);
    }
    case op_lsr: s->c = v & 1; return spc_nz(s, uint8_t(v >> 1));
    case op_ror: {
        uint8_t r = uint8_t(v >> 1 | s->c << 7);
        s->c = v & 1;
        return spc_nz(s, r);
    }
    case op_dec: return spc_nz(s, uint8_t(v - 1));
    default: return spc_nz(s, uint8_t(v + 1));
    }
}

void rmw_mem(spc700* s, int op, uint16_t address) { spc_write(s, address, rmw(s, op, spc_read(s, address))); }

// The offset is fetched either way, so pc always moves past it. A taken branch adds 2 cycles. The
// offset counts from pc after the operand: 0x1002 with 0xFE gives 0x1000.
void branch(spc700* s, bool taken) {
    int8_t rel = int8_t(spc_fetch(s));
    if (!taken) return;
    s->pc = uint16_t(s->pc + rel);
    s->insn_cycles += 2;
}

void call(spc700* s, uint16_t target) {
    // The pc pushed already points past the instruction's operand bytes.
    spc_push16(s, s->pc);
    s->pc = target;
}

uint16_t read_word(spc700* s, uint16_t address) {
    uint16_t lo = spc_read(s, address);
    // The high byte's address wraps at 16 bits.
    return uint16_t(lo | spc_read(s, uint16_t(address + 1)) << 8);
}

uint16_t ya(const spc700* s) { return uint16_t(s->y << 8 | s->a); }

void set_ya(spc700* s, uint16_t v) {
    s->a = uint8_t(v);
    s->y = uint8_t(v >> 8);
    // N and Z come from the full 16-bit value.
    s->n = v >> 15;
    s->z = v == 0;
}

// YA + b + carry_in over 16 bits with C, H (bit 11), V, N and Z.
void add_word(spc700* s, uint16_t b, int carry_in) {
    const uint16_t a = ya(s);
    const uint32_t r = uint32_t(a) + b + carry_in;
    s->c = r > 0xFFFF;
    s->h = ((a & 0x0FFF) + (b & 0x0FFF) + carry_in) > 0x0FFF;
    s->v = (~(a ^ b) & (a ^ r) & 0x8000) != 0;
    set_ya(s, uint16_t(r));
}

void step_word(spc700* s, int delta) {
    const uint8_t offset = spc_fetch(s);
    // The low byte is at offset and the high byte at offset+1, which wraps within the direct page
    // through the uint8_t cast. Flags come from the 16-bit result.
    const uint16_t v = uint16_t(spc_read_dp_word(s, offset) + delta);
    spc_write(s, spc_dp(s, offset), uint8_t(v));
    spc_write(s, spc_dp(s, uint8_t(offset + 1)), uint8_t(v >> 8));
    s->n = v >> 15;
    s->z = v == 0;
}

// Operand of the one-bit instructions: 13-bit address, 3-bit bit number.
struct bit_operand {
    uint16_t address;
    uint8_t bit;
};

bit_operand fetch_bit(spc700* s) {
    uint16_t operand = spc_fetch16(s);
    // For example, operand 0xA123 gives address 0x0123 and bit 5.
    return {uint16_t(operand & 0x1FFF), uint8_t(operand >> 13)};
}

uint8_t read_bit(spc700* s) {
    bit_operand m = fetch_bit(s);
    return (spc_read(s, m.address) >> m.bit) & 1;
}

// YA 0x0123 divided by X 0x10 gives A 0x12, Y 0x03 and V 0. X = 0 gives A 0xFF, Y equal to the old
// A, and V set. N and Z come from A.
void divide(spc700* s) {
    const uint16_t dividend = ya(s);
    const uint8_t old_y = s->y;
    const uint8_t old_a = s->a;
    uint32_t quotient;
    if (s->x != 0) {
        quotient = dividend / s->x;
        s->a = uint8_t(quotient);
        s->y = uint8_t(dividend % s->x);
    } else {
        quotient = 0xFFFF;
        s->a = 0xFF;
        s->y = old_a;
    }
    s->v = quotient > 0xFF;
    // H compares the low nibbles of X and the old Y.
    s->h = (s->x & 0x0F) <= (old_y & 0x0F);
    spc_nz(s, s->a);
}

// After the binary add 0x15 + 0x27 = 0x3C with H and C clear, only the low-nibble step applies,
// giving 0x42.
void decimal_adjust_add(spc700* s) {
    if (s->a > 0x99 || s->c) {
        s->c = 1;
        s->a = uint8_t(s->a + 0x60);
    }
    if ((s->a & 0x0F) > 9 || s->h) s->a = uint8_t(s->a + 6);
    spc_nz(s, s->a);
}

void decimal_adjust_sub(spc700* s) {
    if (s->a > 0x99 || !s->c) {
        s->c = 0;
        s->a = uint8_t(s->a - 0x60);
    }
    if ((s->a & 0x0F) > 9 || !s->h) s->a = uint8_t(s->a - 6);
    spc_nz(s, s->a);
}

// N and Z are set as for A − memory, with C untouched. Then A's bits are set in memory (TSET) or
// cleared from it (TCLR).
void test_and_change_bits(spc700* s, bool set) {
    const uint16_t address = spc_addr_abs(s);
    const uint8_t v = spc_read(s, address);
    spc_nz(s, uint8_t(s->a - v));
    spc_write(s, address, set ? uint8_t(v | s->a) : uint8_t(v & ~s->a));
}

}  // namespace

void spc_execute(spc700* s, uint8_t opcode) {
    const uint8_t column = opcode & 0x0F;
    const uint8_t row = opcode >> 4;

    // Rows 0x0–0xB with columns 4–9 are the ALU group, and no opcode in that block reaches the
    // switches below.
    if (opcode < 0xC0 && column >= 0x04 && column <= 0x09) {
        alu_group(s, opcode);
        return;
    }
    switch (column) {
    case 0x01:  // TCALL n
        // The vector is at 0xFFDE − 2·row: row 0 uses 0xFFDE, and row F uses 0xFFC0.
        call(s, read_word(s, uint16_t(0xFFDE - 2 * row)));
        return;
    case 0x02: {  // SET1 / CLR1 dp.bit
        const uint16_t address = spc_addr_dp(s);
        // The bit number is row>>1, and odd rows clear. 0x02 is SET1 on bit 0, 0x12 is CLR1 on bit
        // 0, and 0xE2 is SET1 on bit 7.
        const uint8_t mask = uint8_t(1 << (row >> 1));
        const uint8_t v = spc_read(s, address);
        spc_write(s, address, (row & 1) ? uint8_t(v & ~mask) : uint8_t(v | mask));
        return;
    }
    case 0x03: {  // BBS / BBC dp.bit, rel
        const uint8_t v = spc_read(s, spc_addr_dp(s));
        const bool set = (v >> (row >> 1)) & 1;
        // Odd rows branch when the bit is clear.
        branch(s, (row & 1) ? !set : set);
        return;
    }
    default:
        break;
    }

    // Opcodes not listed here fall to the default and do nothing.
    switch (opcode) {
    // Column 0: branches and flag instructions.
    case 0x00: break;  // NOP
    case 0x10: branch(s, !s->n); break;
    case 0x20: s->p = 0; break;
    case 0x30: branch(s, s->n); break;
    case 0x40: s->p = 1; break;
    case 0x50: branch(s, !s->v); break;
    case 0x60: s->c = 0; break;
    case 0x70: branch(s, s->v); break;
    case 0x80: s->c = 1; break;
    case 0x90: branch(s, !s->c); break;
    case 0xA0: s->i = 1; break;
    case 0xB0: branch(s, s->c); break;
    case 0xC0: s->i = 0; break;
    case 0xD0: branch(s, !s->z); break;
    // CLRV clears both V and H.
    case 0xE0: s->v = 0; s->h = 0; break;
    case 0xF0: branch(s, s->z); break;

    // Stores of A, X and Y.
    case 0xC4: spc_store(s, spc_addr_dp(s), s->a); break;
    case 0xC5: spc_store(s, spc_addr_abs(s), s->a); break;
    case 0xC6: spc_store(s, spc_dp(s, s->x), s->a); break;
    case 0xC7: spc_store(s, spc_addr_dp_x_indirect(s), s->a); break;
    // CMP X, #imm sits among the stores in this column.
    case 0xC8: compare(s, s->x, spc_fetch(s)); break;
    case 0xC9: spc_store(s, spc_addr_abs(s), s->x); break;
    case 0xD4: spc_store(s, spc_addr_dp_x(s), s->a); break;
    case 0xD5: spc_store(s, spc_addr_abs_x(s), s->a); break;
    case 0xD6: spc_store(s, spc_addr_abs_y(s), s->a); break;
    case 0xD7: spc_store(s, spc_addr_dp_indirect_y(s), s->a); break;
    case 0xD8: spc_store(s, spc_addr_dp(s), s->x); break;
    case 0xD9: spc_store(s, spc_addr_dp_y(s), s->x); break;
    case 0xCB: spc_store(s, spc_addr_dp(s), s->y); break;
    case 0xDB: spc_store(s, spc_addr_dp_x(s), s->y); break;
    case 0xCC: spc_store(s, spc_addr_abs(s), s->y); break;
    case 0x8F: {  // MOV dp, #imm
        const uint8_t v = spc_fetch(s);
        spc_store(s, spc_addr_dp(s), v);
        break;
    }
    // The source address byte comes first in the operand stream, so the source is read before the
    // destination address is fetched.
    case 0xFA: {  // MOV dp, dp: the target is not read
        const uint8_t v = spc_read(s, spc_addr_dp(s));
        spc_write(s, spc_addr_dp(s), v);
        break;
    }
    case 0xAF:  // MOV (X)+, A: the target is not read
        spc_write(s, spc_dp(s, s->x), s->a);
        s->x = uint8_t(s->x + 1);
        break;

    // Loads.
    case 0xE4: s->a = spc_nz(s, spc_read(s, spc_addr_dp(s))); break;
    case 0xE5: s->a = spc_nz(s, spc_read(s, spc_addr_abs(s))); break;
    case 0xE6: s->a = spc_nz(s, spc_read(s, spc_dp(s, s->x))); break;
    case 0xE7: s->a = spc_nz(s, spc_read(s, spc_addr_dp_x_indirect(s))); break;
    case 0xE8: s->a = spc_nz(s, spc_fetch(s)); break;
    case 0xE9: s->x = spc_nz(s, spc_read(s, spc_addr_abs(s))); break;
    case 0xF4: s->a = spc_nz(s, spc_read(s, spc_addr_dp_x(s))); break;
    case 0xF5: s->a = spc_nz(s, spc_read(s, spc_addr_abs_x(s))); break;
    case 0xF6: s->a = spc_nz(s, spc_read(s, spc_addr_abs_y(s))); break;
    case 0xF7: s->a = spc_nz(s, spc_read(s, spc_addr_dp_indirect_y(s))); break;
    case 0xF8: s->x = spc_nz(s, spc_read(s, spc_addr_dp(s))); break;
    case 0xF9: s->x = spc_nz(s, spc_read(s, spc_addr_dp_y(s))); break;
    case 0xEB: s->y = spc_nz(s, spc_read(s, spc_addr_dp(s))); break;
    case 0xFB: s->y = spc_nz(s, spc_read(s, spc_addr_dp_x(s))); break;
    case 0xEC: s->y = spc_nz(s, spc_read(s, spc_addr_abs(s))); break;
    case 0xBF:  // MOV A, (X)+
        s->a = spc_nz(s, spc_read(s, spc_dp(s, s->x)));
        s->x = uint8_t(s->x + 1);
        break;
    case 0xCD: s->x = spc_nz(s, spc_fetch(s)); break;
    case 0x8D: s->y = spc_nz(s, spc_fetch(s)); break;

    // Register transfers.
    case 0x5D: s->x = spc_nz(s, s->a); break;
    case 0x7D: s->a = spc_nz(s, s->x); break;
    case 0xDD: s->a = spc_nz(s, s->y); break;
    case 0xFD: s->y = spc_nz(s, s->a); break;
    case 0x9D: s->x = spc_nz(s, s->sp); break;
    // Unlike the other transfers, MOV SP, X leaves the flags alone.
    case 0xBD: s->sp = s->x; break;

    // Shifts, rotates, increments, decrements.
    case 0x0B: case 0x2B: case 0x4B: case 0x6B: case 0x8B: case 0xAB:
        // row>>1 picks the operation as it does in the rmw mapping.
        rmw_mem(s, row >> 1, spc_addr_dp(s));
        break;
    case 0x1B: case 0x3B: case 0x5B: case 0x7B: case 0x9B: case 0xBB:
        rmw_mem(s, row >> 1, spc_addr_dp_x(s));
        break;
    case 0x0C: case 0x2C: case 0x4C: case 0x6C: case 0x8C: case 0xAC:
        rmw_mem(s, row >> 1, spc_addr_abs(s));
        break;
    case 0x1C: case 0x3C: case 0x5C: case 0x7C: case 0x9C: case 0xBC:
        s->a = rmw(s, row >> 1, s->a);
        break;
    case 0x1D: s->x = rmw(s, op_dec, s->x); break;
    case 0x3D: s->x = rmw(s, op_inc, s->x); break;
    case 0xDC: s->y = rmw(s, op_dec, s->y); break;
    case 0xFC: s->y = rmw(s, op_inc, s->y); break;

    // Stack.
    case 0x0D: spc_push(s, spc_get_psw(s)); break;
    case 0x2D: spc_push(s, s->a); break;
    case 0x4D: spc_push(s, s->x); break;
    case 0x6D: spc_push(s, s->y); break;
    // POP PSW replaces every flag, P and B included.
    case 0x8E: spc_set_psw(s, spc_pop(s)); break;
    case 0xAE: s->a = spc_pop(s); break;
    case 0xCE: s->x = spc_pop(s); break;
    case 0xEE: s->y = spc_pop(s); break;

    // Compares of X and Y.
    case 0x1E: compare(s, s->x, spc_read(s, spc_addr_abs(s))); break;
    case 0x3E: compare(s, s->x, spc_read(s, spc_addr_dp(s))); break;
    case 0x5E: compare(s, s->y, spc_read(s, spc_addr_abs(s))); break;
    case 0x7E: compare(s, s->y, spc_read(s, spc_addr_dp(s))); break;
    case 0xAD: compare(s, s->y, spc_fetch(s)); break;

    // Word instructions.
    case 0x1A: step_word(s, -1); break;
    case 0x3A: step_word(s, 1); break;
    case 0x5A: {  // CMPW YA, dp
        // CMPW sets only C, N and Z, and leaves V and H as they were.
        const uint16_t w = spc_read_dp_word(s, spc_fetch(s));
        const uint16_t a = ya(s);
        s->c = a >= w;
        const uint16_t r = uint16_t(a - w);
        s->n = r >> 15;
        s->z = r == 0;
        break;
    }
    case 0x7A: add_word(s, spc_read_dp_word(s, spc_fetch(s)), 0); break;
    // YA + ~w + 1 equals YA − w, with C set when no borrow occurs.
    case 0x9A: add_word(s, uint16_t(~spc_read_dp_word(s, spc_fetch(s))), 1); break;
    case 0xBA: set_ya(s, spc_read_dp_word(s, spc_fetch(s))); break;
    case 0xDA: {  // MOVW dp, YA: only the low byte is read first
        const uint8_t offset = spc_fetch(s);
        spc_read(s, spc_dp(s, offset));
        spc_write(s, spc_dp(s, offset), s->a);
        spc_write(s, spc_dp(s, uint8_t(offset + 1)), s->y);
        break;
    }

    // One-bit instructions.
    case 0x0A: s->c |= read_bit(s); break;
    // This is OR1 with the inverted bit. AND1 follows the same pattern below.
    case 0x2A: s->c |= read_bit(s) ^ 1; break;
    case 0x4A: s->c &= read_bit(s); break;
    case 0x6A: s->c &= read_bit(s) ^ 1; break;
    case 0x8A: s->c ^= read_bit(s); break;
    case 0xAA: s->c = read_bit(s); break;
    case 0xCA: {  // MOV1 m.b, C
        const bit_operand m = fetch_bit(s);
        const uint8_t v = spc_read(s, m.address);
        const uint8_t mask = uint8_t(1 << m.bit);
        spc_write(s, m.address, s->c ? uint8_t(v | mask) : uint8_t(v & ~mask));
        break;
    }
    case 0xEA: {  // NOT1 m.b
        const bit_operand m = fetch_bit(s);
        spc_write(s, m.address, uint8_t(spc_read(s, m.address) ^ (1 << m.bit)));
        break;
    }
    case 0x0E: test_and_change_bits(s, true); break;
    case 0x4E: test_and_change_bits(s, false); break;

    // Loops.
    case 0x2E: {  // CBNE dp, rel
        const uint8_t v = spc_read(s, spc_addr_dp(s));
        branch(s, s->a != v);
        break;
    }
    case 0xDE: {  // CBNE dp+X, rel
        const uint8_t v = spc_read(s, spc_addr_dp_x(s));
        branch(s, s->a != v);
        break;
    }
    case 0x6E: {  // DBNZ dp, rel
        // The decremented value is written back before the branch test.
        const uint16_t address = spc_addr_dp(s);
        const uint8_t v = uint8_t(spc_read(s, address) - 1);
        spc_write(s, address, v);
        branch(s, v != 0);
        break;
    }
    case 0xFE:  // DBNZ Y, rel
        s->y = uint8_t(s->y - 1);
        branch(s, s->y != 0);
        break;

    // Jumps, calls and returns.
    case 0x0F:  // BRK
        // BRK pushes pc, then PSW, sets B, clears I, and takes the vector at 0xFFDE, the same one
        // TCALL 0 uses.
        spc_push16(s, s->pc);
        spc_push(s, spc_get_psw(s));
        s->b = 1;
        s->i = 0;
        s->pc = read_word(s, 0xFFDE);
        break;
    // The jump target is the word stored at abs+X, not abs+X itself.
    case 0x1F: s->pc = read_word(s, spc_addr_abs_x(s)); break;
    case 0x2F: {  // BRA: a fixed cost, no branch penalty
        const int8_t rel = int8_t(spc_fetch(s));
        s->pc = uint16_t(s->pc + rel);
        break;
    }
    case 0x3F: call(s, spc_addr_abs(s)); break;
    // PCALL reaches only page $FF.
    case 0x4F: call(s, uint16_t(0xFF00 | spc_fetch(s))); break;
    case 0x5F: s->pc = spc_addr_abs(s); break;
    case 0x6F: s->pc = spc_pop16(s); break;
    // RETI pops in the reverse of BRK's push order: PSW first, then pc.
    case 0x7F:
        spc_set_psw(s, spc_pop(s));
        s->pc = spc_pop16(s);
        break;

    // Arithmetic on A and YA.
    case 0x9E: divide(s); break;
    case 0xCF:  // MUL YA: Z from the high byte only
        // N comes from bit 15 of the product. Y 0x10 times A 0x10 gives 0x0100, so Y is 1, A is 0,
        // and Z ends at 0.
        set_ya(s, uint16_t(s->y * s->a));
        s->z = s->y == 0;
        break;
    // XCN swaps the nibbles: 0x3C becomes 0xC3.
    case 0x9F: s->a = spc_nz(s, uint8_t(s->a >> 4 | s->a << 4)); break;
    case 0xDF: decimal_adjust_add(s); break;
    case 0xBE: decimal_adjust_sub(s); break;
    case 0xED: s->c ^= 1; break;

    case 0xEF:  // SLEEP
    case 0xFF:  // STOP
        // Once halted, spc_run_opcode returns 1 on every later call without fetching.
        s->halted = 1;
        break;

    default:
        break;
    }
}
