// $00:84C4: uploads the palette and the sprite table: channel 0 copies 512
// bytes from $00:6300 into CGRAM, channel 1 copies 544 bytes from $00:3020
// into OAM, both started by one MDMAEN write.
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/gen_frame.h"

#define STEP(site, length, cycles) GEN_STEP(site, uint32_t((site) - 0x8000), length, cycles)

int32_t bank_00_84C4_M1X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_84C4_M1X0", 0x84C4);
    STEP(0x0084C4, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP(0x0084C6, 2, 3);  // SEP #$10
    gen_sep(ctx, 0x10);
    STEP(0x0084C8, 2, 2);  // LDX #$00
    gen_ldx8(ctx, 0x00);
    STEP(0x0084CA, 3, 4);  // STX $2121: CGRAM address 0
    gen_write8(ctx, gen_ea_abs(ctx, 0x2121), uint8_t(ctx->X));
    STEP(0x0084CD, 3, 3);  // LDA #$2200
    gen_lda16(ctx, 0x2200);
    STEP(0x0084D0, 3, 5);  // STA $4300: to CGDATA
    gen_write16(ctx, gen_ea_abs(ctx, 0x4300), ctx->A);
    STEP(0x0084D3, 3, 3);  // LDA #$6300
    gen_lda16(ctx, 0x6300);
    STEP(0x0084D6, 3, 5);  // STA $4302
    gen_write16(ctx, gen_ea_abs(ctx, 0x4302), ctx->A);
    STEP(0x0084D9, 3, 4);  // STX $4304
    gen_write8(ctx, gen_ea_abs(ctx, 0x4304), uint8_t(ctx->X));
    STEP(0x0084DC, 3, 3);  // LDA #$0200
    gen_lda16(ctx, 0x0200);
    STEP(0x0084DF, 3, 5);  // STA $4305: 512 bytes
    gen_write16(ctx, gen_ea_abs(ctx, 0x4305), ctx->A);
    STEP(0x0084E2, 3, 5);  // STZ $2102: OAM address 0
    gen_write16(ctx, gen_ea_abs(ctx, 0x2102), 0x0000);
    STEP(0x0084E5, 3, 3);  // LDA #$0400
    gen_lda16(ctx, 0x0400);
    STEP(0x0084E8, 3, 5);  // STA $4310: to OAMDATA
    gen_write16(ctx, gen_ea_abs(ctx, 0x4310), ctx->A);
    STEP(0x0084EB, 3, 3);  // LDA #$3020
    gen_lda16(ctx, 0x3020);
    STEP(0x0084EE, 3, 5);  // STA $4312
    gen_write16(ctx, gen_ea_abs(ctx, 0x4312), ctx->A);
    STEP(0x0084F1, 3, 4);  // STX $4314
    gen_write8(ctx, gen_ea_abs(ctx, 0x4314), uint8_t(ctx->X));
    STEP(0x0084F4, 3, 3);  // LDA #$0220
    gen_lda16(ctx, 0x0220);
    STEP(0x0084F7, 3, 5);  // STA $4315: 544 bytes
    gen_write16(ctx, gen_ea_abs(ctx, 0x4315), ctx->A);
    STEP(0x0084FA, 2, 2);  // LDX #$03
    gen_ldx8(ctx, 0x03);
    STEP(0x0084FC, 3, 4);  // STX $420B: both transfers run inside this write
    gen_write8(ctx, gen_ea_abs(ctx, 0x420B), uint8_t(ctx->X));
    STEP(0x0084FF, 1, 6);  // RTS
    GEN_RTS(0x0084FF);
}
