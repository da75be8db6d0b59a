// $00:A694: copies Y's low byte (0 meaning 256) of colour words from the
// long source A / X's low byte into the colour buffer from colour Y >> 8,
// highest word first, so a source just below the destination arrives whole.
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"

int32_t bank_00_A694_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_A694_M0X0", 0xA694);
    STEP00(0x00A694, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x56), ctx->A);
    STEP00(0x00A696, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x58), ctx->X);
    STEP00(0x00A698, 1, 2);
    gen_tya(ctx);
    STEP00(0x00A699, 3, 3);
    gen_and16(ctx, 0xFF00);
    STEP00(0x00A69C, 1, 3);
    gen_xba(ctx);
    STEP00(0x00A69D, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00A69E, 3, 3);
    gen_adc16(ctx, 0x6300);
    STEP00(0x00A6A1, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x5A), ctx->A);
    STEP00(0x00A6A3, 1, 2);
    gen_tya(ctx);
    STEP00(0x00A6A4, 3, 3);
    gen_and16(ctx, 0x00FF);
    STEP00(0x00A6A7, 1, 2);
    gen_dec_a(ctx);
    STEP00(0x00A6A8, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00A6A9, 3, 3);
    gen_and16(ctx, 0x01FE);
    STEP00(0x00A6AC, 1, 2);
    gen_tay(ctx);
each_word:
    STEP00(0x00A6AD, 2, 7);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long_y(ctx, 0x56)));
    STEP00(0x00A6AF, 2, 7);
    gen_write16(ctx, gen_ea_dp_ind_y(ctx, 0x5A), ctx->A);
    STEP00(0x00A6B1, 1, 2);
    gen_dey(ctx);
    STEP00(0x00A6B2, 1, 2);
    gen_dey(ctx);
    STEP00(0x00A6B3, 2, 2);
    GEN_BRANCH(ctx->flag_n == 0, each_word);
    STEP00(0x00A6B5, 1, 6);
    GEN_RTL(0x00A6B5);
}
