// The generator's side of a single-instruction run: for an instruction form
// and the body's widths, the cycle count the generator would emit and the
// lowered code (calls of the real helpers) it would emit after the step.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "src/gen/gen_frame.h"
#include "tests/support/asm65816.h"

// Compares mnemonic text by content with strcmp, not by pointer, so a mnemonic built at run time
// matches the literals in the tables below.
inline bool kit_is(const char* a, const char* b) { return strcmp(a, b) == 0; }

// Which width an operand follows: 'm', 'x' or 0 (none).
inline char kit_operand_width(const char* mn) {
    // Operands that follow the index width x. A mnemonic in neither list returns 0, as XBA or TAX
    // do, so its count and lowering never depend on m or x through `wide`.
    static const char* const by_x[] = {"LDX", "LDY", "STX", "STY", "CPX", "CPY", "PHX", "PHY", "PLX", "PLY"};
    for (const char* n : by_x)
        if (kit_is(mn, n)) return 'x';
    // Operands that follow the accumulator width m. INC, DEC and the shifts are listed even though
    // their implied forms work on A; kit_is_rmw and kit_cycles separate those by mode.
    static const char* const by_m[] = {"LDA", "STA", "STZ", "AND", "ORA", "EOR", "ADC", "SBC", "CMP", "BIT",
                                       "PHA", "PLA", "INC", "DEC", "ASL", "LSR", "ROL", "ROR", "TSB"};
    for (const char* n : by_m)
        if (kit_is(mn, n)) return 'm';
    return 0;
}

// STZ counts as a store; kit_lower writes zero for it.
inline bool kit_is_store(const char* mn) {
    return kit_is(mn, "STA") || kit_is(mn, "STX") || kit_is(mn, "STY") || kit_is(mn, "STZ");
}
// Requiring a memory mode sends INC A, ASL A and the other implied forms past the memory path to
// the accumulator cases at the end of kit_lower.
inline bool kit_is_rmw(const char* mn, am mode) {
    return mode != am::imp && (kit_is(mn, "INC") || kit_is(mn, "DEC") || kit_is(mn, "ASL") || kit_is(mn, "LSR") ||
                               kit_is(mn, "ROL") || kit_is(mn, "ROR") || kit_is(mn, "TSB"));
}

// The instruction's base count n at the body's widths.
inline uint32_t kit_cycles(const char* mn, am mode, int m, int x) {
    // Widths are flags: m or x equal to 0 means 16-bit, so `wide` holds only when the operand's
    // own register is 16-bit.
    const char w = kit_operand_width(mn);
    const bool wide = (w == 'm' && m == 0) || (w == 'x' && x == 0);
    // Read-modify-write costs 5 in direct page and 6 otherwise, plus 2 when wide, because both the
    // read and the write grow by a byte. For example, INC abs with m=0 costs 6 + 2 = 8.
    if (kit_is_rmw(mn, mode)) return (mode == am::dp ? 5 : 6) + (wide ? 2 : 0);
    // Stores use their own table because an indexed store pays its extra cycle whether or not a
    // page is crossed. For example, STA abs,X with m=0 costs 5 + 1 = 6.
    if (kit_is_store(mn)) {
        uint32_t n = 0;
        switch (mode) {
        case am::dp: n = 3; break;
        case am::dp_x: n = 4; break;
        case am::abs: n = 4; break;
        case am::abs_x:
        case am::abs_y:
        case am::lng:
        case am::lng_x: n = 5; break;
        case am::dp_ind_long:
        case am::dp_ind_long_y:
        case am::dp_ind_y: n = 6; break;
        case am::sr: n = 4; break;
        default: break;
        }
        return n + (wide ? 1 : 0);
    }
    // Reads with an operand: immediate and memory loads, the logic and arithmetic operations, and
    // the compares. Implied PHA and PLA also have a width but fall through to the stack cases
    // below.
    if (w != 0 && mode != am::imp) {
        uint32_t n = 0;
        switch (mode) {
        case am::imm: n = 2; break;
        case am::dp: n = 3; break;
        case am::dp_x:
        case am::abs:
        case am::sr: n = 4; break;
        case am::abs_x:
        // With 16-bit index (x == 0) the indexed read's extra cycle is in the base count. With
        // 8-bit index, kit_ea picks the _cross address helper instead, so the extra cycle comes
        // from the run.
        case am::abs_y: n = 4 + (x == 0 ? 1 : 0); break;
        case am::lng:
        case am::lng_x: n = 5; break;
        case am::dp_ind_long:
        case am::dp_ind_long_y: n = 6; break;
        default: break;
        }
        return n + (wide ? 1 : 0);
    }
    if (kit_is(mn, "XBA") || kit_is(mn, "REP") || kit_is(mn, "SEP") || kit_is(mn, "PHB") || kit_is(mn, "PHK") ||
        kit_is(mn, "PHP"))
        return 3;
    // For example, PHA with m=0 costs 4, and PLA with m=1 costs 4.
    if (kit_is(mn, "PHA") || kit_is(mn, "PHX") || kit_is(mn, "PHY")) return wide ? 4 : 3;
    if (kit_is(mn, "PLA") || kit_is(mn, "PLX") || kit_is(mn, "PLY")) return wide ? 5 : 4;
    if (kit_is(mn, "PHD") || kit_is(mn, "PLB") || kit_is(mn, "PLP")) return 4;
    if (kit_is(mn, "PLD") || kit_is(mn, "PEA")) return 5;
    if (kit_is(mn, "PEI") || kit_is(mn, "PER")) return 6;
    // Conditional branches count 2 here. kit_lower charges the extra cycle only when the branch is
    // taken, so BNE with Z clear totals 3. BRA is always taken, so its 3 is all in the base.
    if (mode == am::rel) return kit_is(mn, "BRA") ? 3 : 2;
    if (kit_is(mn, "MVN")) return 7;
    // Every other listed form, such as the transfers, INX and the flag operations, counts 2.
    return 2;
}

using kit_read8_fn = void (*)(snes_cpu_context*, uint8_t);
using kit_read16_fn = void (*)(snes_cpu_context*, uint16_t);

// CMP, CPX and CPY share the one-operand signature of the read table by binding the register being
// compared.
inline void kit_cmp8(snes_cpu_context* c, uint8_t v) { gen_cmp8(c, c->A, v); }
inline void kit_cmp16(snes_cpu_context* c, uint16_t v) { gen_cmp16(c, c->A, v); }
inline void kit_cpx8(snes_cpu_context* c, uint8_t v) { gen_cmp8(c, c->X, v); }
inline void kit_cpx16(snes_cpu_context* c, uint16_t v) { gen_cmp16(c, c->X, v); }
inline void kit_cpy8(snes_cpu_context* c, uint8_t v) { gen_cmp8(c, c->Y, v); }
inline void kit_cpy16(snes_cpu_context* c, uint16_t v) { gen_cmp16(c, c->Y, v); }

// One read operation: its 8-bit and 16-bit helpers, chosen by `wide` in kit_lower.
struct kit_read_op {
    const char* mnemonic;
    kit_read8_fn op8;
    kit_read16_fn op16;
};

// The table ends with an all-null row, which stops kit_lower's scan.
inline const kit_read_op* kit_read_ops() {
    static const kit_read_op ops[] = {
        {"LDA", gen_lda8, gen_lda16},  {"LDX", gen_ldx8, gen_ldx16},   {"LDY", gen_ldy8, gen_ldy16},
        {"AND", gen_and8, gen_and16},  {"ORA", gen_ora8, gen_ora16},   {"EOR", gen_eor8, gen_eor16},
        {"ADC", gen_adc8, gen_adc16},  {"SBC", gen_sbc8, gen_sbc16},   {"CMP", kit_cmp8, kit_cmp16},
        {"CPX", kit_cpx8, kit_cpx16},  {"CPY", kit_cpy8, kit_cpy16},   {"BIT", gen_bit8, gen_bit16},
        {nullptr, nullptr, nullptr},
    };
    return ops;
}

// Effective address of a memory operand; reads with 8-bit index registers
// take the page-crossing cycle.
inline uint32_t kit_ea(snes_cpu_context* ctx, am mode, uint32_t operand, bool read, int x) {
    // Each case reads the operand at the width its mode encodes: a byte for direct page and stack
    // forms, a word for absolute, and 24 bits for long.
    switch (mode) {
    case am::dp: return gen_ea_dp(ctx, uint8_t(operand));
    case am::dp_x: return gen_ea_dp_x(ctx, uint8_t(operand));
    case am::abs: return gen_ea_abs(ctx, uint16_t(operand));
    case am::abs_x: return read && x ? gen_ea_abs_x_cross(ctx, uint16_t(operand)) : gen_ea_abs_x(ctx, uint16_t(operand));
    case am::abs_y: return read && x ? gen_ea_abs_y_cross(ctx, uint16_t(operand)) : gen_ea_abs_y(ctx, uint16_t(operand));
    // A long address is used as given, with no register or bank applied, masked to 24 bits.
    case am::lng: return operand & 0xFFFFFF;
    case am::lng_x: return gen_ea_long_x(ctx, operand);
    case am::dp_ind_long: return gen_ea_dp_long(ctx, uint8_t(operand));
    case am::dp_ind_long_y: return gen_ea_dp_long_y(ctx, uint8_t(operand));
    case am::dp_ind_y: return gen_ea_dp_ind_y(ctx, uint8_t(operand));
    case am::sr: return gen_ea_sr(ctx, uint8_t(operand));
    // Modes without a memory operand give 0. Callers reach this only for forms handled before a
    // memory access.
    default: return 0;
    }
}

// The lowered instruction at the body's widths m and x (everything after
// the step); PER's operand is its folded target.
inline void kit_lower(snes_cpu_context* ctx, const char* mn, am mode, uint32_t operand, int m, int x) {
    const char w = kit_operand_width(mn);
    const bool wide = (w == 'm' && m == 0) || (w == 'x' && x == 0);
    // A read operation found here returns at once, so the store, RMW and branch paths below never
    // see LDA through BIT.
    for (const kit_read_op* r = kit_read_ops(); r->mnemonic != nullptr; r++) {
        if (!kit_is(mn, r->mnemonic)) continue;
        if (mode == am::imm) {
            // BIT immediate goes to dedicated helpers rather than the table's memory-operand
            // helpers.
            if (kit_is(mn, "BIT")) {
                if (wide) gen_bit_imm16(ctx, uint16_t(operand));
                else gen_bit_imm8(ctx, uint8_t(operand));
            } else if (wide) {
                r->op16(ctx, uint16_t(operand));
            } else {
                r->op8(ctx, uint8_t(operand));
            }
            return;
        }
        // Reads pass read=true, so 8-bit index registers take the page-crossing address helpers.
        const uint32_t ea = kit_ea(ctx, mode, operand, true, x);
        if (wide) r->op16(ctx, gen_read16(ctx, ea));
        else r->op8(ctx, gen_read8(ctx, ea));
        return;
    }
    if (kit_is_store(mn)) {
        // The value is the stored register, or 0 for STZ. A narrow store keeps only its low byte.
        const uint16_t value = kit_is(mn, "STA") ? ctx->A : kit_is(mn, "STX") ? ctx->X : kit_is(mn, "STY") ? ctx->Y : 0;
        // Stores and RMW pass read=false, so indexed forms use the plain address helper even with
        // 8-bit index.
        const uint32_t ea = kit_ea(ctx, mode, operand, false, x);
        if (wide) gen_write16(ctx, ea, value);
        else gen_write8(ctx, ea, uint8_t(value));
        return;
    }
    if (kit_is_rmw(mn, mode)) {
        const uint32_t ea = kit_ea(ctx, mode, operand, false, x);
        if (kit_is(mn, "INC")) wide ? gen_inc_mem16(ctx, ea) : gen_inc_mem8(ctx, ea);
        else if (kit_is(mn, "DEC")) wide ? gen_dec_mem16(ctx, ea) : gen_dec_mem8(ctx, ea);
        else if (kit_is(mn, "TSB")) wide ? gen_tsb16(ctx, ea) : gen_tsb8(ctx, ea);
        else if (kit_is(mn, "ASL")) wide ? gen_shift_mem16(ctx, ea, gen_asl16) : gen_shift_mem8(ctx, ea, gen_asl8);
        else if (kit_is(mn, "LSR")) wide ? gen_shift_mem16(ctx, ea, gen_lsr16) : gen_shift_mem8(ctx, ea, gen_lsr8);
        else if (kit_is(mn, "ROL")) wide ? gen_shift_mem16(ctx, ea, gen_rol16) : gen_shift_mem8(ctx, ea, gen_rol8);
        return;
    }
    if (mode == am::rel) {
        bool taken = true;
        if (kit_is(mn, "BPL")) taken = ctx->flag_n == 0;
        if (kit_is(mn, "BMI")) taken = ctx->flag_n != 0;
        if (kit_is(mn, "BVC")) taken = ctx->flag_v == 0;
        if (kit_is(mn, "BVS")) taken = ctx->flag_v != 0;
        if (kit_is(mn, "BCC")) taken = ctx->flag_c == 0;
        if (kit_is(mn, "BCS")) taken = ctx->flag_c != 0;
        if (kit_is(mn, "BNE")) taken = ctx->flag_z == 0;
        if (kit_is(mn, "BEQ")) taken = ctx->flag_z != 0;
        // Only a taken conditional branch charges here. An untaken one stays at the base 2 from
        // kit_cycles.
        if (taken && !kit_is(mn, "BRA")) gen_charge_more(ctx, 1);
        return;
    }
    if (kit_is(mn, "INC")) return gen_inc_a(ctx);
    if (kit_is(mn, "DEC")) return gen_dec_a(ctx);
    // Accumulator shifts test m directly, since their width always follows the accumulator.
    if (kit_is(mn, "ASL")) return m ? gen_shift_a8(ctx, gen_asl8) : gen_shift_a16(ctx, gen_asl16);
    if (kit_is(mn, "LSR")) return m ? gen_shift_a8(ctx, gen_lsr8) : gen_shift_a16(ctx, gen_lsr16);
    if (kit_is(mn, "ROL")) return m ? gen_shift_a8(ctx, gen_rol8) : gen_shift_a16(ctx, gen_rol16);
    if (kit_is(mn, "ROR")) return m ? gen_shift_a8(ctx, gen_ror8) : gen_shift_a16(ctx, gen_ror16);
    if (kit_is(mn, "TAX")) return gen_tax(ctx);
    if (kit_is(mn, "TAY")) return gen_tay(ctx);
    if (kit_is(mn, "TXA")) return gen_txa(ctx);
    if (kit_is(mn, "TYA")) return gen_tya(ctx);
    if (kit_is(mn, "TYX")) return gen_tyx(ctx);
    if (kit_is(mn, "TCD")) return gen_tcd(ctx);
    if (kit_is(mn, "TCS")) return gen_tcs(ctx);
    if (kit_is(mn, "TXS")) return gen_txs(ctx);
    if (kit_is(mn, "INX")) return gen_inx(ctx);
    if (kit_is(mn, "INY")) return gen_iny(ctx);
    if (kit_is(mn, "DEX")) return gen_dex(ctx);
    if (kit_is(mn, "DEY")) return gen_dey(ctx);
    if (kit_is(mn, "XBA")) return gen_xba(ctx);
    if (kit_is(mn, "CLC")) return gen_clc(ctx);
    if (kit_is(mn, "SEC")) return gen_sec(ctx);
    if (kit_is(mn, "SEI")) return gen_sei(ctx);
    if (kit_is(mn, "XCE")) return gen_xce(ctx);
    if (kit_is(mn, "REP")) return gen_rep(ctx, uint8_t(operand));
    if (kit_is(mn, "SEP")) return gen_sep(ctx, uint8_t(operand));
    if (kit_is(mn, "PHA")) return m ? gen_pha8(ctx) : gen_pha16(ctx);
    // Index pushes and pulls choose by x, the others by m; a nonzero flag selects the 8-bit
    // helper.
    if (kit_is(mn, "PHX")) return x ? gen_phx8(ctx) : gen_phx16(ctx);
    if (kit_is(mn, "PHY")) return x ? gen_phy8(ctx) : gen_phy16(ctx);
    if (kit_is(mn, "PLA")) return m ? gen_pla8(ctx) : gen_pla16(ctx);
    if (kit_is(mn, "PLX")) return x ? gen_plx8(ctx) : gen_plx16(ctx);
    if (kit_is(mn, "PLY")) return x ? gen_ply8(ctx) : gen_ply16(ctx);
    if (kit_is(mn, "PHB")) return gen_phb(ctx);
    if (kit_is(mn, "PHK")) return gen_phk(ctx);
    if (kit_is(mn, "PHP")) return gen_php(ctx);
    if (kit_is(mn, "PHD")) return gen_phd(ctx);
    if (kit_is(mn, "PLB")) return gen_plb(ctx);
    if (kit_is(mn, "PLP")) return gen_plp(ctx);
    if (kit_is(mn, "PLD")) return gen_pld(ctx);
    if (kit_is(mn, "PEA")) return gen_pea(ctx, uint16_t(operand));
    if (kit_is(mn, "PEI")) return gen_pei(ctx, uint8_t(operand));
    // Per the comment above kit_lower, the operand is the already-folded target.
    if (kit_is(mn, "PER")) return gen_per(ctx, uint16_t(operand));
    // A non-fatal gtest failure: the test is marked failed but keeps running, and the state is
    // left as the step left it.
    ADD_FAILURE() << "no lowering for " << mn;
}
