// $00:CF28-$D29E: palette load commands. Each hands one to three blocks of
// bank-$C6 colours to the palette block copy at $00:A694, the last by a
// long jump whose RTL answers the command's caller. Commands 55-58 and 12,
// 16 and 61 choose their block at run time.
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"
#include "src/gen/bank00_ce80/bodies.h"

namespace {

struct colour_block {
    uint16_t source;  // in bank $C6
    uint16_t colours; // first colour << 8 | count
};

// LDX #$00C6; LDY #colours at `at`. Returns 1 with *exit set on a yield or
// fallback.
int block_arguments(snes_cpu_context* ctx, gen_frame& f, uint16_t at, uint16_t colours, int32_t* exit) {
    if (gen_guard(ctx, &f, at, at - 0x8000u, 3, exit) != 0) return 1;
    gen_charge(ctx, 3);
    gen_ldx16(ctx, 0x00C6);
    if (gen_guard(ctx, &f, at + 3u, at + 3u - 0x8000u, 3, exit) != 0) return 1;
    gen_charge(ctx, 3);
    gen_ldy16(ctx, colours);
    return 0;
}

// The arguments, then JML $00A694: the copy answers the command's caller.
int32_t block_jml(snes_cpu_context* ctx, gen_frame& f, uint16_t at, uint16_t colours) {
    int32_t gen_exit = 0;
    if (block_arguments(ctx, f, at, colours, &gen_exit) != 0) return gen_exit;
    STEP00(at + 6u, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_A694_M0X0);
}

// The arguments, then JSL $00A694. Returns 1 with *exit set when the body
// ends here.
int block_jsl(snes_cpu_context* ctx, gen_frame& f, uint16_t at, uint16_t colours, int32_t* exit) {
    if (block_arguments(ctx, f, at, colours, exit) != 0) return 1;
    if (gen_guard(ctx, &f, at + 6u, at + 6u - 0x8000u, 4, exit) != 0) return 1;
    gen_charge(ctx, 8);
    const int32_t r = gen_jsl(ctx, at + 6u, 0x00A694, bank_00_A694_M0X0, nullptr, nullptr, nullptr);
    if (r != 0) {
        recomp_stack_pop1();
        *exit = r - 1;
        return 1;
    }
    return 0;
}

// Loads of 13 bytes each from `entry`: LDA #source, LDX, LDY, JSL/JML.
int32_t fixed_loads(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, const colour_block* blocks, uint32_t n) {
    int32_t gen_exit = 0;
    for (uint32_t i = 0; i < n; i++) {
        const uint16_t at = uint16_t(entry + 13 * i);
        STEP00(at, 3, 3);
        gen_lda16(ctx, blocks[i].source);
        if (i + 1 == n) return block_jml(ctx, f, at + 3u, blocks[i].colours);
        if (block_jsl(ctx, f, at + 3u, blocks[i].colours, &gen_exit) != 0) return gen_exit;
    }
    return gen_exit;
}

// Commands 55-58: X doubled indexes a Y-word table and a source table.
int32_t table_pair(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, uint16_t sources, uint16_t y_words) {
    int32_t gen_exit = 0;
    STEP00(entry, 1, 2);
    gen_txa(ctx);
    STEP00(entry + 1u, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(entry + 2u, 1, 2);
    gen_tax(ctx);
    STEP00(entry + 3u, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, y_words)));
    STEP00(entry + 7u, 1, 2);
    gen_tay(ctx);
    STEP00(entry + 8u, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, sources)));
    STEP00(entry + 12u, 3, 3);
    gen_ldx16(ctx, 0x00C6);
    STEP00(entry + 15u, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_A694_M0X0);
}

}  // namespace

#define FIXED_LOADS(entry, ...)                                               \
    int32_t bank_00_##entry##_M0X0(snes_cpu_context* ctx) {                   \
        GEN_ENTER("bank_00_" #entry "_M0X0", 0x##entry);                      \
        static const colour_block blocks[] = {__VA_ARGS__};                   \
        return fixed_loads(ctx, f, 0x##entry, blocks, sizeof blocks / sizeof blocks[0]); \
    }

FIXED_LOADS(D03C, {0x1E04, 0x0020}, {0x1E44, 0x8060})
FIXED_LOADS(D056, {0x1564, 0x0040}, {0x13E4, 0x4040}, {0x1464, 0x8080})
FIXED_LOADS(D07D, {0x1F04, 0x0060})
FIXED_LOADS(D08A, {0x22E4, 0x0000})
FIXED_LOADS(D0AC, {0x4544, 0x0000})
FIXED_LOADS(D0B9, {0x4744, 0x0000})
FIXED_LOADS(D120, {0x4504, 0xF010})
FIXED_LOADS(D12D, {0x4524, 0xE010})
// Palettes 0-12: the first 128 colours, then the last 128.
FIXED_LOADS(D13A, {0x2B04, 0x0080}, {0x2C04, 0x8080})
FIXED_LOADS(D154, {0x2D04, 0x0080}, {0x2E04, 0x8080})
FIXED_LOADS(D16E, {0x2F04, 0x0080}, {0x3004, 0x8080})
FIXED_LOADS(D188, {0x3104, 0x0080}, {0x3204, 0x8080})
FIXED_LOADS(D1A2, {0x3304, 0x0080}, {0x3404, 0x8080})
FIXED_LOADS(D1BC, {0x3504, 0x0080}, {0x3604, 0x8080})
FIXED_LOADS(D1D6, {0x3704, 0x0080}, {0x3804, 0x8080})
FIXED_LOADS(D1F0, {0x3904, 0x0080}, {0x3A04, 0x8080})
FIXED_LOADS(D20A, {0x3B04, 0x0080}, {0x3C04, 0x8080})
FIXED_LOADS(D224, {0x3D04, 0x0080}, {0x3E04, 0x8080})
FIXED_LOADS(D23E, {0x3F04, 0x0080}, {0x4004, 0x8080})
FIXED_LOADS(D258, {0x4104, 0x0080}, {0x4204, 0x8080})
FIXED_LOADS(D272, {0x4304, 0x0080}, {0x4404, 0x8080})

#undef FIXED_LOADS

int32_t bank_00_CF28_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CF28_M0X0", 0xCF28);
    return table_pair(ctx, f, 0xCF28, 0xCF3B, 0xCF53);
}
int32_t bank_00_CF6B_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CF6B_M0X0", 0xCF6B);
    return table_pair(ctx, f, 0xCF6B, 0xCF7E, 0xCF9C);
}
int32_t bank_00_CFBA_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CFBA_M0X0", 0xCFBA);
    return table_pair(ctx, f, 0xCFBA, 0xCFCD, 0xCFDD);
}
int32_t bank_00_CFED_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CFED_M0X0", 0xCFED);
    return table_pair(ctx, f, 0xCFED, 0xD000, 0xD01E);
}

// Command 12: the whole palette from $C6:5A44, or $C6:6D44 when the word at
// $5AD3 is non-zero.
int32_t bank_00_D097_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D097_M0X0", 0xD097);
    STEP00(0x00D097, 3, 3);
    gen_lda16(ctx, 0x5A44);
    STEP00(0x00D09A, 3, 5);
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x5AD3)));
    STEP00(0x00D09D, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, chosen);
    STEP00(0x00D09F, 3, 3);
    gen_lda16(ctx, 0x6D44);
chosen:
    return block_jml(ctx, f, 0xD0A2, 0x0000);
}

// Command 61: colours $00-$7F from $C6:21E4 when Y is zero, else $C6:20E4.
int32_t bank_00_D28C_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D28C_M0X0", 0xD28C);
    STEP00(0x00D28C, 3, 3);
    gen_lda16(ctx, 0x21E4);
    STEP00(0x00D28F, 1, 2);
    gen_tyx(ctx);
    STEP00(0x00D290, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, chosen);
    STEP00(0x00D292, 3, 3);
    gen_lda16(ctx, 0x20E4);
chosen:
    return block_jml(ctx, f, 0xD295, 0x0080);
}

// Command 16: record $53CF of the table at $00:D0FC (source, bank word,
// colours); a negative bank word copies nothing. Record 5 also copies 16
// colours from $C6:04D4 to $B0-$BF.
int32_t bank_00_D0C6_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D0C6_M0X0", 0xD0C6);
    STEP00(0x00D0C6, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x53CF)));
    STEP00(0x00D0C9, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00D0CA, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0xB0), ctx->A);
    STEP00(0x00D0CC, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00D0CD, 1, 2);
    gen_clc(ctx);
    STEP00(0x00D0CE, 2, 4);
    gen_adc16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0xB0)));
    STEP00(0x00D0D0, 1, 2);
    gen_tax(ctx);
    STEP00(0x00D0D1, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00D0FE)));
    STEP00(0x00D0D5, 2, 2);
    GEN_BRANCH(ctx->flag_n != 0, done);
    STEP00(0x00D0D7, 1, 4);
    gen_pha16(ctx);
    STEP00(0x00D0D8, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00D100)));
    STEP00(0x00D0DC, 1, 2);
    gen_tay(ctx);
    STEP00(0x00D0DD, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00D0FC)));
    STEP00(0x00D0E1, 1, 5);
    gen_plx16(ctx);
    STEP00(0x00D0E2, 4, 8);
    GEN_JSL(0x00D0E2, 0x00A694, bank_00_A694_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00D0E6, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x53CF)));
    STEP00(0x00D0E9, 3, 3);
    gen_cmp16(ctx, ctx->A, 0x0005);
    STEP00(0x00D0EC, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, done);
    STEP00(0x00D0EE, 3, 3);
    gen_lda16(ctx, 0x04D4);
    return block_jml(ctx, f, 0xD0F1, 0xB010);
done:
    STEP00(0x00D0FB, 1, 6);
    GEN_RTL(0x00D0FB);
}
