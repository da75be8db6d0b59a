// $00:937C: commits the HDMA channel set-ups staged in the direct page. Each
// of the two five-byte blocks goes to the address in its destination word
// (cleared first) when that word is not zero; the pending channel bits join
// the enable mask, which reaches HDMAEN unless bit 7 of dp $4C holds it back.
#include "src/gen/bank00_8b00/bodies.h"
#include "src/gen/bank00_a400/step00.h"

int32_t bank_00_937C_M1X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_937C_M1X0", 0x937C);
    STEP00(0x00937C, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(0x00937E, 2, 3);  // REP #$10
    gen_rep(ctx, 0x10);
    STEP00(0x009380, 2, 3);  // LDA $05: pending channels
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x05)));
    STEP00(0x009382, 2, 2);  // BEQ $93BC
    GEN_BRANCH(ctx->flag_z != 0, enable);
    STEP00(0x009384, 2, 4);  // LDX $10: first destination
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x10)));
    STEP00(0x009386, 2, 2);  // BEQ $939D
    GEN_BRANCH(ctx->flag_z != 0, second);
    STEP00(0x009388, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP00(0x00938A, 2, 4);  // STZ $10
    gen_write16(ctx, gen_ea_dp(ctx, 0x10), 0);
    STEP00(0x00938C, 2, 4);  // LDA $06
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x06)));
    STEP00(0x00938E, 3, 6);  // STA $0000,X
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0000), ctx->A);
    STEP00(0x009391, 2, 4);  // LDA $08
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x08)));
    STEP00(0x009393, 3, 6);  // STA $0002,X
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0002), ctx->A);
    STEP00(0x009396, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(0x009398, 2, 3);  // LDA $0A
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x0A)));
    STEP00(0x00939A, 3, 5);  // STA $0004,X
    gen_write8(ctx, gen_ea_abs_x(ctx, 0x0004), uint8_t(ctx->A));
second:
    STEP00(0x00939D, 2, 4);  // LDX $12: second destination
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x12)));
    STEP00(0x00939F, 2, 2);  // BEQ $93B6
    GEN_BRANCH(ctx->flag_z != 0, merge);
    STEP00(0x0093A1, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP00(0x0093A3, 2, 4);  // STZ $12
    gen_write16(ctx, gen_ea_dp(ctx, 0x12), 0);
    STEP00(0x0093A5, 2, 4);  // LDA $0B
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x0B)));
    STEP00(0x0093A7, 3, 6);  // STA $0000,X
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0000), ctx->A);
    STEP00(0x0093AA, 2, 4);  // LDA $0D
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x0D)));
    STEP00(0x0093AC, 3, 6);  // STA $0002,X
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0002), ctx->A);
    STEP00(0x0093AF, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(0x0093B1, 2, 3);  // LDA $0F
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x0F)));
    STEP00(0x0093B3, 3, 5);  // STA $0004,X
    gen_write8(ctx, gen_ea_abs_x(ctx, 0x0004), uint8_t(ctx->A));
merge:
    STEP00(0x0093B6, 2, 3);  // LDA $05
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x05)));
    STEP00(0x0093B8, 2, 5);  // TSB $03: pending bits join the enable mask
    gen_tsb8(ctx, gen_ea_dp(ctx, 0x03));
    STEP00(0x0093BA, 2, 3);  // STZ $05
    gen_write8(ctx, gen_ea_dp(ctx, 0x05), 0);
enable:
    STEP00(0x0093BC, 2, 3);  // LDA $4C
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x4C)));
    STEP00(0x0093BE, 2, 2);  // BMI $93C5: HDMAEN held back
    GEN_BRANCH(ctx->flag_n != 0, done);
    STEP00(0x0093C0, 2, 3);  // LDA $03
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x03)));
    STEP00(0x0093C2, 3, 4);  // STA $420C
    gen_write8(ctx, gen_ea_abs(ctx, 0x420C), uint8_t(ctx->A));
done:
    STEP00(0x0093C5, 1, 6);  // RTS
    GEN_RTS(0x0093C5);
}
