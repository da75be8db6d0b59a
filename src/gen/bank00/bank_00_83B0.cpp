// $00:83B0: switches the timer IRQ off (NMITIMEN shadow and register), puts
// the IRQ's code address at $6016 back to $00:8375 and masks IRQs.
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/gen_frame.h"

#define STEP(site, length, cycles) GEN_STEP(site, uint32_t((site) - 0x8000), length, cycles)

int32_t bank_00_83B0_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_83B0_M0X0", 0x83B0);
    STEP(0x0083B0, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP(0x0083B2, 3, 4);  // LDA $6002
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, 0x6002)));
    STEP(0x0083B5, 2, 2);  // AND #$CF: H- and V-timer enables off
    gen_and8(ctx, 0xCF);
    STEP(0x0083B7, 3, 4);  // STA $6002
    gen_write8(ctx, gen_ea_abs(ctx, 0x6002), uint8_t(ctx->A));
    STEP(0x0083BA, 4, 5);  // STA $004200
    gen_write8(ctx, 0x004200, uint8_t(ctx->A));
    STEP(0x0083BE, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP(0x0083C0, 3, 3);  // LDA #$8375
    gen_lda16(ctx, 0x8375);
    STEP(0x0083C3, 3, 5);  // STA $6016
    gen_write16(ctx, gen_ea_abs(ctx, 0x6016), ctx->A);
    STEP(0x0083C6, 3, 3);  // LDA #$0000
    gen_lda16(ctx, 0x0000);
    STEP(0x0083C9, 3, 5);  // STA $6018
    gen_write16(ctx, gen_ea_abs(ctx, 0x6018), ctx->A);
    STEP(0x0083CC, 1, 2);  // SEI
    gen_sei(ctx);
    STEP(0x0083CD, 1, 6);  // RTL
    GEN_RTL(0x0083CD);
}
