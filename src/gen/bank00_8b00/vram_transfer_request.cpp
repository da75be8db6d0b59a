// $00:97E6: one VRAM transfer request, the 8-byte record at dp A. With bit
// 15 of $604B set it runs at once on DMA channel 1; otherwise it joins the
// DMA queue at the write offset, after a wait while the queued byte total
// has reached $1400 and another while the queue is full. Both waits end only
// when other guest code (the flush) changes the words they read, so inside
// a body they spin until a yield hands them to the interpreter.
#include "src/gen/bank00_8b00/bodies.h"
#include "src/gen/bank00_a400/step00.h"

int32_t bank_00_97E6_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_97E6_M0X0", 0x97E6);
    STEP00(0x0097E6, 1, 3);  // PHP
    gen_php(ctx);
    STEP00(0x0097E7, 1, 4);  // PHY
    gen_phy16(ctx);
    STEP00(0x0097E8, 1, 2);  // TAX: the record's offset
    gen_tax(ctx);
    STEP00(0x0097E9, 3, 5);  // LDY $604B
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x604B)));
    STEP00(0x0097EC, 2, 2);  // BMI $9833: transfer at once
    GEN_BRANCH(ctx->flag_n != 0, immediate);
    STEP00(0x0097EE, 2, 5);  // LDA $01,X: byte count
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_x(ctx, 0x01)));
    STEP00(0x0097F0, 1, 2);  // CLC
    gen_clc(ctx);
    STEP00(0x0097F1, 3, 5);  // ADC $601E
    gen_adc16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x601E)));
    STEP00(0x0097F4, 3, 3);  // ADC #$0060
    gen_adc16(ctx, 0x0060);
    STEP00(0x0097F7, 3, 5);  // STA $601E
    gen_write16(ctx, gen_ea_abs(ctx, 0x601E), ctx->A);
    STEP00(0x0097FA, 3, 3);  // CMP #$1400
    gen_cmp16(ctx, ctx->A, 0x1400);
    STEP00(0x0097FD, 2, 2);  // BCC $9809
    GEN_BRANCH(ctx->flag_c == 0, enqueue);
total_wait:
    STEP00(0x0097FF, 3, 5);  // LDA $601E: wait for the flush
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x601E)));
    STEP00(0x009802, 2, 2);  // BNE $97FF
    GEN_BRANCH(ctx->flag_z == 0, total_wait);
    STEP00(0x009804, 2, 5);  // LDA $01,X
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_x(ctx, 0x01)));
    STEP00(0x009806, 3, 5);  // STA $601E: the total starts again
    gen_write16(ctx, gen_ea_abs(ctx, 0x601E), ctx->A);
enqueue:
    STEP00(0x009809, 3, 5);  // LDY $601C: write offset
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x601C)));
    for (uint32_t i = 0; i < 4; i++) {
        STEP00(0x00980C + 5 * i, 2, 5);  // LDA $0n,X
        gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_x(ctx, uint8_t(2 * i))));
        STEP00(0x00980E + 5 * i, 3, 6);  // STA $610n,Y
        gen_write16(ctx, gen_ea_abs_y(ctx, uint16_t(0x6100 + 2 * i)), ctx->A);
    }
    STEP00(0x009820, 1, 2);  // TYA
    gen_tya(ctx);
    STEP00(0x009821, 1, 2);  // CLC
    gen_clc(ctx);
    STEP00(0x009822, 3, 3);  // ADC #$0008
    gen_adc16(ctx, 0x0008);
    STEP00(0x009825, 3, 3);  // AND #$01FF
    gen_and16(ctx, 0x01FF);
    STEP00(0x009828, 1, 2);  // TAY
    gen_tay(ctx);
full_wait:
    STEP00(0x009829, 3, 5);  // CPY $601A: wait while the queue is full
    gen_cmp16(ctx, ctx->Y, gen_read16(ctx, gen_ea_abs(ctx, 0x601A)));
    STEP00(0x00982C, 2, 2);  // BEQ $9829
    GEN_BRANCH(ctx->flag_z != 0, full_wait);
    STEP00(0x00982E, 3, 5);  // STY $601C
    gen_write16(ctx, gen_ea_abs(ctx, 0x601C), ctx->Y);
    STEP00(0x009831, 2, 3);  // BRA $9862
    goto leave;
immediate:
    STEP00(0x009833, 2, 5);  // LDA $00,X
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_x(ctx, 0x00)));
    STEP00(0x009835, 3, 3);  // AND #$00FF: the kind
    gen_and16(ctx, 0x00FF);
    STEP00(0x009838, 1, 2);  // TAY
    gen_tay(ctx);
    STEP00(0x009839, 3, 6);  // LDA $FF00,Y
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0xFF00)));
    STEP00(0x00983C, 3, 5);  // STA $4310: DMAP1, BBAD1
    gen_write16(ctx, gen_ea_abs(ctx, 0x4310), ctx->A);
    STEP00(0x00983F, 2, 5);  // LDA $01,X
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_x(ctx, 0x01)));
    STEP00(0x009841, 3, 5);  // STA $4315
    gen_write16(ctx, gen_ea_abs(ctx, 0x4315), ctx->A);
    STEP00(0x009844, 2, 5);  // LDA $03,X
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_x(ctx, 0x03)));
    STEP00(0x009846, 3, 5);  // STA $4312
    gen_write16(ctx, gen_ea_abs(ctx, 0x4312), ctx->A);
    STEP00(0x009849, 2, 5);  // LDA $06,X
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_x(ctx, 0x06)));
    STEP00(0x00984B, 3, 5);  // STA $2116
    gen_write16(ctx, gen_ea_abs(ctx, 0x2116), ctx->A);
    STEP00(0x00984E, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(0x009850, 3, 5);  // LDA $FF02,Y
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs_y(ctx, 0xFF02)));
    STEP00(0x009853, 3, 4);  // STA $2115
    gen_write8(ctx, gen_ea_abs(ctx, 0x2115), uint8_t(ctx->A));
    STEP00(0x009856, 2, 4);  // LDA $05,X
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp_x(ctx, 0x05)));
    STEP00(0x009858, 3, 4);  // STA $4314
    gen_write8(ctx, gen_ea_abs(ctx, 0x4314), uint8_t(ctx->A));
    STEP00(0x00985B, 2, 2);  // LDA #$02
    gen_lda8(ctx, 0x02);
    STEP00(0x00985D, 3, 4);  // STA $420B: channel 1 transfers
    gen_write8(ctx, gen_ea_abs(ctx, 0x420B), uint8_t(ctx->A));
    STEP00(0x009860, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
leave:
    STEP00(0x009862, 1, 5);  // PLY
    gen_ply16(ctx);
    STEP00(0x009863, 1, 4);  // PLP
    gen_plp(ctx);
    STEP00(0x009864, 1, 6);  // RTL
    GEN_RTL(0x009864);
}
