// Lowered 65816 instructions for generated bodies: the cycle charge, the
// effective addresses of every addressing mode, and the operations at the
// body's widths with the live M and X flag bytes deciding register writes.
// Plain inline C-style functions on the context: the watchdog may leave a
// body by a long jump at any step, so nothing here owns a resource.
//
// A body carries its widths (m, x) as constants and picks the 8- or 16-bit
// form; the live flags are tested only where a register is written.
#pragma once
#include <cstdint>

#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_context.h"
#include "src/gen/cpu_flags.h"

// ---------------------------------------------------------------- cycles

// Master cycles per CPU cycle: fast ROM timing applies to code in banks $80+.
inline uint64_t gen_cycle_rate(const snes_cpu_context* ctx) {
    return memsel_fast_rom != 0 && ctx->PB >= 0x80 ? 6 : 8;
}

// The instruction's base charge, right after its guards.
inline void gen_charge(snes_cpu_context* ctx, uint32_t cycles) {
    const uint64_t start = ctx->master_clock;
    ctx->cpu_cycles += cycles;
    ctx->insn_start_clock = start;
    ctx->master_clock = start + uint64_t(cycles) * gen_cycle_rate(ctx);
}

// Cycles found at run time (direct page, page crossing, taken branch, each
// further byte of a block move): the instruction's start stays.
inline void gen_charge_more(snes_cpu_context* ctx, uint32_t cycles) {
    ctx->cpu_cycles += cycles;
    ctx->master_clock += uint64_t(cycles) * gen_cycle_rate(ctx);
}

inline void gen_dp_cycle(snes_cpu_context* ctx) {
    if ((ctx->D & 0x00FF) != 0) gen_charge_more(ctx, 1);
}

// ---------------------------------------------------------------- addresses
// An effective address is bank << 16 | address; an index carry may lift the
// bank one above $FF, which the bus ignores.

inline uint32_t gen_ea_dp(snes_cpu_context* ctx, uint8_t operand) {
    gen_dp_cycle(ctx);
    return uint16_t(ctx->D + operand);
}

inline uint32_t gen_ea_dp_x(snes_cpu_context* ctx, uint8_t operand) {
    gen_dp_cycle(ctx);
    return uint16_t(ctx->D + operand + ctx->X);
}

inline uint32_t gen_ea_abs(const snes_cpu_context* ctx, uint16_t operand) {
    return uint32_t(ctx->DB) << 16 | operand;
}

inline uint32_t gen_ea_abs_x(const snes_cpu_context* ctx, uint16_t operand) {
    return (uint32_t(ctx->DB) << 16) + operand + ctx->X;
}

inline uint32_t gen_ea_abs_y(const snes_cpu_context* ctx, uint16_t operand) {
    return (uint32_t(ctx->DB) << 16) + operand + ctx->Y;
}

// Indexed absolute reads with 8-bit index registers: a page crossing costs
// a cycle (with 16-bit ones the count includes it).
inline uint32_t gen_ea_abs_y_cross(snes_cpu_context* ctx, uint16_t operand) {
    if (((operand + ctx->Y) & 0xFF00) != (operand & 0xFF00)) gen_charge_more(ctx, 1);
    return gen_ea_abs_y(ctx, operand);
}
inline uint32_t gen_ea_abs_x_cross(snes_cpu_context* ctx, uint16_t operand) {
    if (((operand + ctx->X) & 0xFF00) != (operand & 0xFF00)) gen_charge_more(ctx, 1);
    return gen_ea_abs_x(ctx, operand);
}

inline uint32_t gen_ea_long_x(const snes_cpu_context* ctx, uint32_t operand) {
    return (operand & 0xFFFFFF) + ctx->X;
}

// [dp]: a word and a bank byte at D + operand.
inline uint32_t gen_ea_dp_long(snes_cpu_context* ctx, uint8_t operand) {
    gen_dp_cycle(ctx);
    const uint16_t pointer = uint16_t(ctx->D + operand);
    const uint16_t low = snes_read16(ctx, 0, pointer);
    const uint8_t bank = snes_read8(ctx, 0, uint16_t(pointer + 2));
    return uint32_t(bank) << 16 | low;
}

// [dp],Y
inline uint32_t gen_ea_dp_long_y(snes_cpu_context* ctx, uint8_t operand) {
    return gen_ea_dp_long(ctx, operand) + ctx->Y;
}

// (dp),Y
inline uint32_t gen_ea_dp_ind_y(snes_cpu_context* ctx, uint8_t operand) {
    gen_dp_cycle(ctx);
    const uint16_t low = snes_read16(ctx, 0, uint16_t(ctx->D + operand));
    return (uint32_t(ctx->DB) << 16) + low + ctx->Y;
}

inline uint32_t gen_ea_sr(const snes_cpu_context* ctx, uint8_t operand) { return uint16_t(ctx->S + operand); }

// ---------------------------------------------------------------- bus

inline uint8_t gen_read8(snes_cpu_context* ctx, uint32_t ea) {
    return snes_read8(ctx, uint8_t(ea >> 16), uint16_t(ea));
}
inline uint16_t gen_read16(snes_cpu_context* ctx, uint32_t ea) {
    return snes_read16(ctx, uint8_t(ea >> 16), uint16_t(ea));
}
inline void gen_write8(snes_cpu_context* ctx, uint32_t ea, uint8_t value) {
    snes_write8(ctx, uint8_t(ea >> 16), uint16_t(ea), value);
}
inline void gen_write16(snes_cpu_context* ctx, uint32_t ea, uint16_t value) {
    snes_write16(ctx, uint8_t(ea >> 16), uint16_t(ea), value);
}

// ---------------------------------------------------------------- flags

inline void gen_nz8(snes_cpu_context* ctx, uint8_t value) {
    ctx->flag_n = value >> 7;
    ctx->flag_z = value == 0;
}
inline void gen_nz16(snes_cpu_context* ctx, uint16_t value) {
    ctx->flag_n = value >> 15;
    ctx->flag_z = value == 0;
}
// The load class also brings P's N and Z bits up to date.
inline void gen_p_nz(snes_cpu_context* ctx) {
    ctx->P = uint8_t((ctx->P & 0x7D) | ctx->flag_n << 7 | ctx->flag_z << 1);
}

// ---------------------------------------------------------------- loads

inline void gen_lda8(snes_cpu_context* ctx, uint8_t value) {
    cpu_set_a(ctx, value);
    gen_nz8(ctx, value);
    gen_p_nz(ctx);
}
inline void gen_lda16(snes_cpu_context* ctx, uint16_t value) {
    cpu_set_a(ctx, value);
    gen_nz16(ctx, value);
    gen_p_nz(ctx);
}
// An index register set while the live X flag is set keeps its low byte only.
inline uint16_t gen_index_value(const snes_cpu_context* ctx, uint16_t value) {
    return ctx->flag_x != 0 ? uint16_t(value & 0x00FF) : value;
}
inline void gen_ldx8(snes_cpu_context* ctx, uint8_t value) {
    ctx->X = value;
    gen_nz8(ctx, value);
    gen_p_nz(ctx);
}
inline void gen_ldx16(snes_cpu_context* ctx, uint16_t value) {
    ctx->X = gen_index_value(ctx, value);
    gen_nz16(ctx, value);
    gen_p_nz(ctx);
}
inline void gen_ldy8(snes_cpu_context* ctx, uint8_t value) {
    ctx->Y = value;
    gen_nz8(ctx, value);
    gen_p_nz(ctx);
}
inline void gen_ldy16(snes_cpu_context* ctx, uint16_t value) {
    ctx->Y = gen_index_value(ctx, value);
    gen_nz16(ctx, value);
    gen_p_nz(ctx);
}

// ---------------------------------------------------------------- logic

inline void gen_and8(snes_cpu_context* ctx, uint8_t value) {
    const uint8_t r = uint8_t(ctx->A & value);
    cpu_set_a(ctx, r);
    gen_nz8(ctx, r);
}
inline void gen_and16(snes_cpu_context* ctx, uint16_t value) {
    const uint16_t r = uint16_t(ctx->A & value);
    cpu_set_a(ctx, r);
    gen_nz16(ctx, r);
}
inline void gen_ora8(snes_cpu_context* ctx, uint8_t value) {
    const uint8_t r = uint8_t(ctx->A | value);
    cpu_set_a(ctx, r);
    gen_nz8(ctx, r);
}
inline void gen_ora16(snes_cpu_context* ctx, uint16_t value) {
    const uint16_t r = uint16_t(ctx->A | value);
    cpu_set_a(ctx, r);
    gen_nz16(ctx, r);
}
inline void gen_eor8(snes_cpu_context* ctx, uint8_t value) {
    const uint8_t r = uint8_t(ctx->A ^ value);
    cpu_set_a(ctx, r);
    gen_nz8(ctx, r);
}
inline void gen_eor16(snes_cpu_context* ctx, uint16_t value) {
    const uint16_t r = uint16_t(ctx->A ^ value);
    cpu_set_a(ctx, r);
    gen_nz16(ctx, r);
}

inline void gen_bit8(snes_cpu_context* ctx, uint8_t value) {
    ctx->flag_n = value >> 7;
    ctx->flag_v = (value >> 6) & 1;
    ctx->flag_z = (ctx->A & value & 0xFF) == 0;
}
inline void gen_bit16(snes_cpu_context* ctx, uint16_t value) {
    ctx->flag_n = value >> 15;
    ctx->flag_v = (value >> 14) & 1;
    ctx->flag_z = (ctx->A & value) == 0;
}
inline void gen_bit_imm8(snes_cpu_context* ctx, uint8_t value) { ctx->flag_z = (ctx->A & value & 0xFF) == 0; }
inline void gen_bit_imm16(snes_cpu_context* ctx, uint16_t value) { ctx->flag_z = (ctx->A & value) == 0; }

// Compare: register minus operand, not kept. CMP, CPX and CPY pass their register.
inline void gen_cmp8(snes_cpu_context* ctx, uint16_t reg, uint8_t value) {
    const uint8_t r = uint8_t(reg);
    ctx->flag_c = r >= value;
    gen_nz8(ctx, uint8_t(r - value));
}
inline void gen_cmp16(snes_cpu_context* ctx, uint16_t reg, uint16_t value) {
    ctx->flag_c = reg >= value;
    gen_nz16(ctx, uint16_t(reg - value));
}

// ---------------------------------------------------------------- ADC, SBC

inline void gen_adc8(snes_cpu_context* ctx, uint8_t v) {
    const uint32_t a = ctx->A & 0xFF;
    const uint32_t c = ctx->flag_c != 0;
    uint32_t r;
    if (ctx->flag_d == 0) {
        r = a + v + c;
        ctx->flag_v = ((~(a ^ v) & (a ^ r)) >> 7) & 1;
    } else {
        r = c + (a & 0x0F) + (v & 0x0F);
        if (r > 9) r = ((r + 6) & 0x0F) + 0x10;
        r = r + (a & 0xF0) + (v & 0xF0);
        ctx->flag_v = ((~(a ^ v) & (v ^ r)) >> 7) & 1;
        if (r > 0x9F) r += 0x60;
    }
    ctx->flag_c = r > 0xFF;
    cpu_set_a(ctx, uint8_t(r));
    gen_nz8(ctx, uint8_t(r));
}

inline void gen_adc16(snes_cpu_context* ctx, uint16_t v) {
    const uint32_t a = ctx->A;
    const uint32_t c = ctx->flag_c != 0;
    uint32_t r;
    if (ctx->flag_d == 0) {
        r = a + v + c;
        ctx->flag_v = ((~(a ^ v) & (a ^ r)) >> 15) & 1;
    } else {
        r = c + (a & 0x000F) + (v & 0x000F);
        if (r > 0x09) r = ((r + 0x06) & 0x0F) + 0x10;
        r = r + (a & 0x00F0) + (v & 0x00F0);
        if (r > 0x9F) r = ((r + 0x60) & 0xFF) + 0x100;
        r = r + (a & 0x0F00) + (v & 0x0F00);
        if (r > 0x9FF) r = ((r + 0x600) & 0xFFF) + 0x1000;
        r = r + (a & 0xF000) + (v & 0xF000);
        ctx->flag_v = ((~(a ^ v) & (v ^ r)) >> 15) & 1;
        if (r > 0x9FFF) r += 0x6000;
    }
    ctx->flag_c = r > 0xFFFF;
    cpu_set_a(ctx, uint16_t(r));
    gen_nz16(ctx, uint16_t(r));
}

// r - k, kept within the digits below when it goes negative.
inline int32_t gen_bcd_borrow(int32_t r, int32_t k, int32_t low_mask, int32_t high_mask) {
    r -= k;
    return r & (r < 0 ? low_mask : high_mask);
}

inline void gen_sbc8(snes_cpu_context* ctx, uint8_t value) {
    const int32_t a = ctx->A & 0xFF;
    const int32_t v = uint8_t(~value);
    const int32_t c = ctx->flag_c != 0;
    int32_t r;
    if (ctx->flag_d == 0) {
        r = a + v + c;
        ctx->flag_v = ((~(a ^ v) & (a ^ r)) >> 7) & 1;
    } else {
        r = c + (a & 0x0F) + (v & 0x0F);
        if (r < 0x10) r = gen_bcd_borrow(r, 0x06, 0x0F, 0x1F);
        r = r + (a & 0xF0) + (v & 0xF0);
        ctx->flag_v = ((~(a ^ v) & (v ^ r)) >> 7) & 1;
        if (r < 0x100) r -= 0x60;
    }
    ctx->flag_c = r > 0xFF;
    cpu_set_a(ctx, uint8_t(r));
    gen_nz8(ctx, uint8_t(r));
}

inline void gen_sbc16(snes_cpu_context* ctx, uint16_t value) {
    const int32_t a = ctx->A;
    const int32_t v = uint16_t(~value);
    const int32_t c = ctx->flag_c != 0;
    int32_t r;
    if (ctx->flag_d == 0) {
        r = a + v + c;
        ctx->flag_v = ((~(a ^ v) & (a ^ r)) >> 15) & 1;
    } else {
        r = c + (a & 0x000F) + (v & 0x000F);
        if (r < 0x10) r = gen_bcd_borrow(r, 0x06, 0x0F, 0x1F);
        r = r + (a & 0x00F0) + (v & 0x00F0);
        if (r < 0x100) r = gen_bcd_borrow(r, 0x60, 0xFF, 0x1FF);
        r = r + (a & 0x0F00) + (v & 0x0F00);
        if (r < 0x1000) r = gen_bcd_borrow(r, 0x600, 0xFFF, 0x1FFF);
        r = r + (a & 0xF000) + (v & 0xF000);
        ctx->flag_v = ((~(a ^ v) & (v ^ r)) >> 15) & 1;
        if (r < 0x10000) r -= 0x6000;
    }
    ctx->flag_c = r > 0xFFFF;
    cpu_set_a(ctx, uint16_t(r));
    gen_nz16(ctx, uint16_t(r));
}

// ---------------------------------------------------------------- shifts
// Return the shifted value with N, Z and C set; the caller writes it back.

inline uint8_t gen_asl8(snes_cpu_context* ctx, uint8_t v) {
    ctx->flag_c = v >> 7;
    const uint8_t r = uint8_t(v << 1);
    gen_nz8(ctx, r);
    return r;
}
inline uint16_t gen_asl16(snes_cpu_context* ctx, uint16_t v) {
    ctx->flag_c = v >> 15;
    const uint16_t r = uint16_t(v << 1);
    gen_nz16(ctx, r);
    return r;
}
inline uint8_t gen_lsr8(snes_cpu_context* ctx, uint8_t v) {
    ctx->flag_c = v & 1;
    const uint8_t r = uint8_t(v >> 1);
    gen_nz8(ctx, r);
    return r;
}
inline uint16_t gen_lsr16(snes_cpu_context* ctx, uint16_t v) {
    ctx->flag_c = v & 1;
    const uint16_t r = uint16_t(v >> 1);
    gen_nz16(ctx, r);
    return r;
}
inline uint8_t gen_rol8(snes_cpu_context* ctx, uint8_t v) {
    const uint8_t r = uint8_t(v << 1 | (ctx->flag_c != 0));
    ctx->flag_c = v >> 7;
    gen_nz8(ctx, r);
    return r;
}
inline uint16_t gen_rol16(snes_cpu_context* ctx, uint16_t v) {
    const uint16_t r = uint16_t(v << 1 | (ctx->flag_c != 0));
    ctx->flag_c = v >> 15;
    gen_nz16(ctx, r);
    return r;
}
inline uint8_t gen_ror8(snes_cpu_context* ctx, uint8_t v) {
    const uint8_t r = uint8_t(v >> 1 | (ctx->flag_c != 0) << 7);
    ctx->flag_c = v & 1;
    gen_nz8(ctx, r);
    return r;
}
inline uint16_t gen_ror16(snes_cpu_context* ctx, uint16_t v) {
    const uint16_t r = uint16_t(v >> 1 | (ctx->flag_c != 0) << 15);
    ctx->flag_c = v & 1;
    gen_nz16(ctx, r);
    return r;
}

// Shift of A at the body's width, written by the accumulator rule:
// gen_shift_a8(ctx, gen_asl8) and so on.
inline void gen_shift_a8(snes_cpu_context* ctx, uint8_t (*op)(snes_cpu_context*, uint8_t)) {
    cpu_set_a(ctx, op(ctx, uint8_t(ctx->A)));
}
inline void gen_shift_a16(snes_cpu_context* ctx, uint16_t (*op)(snes_cpu_context*, uint16_t)) {
    cpu_set_a(ctx, op(ctx, ctx->A));
}

// Read-modify-write on memory: one read, one write at the same address.
inline void gen_shift_mem8(snes_cpu_context* ctx, uint32_t ea, uint8_t (*op)(snes_cpu_context*, uint8_t)) {
    gen_write8(ctx, ea, op(ctx, gen_read8(ctx, ea)));
}
inline void gen_shift_mem16(snes_cpu_context* ctx, uint32_t ea, uint16_t (*op)(snes_cpu_context*, uint16_t)) {
    gen_write16(ctx, ea, op(ctx, gen_read16(ctx, ea)));
}

inline void gen_inc_mem8(snes_cpu_context* ctx, uint32_t ea) {
    const uint8_t r = uint8_t(gen_read8(ctx, ea) + 1);
    gen_write8(ctx, ea, r);
    gen_nz8(ctx, r);
}
inline void gen_inc_mem16(snes_cpu_context* ctx, uint32_t ea) {
    const uint16_t r = uint16_t(gen_read16(ctx, ea) + 1);
    gen_write16(ctx, ea, r);
    gen_nz16(ctx, r);
}
inline void gen_dec_mem8(snes_cpu_context* ctx, uint32_t ea) {
    const uint8_t r = uint8_t(gen_read8(ctx, ea) - 1);
    gen_write8(ctx, ea, r);
    gen_nz8(ctx, r);
}
inline void gen_dec_mem16(snes_cpu_context* ctx, uint32_t ea) {
    const uint16_t r = uint16_t(gen_read16(ctx, ea) - 1);
    gen_write16(ctx, ea, r);
    gen_nz16(ctx, r);
}
inline void gen_tsb8(snes_cpu_context* ctx, uint32_t ea) {
    const uint8_t m = gen_read8(ctx, ea);
    ctx->flag_z = (ctx->A & m & 0xFF) == 0;
    gen_write8(ctx, ea, uint8_t(m | ctx->A));
}
inline void gen_tsb16(snes_cpu_context* ctx, uint32_t ea) {
    const uint16_t m = gen_read16(ctx, ea);
    ctx->flag_z = (ctx->A & m) == 0;
    gen_write16(ctx, ea, uint16_t(m | ctx->A));
}

// ---------------------------------------------------------------- registers
// Increments, decrements and transfers take their width from the live flags.

inline void gen_set_index(snes_cpu_context* ctx, uint16_t* reg, uint16_t value) {
    if (ctx->flag_x != 0) {
        *reg = uint8_t(value);
        gen_nz8(ctx, uint8_t(value));
    } else {
        *reg = value;
        gen_nz16(ctx, value);
    }
}
inline void gen_set_a_live(snes_cpu_context* ctx, uint16_t value) {
    cpu_set_a(ctx, value);
    if (ctx->flag_m != 0) {
        gen_nz8(ctx, uint8_t(value));
    } else {
        gen_nz16(ctx, value);
    }
}

inline void gen_inx(snes_cpu_context* ctx) { gen_set_index(ctx, &ctx->X, uint16_t(ctx->X + 1)); }
inline void gen_iny(snes_cpu_context* ctx) { gen_set_index(ctx, &ctx->Y, uint16_t(ctx->Y + 1)); }
inline void gen_dex(snes_cpu_context* ctx) { gen_set_index(ctx, &ctx->X, uint16_t(ctx->X - 1)); }
inline void gen_dey(snes_cpu_context* ctx) { gen_set_index(ctx, &ctx->Y, uint16_t(ctx->Y - 1)); }
inline void gen_inc_a(snes_cpu_context* ctx) { gen_set_a_live(ctx, uint16_t(ctx->A + 1)); }
inline void gen_dec_a(snes_cpu_context* ctx) { gen_set_a_live(ctx, uint16_t(ctx->A - 1)); }

inline void gen_tax(snes_cpu_context* ctx) {
    gen_set_index(ctx, &ctx->X, ctx->A);
    gen_p_nz(ctx);
}
inline void gen_tay(snes_cpu_context* ctx) {
    gen_set_index(ctx, &ctx->Y, ctx->A);
    gen_p_nz(ctx);
}
inline void gen_tyx(snes_cpu_context* ctx) {
    gen_set_index(ctx, &ctx->X, ctx->Y);
    gen_p_nz(ctx);
}
inline void gen_txa(snes_cpu_context* ctx) {
    gen_set_a_live(ctx, ctx->X);
    gen_p_nz(ctx);
}
inline void gen_tya(snes_cpu_context* ctx) {
    gen_set_a_live(ctx, ctx->Y);
    gen_p_nz(ctx);
}
inline void gen_tcd(snes_cpu_context* ctx) {
    ctx->D = ctx->A;
    gen_nz16(ctx, ctx->D);
    gen_p_nz(ctx);
}
// In emulation mode the stack stays in page 1.
inline void gen_set_s(snes_cpu_context* ctx, uint16_t value) {
    ctx->S = ctx->flag_e != 0 ? uint16_t(0x0100 | (value & 0xFF)) : value;
}
inline void gen_tcs(snes_cpu_context* ctx) { gen_set_s(ctx, ctx->A); }
inline void gen_txs(snes_cpu_context* ctx) { gen_set_s(ctx, ctx->X); }
inline void gen_xba(snes_cpu_context* ctx) {
    ctx->A = uint16_t(ctx->A >> 8 | ctx->A << 8);
    gen_nz8(ctx, uint8_t(ctx->A));
}

// ---------------------------------------------------------------- stack
// Bank $00. One-byte pushes and pulls stay in page 1 in emulation mode; the
// two-byte forms (and JSL, RTL, PEA, PEI, PER, PHD, PLD, PLB) move the full
// 16-bit S and only afterwards put S back into page 1.

inline void gen_stack_page1(snes_cpu_context* ctx) {
    if (ctx->flag_e != 0) ctx->S = uint16_t(0x0100 | (ctx->S & 0xFF));
}

inline void gen_push8(snes_cpu_context* ctx, uint8_t value) {
    snes_write8(ctx, 0, ctx->S, value);
    ctx->S = uint16_t(ctx->S - 1);
    gen_stack_page1(ctx);
}
inline uint8_t gen_pull8(snes_cpu_context* ctx) {
    ctx->S = uint16_t(ctx->S + 1);
    gen_stack_page1(ctx);
    return snes_read8(ctx, 0, ctx->S);
}
// Byte moves of the stack-wide forms: no page-1 wrap until the instruction ends.
inline void gen_push8_wide(snes_cpu_context* ctx, uint8_t value) {
    snes_write8(ctx, 0, ctx->S, value);
    ctx->S = uint16_t(ctx->S - 1);
}
inline uint8_t gen_pull8_wide(snes_cpu_context* ctx) {
    ctx->S = uint16_t(ctx->S + 1);
    return snes_read8(ctx, 0, ctx->S);
}
inline void gen_push16(snes_cpu_context* ctx, uint16_t value) {
    ctx->S = uint16_t(ctx->S - 1);
    snes_write16(ctx, 0, ctx->S, value);
    ctx->S = uint16_t(ctx->S - 1);
    gen_stack_page1(ctx);
}
inline uint16_t gen_pull16(snes_cpu_context* ctx) {
    ctx->S = uint16_t(ctx->S + 1);
    const uint16_t value = snes_read16(ctx, 0, ctx->S);
    ctx->S = uint16_t(ctx->S + 1);
    gen_stack_page1(ctx);
    return value;
}

inline void gen_pha8(snes_cpu_context* ctx) { gen_push8(ctx, uint8_t(ctx->A)); }
inline void gen_pha16(snes_cpu_context* ctx) { gen_push16(ctx, ctx->A); }
inline void gen_phx8(snes_cpu_context* ctx) { gen_push8(ctx, uint8_t(ctx->X)); }
inline void gen_phx16(snes_cpu_context* ctx) { gen_push16(ctx, ctx->X); }
inline void gen_phy8(snes_cpu_context* ctx) { gen_push8(ctx, uint8_t(ctx->Y)); }
inline void gen_phy16(snes_cpu_context* ctx) { gen_push16(ctx, ctx->Y); }
inline void gen_phb(snes_cpu_context* ctx) { gen_push8(ctx, ctx->DB); }
inline void gen_phk(snes_cpu_context* ctx) { gen_push8(ctx, ctx->PB); }
inline void gen_phd(snes_cpu_context* ctx) { gen_push16(ctx, ctx->D); }
inline void gen_pea(snes_cpu_context* ctx, uint16_t value) { gen_push16(ctx, value); }
// PER: the generator folds the target (next instruction + displacement).
inline void gen_per(snes_cpu_context* ctx, uint16_t target) { gen_push16(ctx, target); }
// PEI: the word at D + operand, no page wrap.
inline void gen_pei(snes_cpu_context* ctx, uint8_t operand) {
    gen_dp_cycle(ctx);
    gen_push16(ctx, snes_read16(ctx, 0, uint16_t(ctx->D + operand)));
}
inline void gen_php(snes_cpu_context* ctx) {
    cpu_pack_p(ctx);
    gen_push8(ctx, ctx->P);
}

// Pulls take the body's width; no live flag is tested.
inline void gen_pla8(snes_cpu_context* ctx) {
    const uint8_t v = gen_pull8(ctx);
    ctx->A = uint16_t((ctx->A & 0xFF00) | v);
    gen_nz8(ctx, v);
    gen_p_nz(ctx);
}
inline void gen_pla16(snes_cpu_context* ctx) {
    ctx->A = gen_pull16(ctx);
    gen_nz16(ctx, ctx->A);
    gen_p_nz(ctx);
}
inline void gen_plx8(snes_cpu_context* ctx) {
    ctx->X = gen_pull8(ctx);
    gen_nz8(ctx, uint8_t(ctx->X));
    gen_p_nz(ctx);
}
inline void gen_plx16(snes_cpu_context* ctx) {
    ctx->X = gen_pull16(ctx);
    gen_nz16(ctx, ctx->X);
    gen_p_nz(ctx);
}
inline void gen_ply8(snes_cpu_context* ctx) {
    ctx->Y = gen_pull8(ctx);
    gen_nz8(ctx, uint8_t(ctx->Y));
    gen_p_nz(ctx);
}
inline void gen_ply16(snes_cpu_context* ctx) {
    ctx->Y = gen_pull16(ctx);
    gen_nz16(ctx, ctx->Y);
    gen_p_nz(ctx);
}
inline void gen_plb(snes_cpu_context* ctx) {
    ctx->DB = gen_pull8_wide(ctx);
    gen_stack_page1(ctx);
    gen_nz8(ctx, ctx->DB);
    gen_p_nz(ctx);
}
inline void gen_pld(snes_cpu_context* ctx) {
    ctx->D = gen_pull16(ctx);
    gen_nz16(ctx, ctx->D);
    gen_p_nz(ctx);
}

// ---------------------------------------------------------------- status

// Emulation mode pins M and X to 1 whatever P says.
inline void gen_status_from_p(snes_cpu_context* ctx) {
    if (ctx->flag_e != 0) ctx->P |= 0x30;
    cpu_unpack_p(ctx);
}
inline void gen_plp(snes_cpu_context* ctx) {
    ctx->P = gen_pull8(ctx);
    gen_status_from_p(ctx);
}
inline void gen_rep(snes_cpu_context* ctx, uint8_t bits) {
    cpu_pack_p(ctx);
    ctx->P = uint8_t(ctx->P & ~bits);
    gen_status_from_p(ctx);
}
inline void gen_sep(snes_cpu_context* ctx, uint8_t bits) {
    cpu_pack_p(ctx);
    ctx->P = uint8_t(ctx->P | bits);
    gen_status_from_p(ctx);
}
inline void gen_clc(snes_cpu_context* ctx) {
    ctx->flag_c = 0;
    ctx->P &= 0xFE;
}
inline void gen_sec(snes_cpu_context* ctx) {
    ctx->flag_c = 1;
    ctx->P |= 0x01;
}
inline void gen_sei(snes_cpu_context* ctx) {
    ctx->flag_i = 1;
    ctx->P |= 0x04;
}
inline void gen_xce(snes_cpu_context* ctx) {
    const uint8_t carry = ctx->flag_c != 0;
    ctx->flag_c = ctx->flag_e != 0;
    ctx->flag_e = carry;
    if (carry == 0) return;
    ctx->flag_m = 1;
    ctx->flag_x = 1;
    ctx->X &= 0x00FF;
    ctx->Y &= 0x00FF;
    ctx->S = uint16_t(0x0100 | (ctx->S & 0xFF));
    cpu_pack_p(ctx);
}
