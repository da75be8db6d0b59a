// $00:A93D signals and $00:A958 waits, on the state word DB:$72A2 and the
// signal count DB:$72A4. The wait ends only when other code raises the
// count, so in a body it is left by the frame deadline's yield.
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"

int32_t bank_00_A93D_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_A93D_M0X0", 0xA93D);
    STEP00(0x00A93D, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72AC), ctx->A);
    STEP00(0x00A940, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72AE), ctx->X);
    STEP00(0x00A943, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x72A2)));
    STEP00(0x00A946, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, computed_jump);
    STEP00(0x00A948, 3, 3);
    gen_lda16(ctx, 0x4040);
    STEP00(0x00A94B, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72A2), ctx->A);
    STEP00(0x00A94E, 3, 8);
    gen_inc_mem16(ctx, gen_ea_abs(ctx, 0x72A4));
    STEP00(0x00A951, 4, 4);
    GEN_JML_NO_BODY(0x00A951, 0x7E0220);
computed_jump:
    // The interpreter runs the jump and charges it.
    STEP00(0x00A955, 3, 0);
    GEN_JMP_UNRESOLVED(0x00A955);
}

int32_t bank_00_A958_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_A958_M0X0", 0xA958);
    STEP00(0x00A958, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72AC), ctx->A);
    STEP00(0x00A95B, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72AE), ctx->X);
    STEP00(0x00A95E, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x72A2)));
    STEP00(0x00A961, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, computed_jump);
    STEP00(0x00A963, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72A2), 0);
    STEP00(0x00A966, 3, 3);
    gen_lda16(ctx, 0x0002);
    STEP00(0x00A969, 4, 6);
    gen_write16(ctx, 0x002209, ctx->A);
wait:
    STEP00(0x00A96D, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x72A4)));
    STEP00(0x00A970, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, wait);
    STEP00(0x00A972, 3, 3);
    gen_lda16(ctx, 0x0001);
    STEP00(0x00A975, 4, 6);
    gen_write16(ctx, 0x002209, ctx->A);
    STEP00(0x00A979, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72A4), 0);
    STEP00(0x00A97C, 3, 3);
    gen_lda16(ctx, 0x4040);
    STEP00(0x00A97F, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72A2), ctx->A);
    STEP00(0x00A982, 1, 6);
    GEN_RTL(0x00A982);
computed_jump:
    STEP00(0x00A983, 3, 0);
    GEN_JMP_UNRESOLVED(0x00A983);
}
