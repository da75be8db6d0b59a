// $00:A411: does work RAM still hold the 12-byte signature whose reference
// lies in ROM just before the routine? The byte DB:$6000 says so (1) or not.
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"

// Compares twelve work-RAM bytes with the ROM bytes at $00:A405-$A410: first $7E:0000-$0005
// against $A405-$A40A, then $7E:FFF0-$FFF5 against $A40B-$A410, each half from offset 5 down. The
// first mismatch returns with the flag still 0.
int32_t bank_00_A411_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_A411_M0X0", 0xA411);
    STEP00(0x00A411, 3, 5);
    // The word store also clears $6001, so a full match leaves the word reading 1 after the 8-bit
    // increment.
    gen_write16(ctx, gen_ea_abs(ctx, 0x6000), 0);
    STEP00(0x00A414, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00A416, 3, 3);
    gen_ldx16(ctx, 0x0005);
first_half:
    STEP00(0x00A419, 4, 5);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_long_x(ctx, 0x7E0000)));
    STEP00(0x00A41D, 4, 5);
    gen_cmp8(ctx, ctx->A, gen_read8(ctx, gen_ea_long_x(ctx, 0x00A405)));
    STEP00(0x00A421, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wide_again);
    STEP00(0x00A423, 1, 2);
    gen_dex(ctx);
    STEP00(0x00A424, 2, 2);
    // X is 16-bit, so DEX from 0 gives $FFFF with N set, which ends each half after six bytes.
    GEN_BRANCH(ctx->flag_n == 0, first_half);
    STEP00(0x00A426, 3, 3);
    gen_ldx16(ctx, 0x0005);
second_half:
    STEP00(0x00A429, 4, 5);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_long_x(ctx, 0x7EFFF0)));
    STEP00(0x00A42D, 4, 5);
    gen_cmp8(ctx, ctx->A, gen_read8(ctx, gen_ea_long_x(ctx, 0x00A40B)));
    STEP00(0x00A431, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wide_again);
    STEP00(0x00A433, 1, 2);
    gen_dex(ctx);
    STEP00(0x00A434, 2, 2);
    GEN_BRANCH(ctx->flag_n == 0, second_half);
    STEP00(0x00A436, 3, 6);
    gen_inc_mem8(ctx, gen_ea_abs(ctx, 0x6000));
wide_again:
    STEP00(0x00A439, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00A43B, 1, 6);
    GEN_RTL(0x00A43B);
}
