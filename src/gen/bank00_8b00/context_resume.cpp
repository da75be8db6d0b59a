// $00:9404: resumes the saved context whose record address ends the list at
// $00:72E2 (length in bytes at $72E0), shortening the list. S and D switch
// to the record's, P is pulled from it, and the RTL lands on the record's
// resume address with its data bank in DB. A length with bit 15 set resumes
// nothing: the PLB and RTL then run on the entry stack.
//
// The two PLPs may change the live widths; the operations after them keep
// the 16-bit widths this body is compiled for, only the register writes
// follow the live flags.
#include "src/gen/bank00_8b00/bodies.h"
#include "src/gen/bank00_a400/step00.h"

int32_t bank_00_9404_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_9404_M0X0", 0x9404);
    STEP00(0x009404, 3, 5);  // PEA $0000
    gen_pea(ctx, 0x0000);
    STEP00(0x009407, 1, 4);  // PLB
    gen_plb(ctx);
    STEP00(0x009408, 1, 4);  // PLB: DB = $00
    gen_plb(ctx);
    STEP00(0x009409, 1, 4);  // PHX
    gen_phx16(ctx);
    STEP00(0x00940A, 3, 5);  // LDX $72E0: list length
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x72E0)));
    STEP00(0x00940D, 2, 2);  // BMI $9430
    GEN_BRANCH(ctx->flag_n != 0, leave);
    STEP00(0x00940F, 1, 2);  // DEX
    gen_dex(ctx);
    STEP00(0x009410, 1, 2);  // DEX
    gen_dex(ctx);
    STEP00(0x009411, 3, 5);  // STX $72E0
    gen_write16(ctx, gen_ea_abs(ctx, 0x72E0), ctx->X);
    STEP00(0x009414, 3, 6);  // LDY $72E2,X: the record
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_abs_x(ctx, 0x72E2)));
    STEP00(0x009417, 1, 5);  // PLX
    gen_plx16(ctx);
    STEP00(0x009418, 3, 6);  // LDA $0007,Y
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0x0007)));
    STEP00(0x00941B, 1, 2);  // TCS: the record's stack
    gen_tcs(ctx);
    STEP00(0x00941C, 3, 6);  // LDA $0005,Y
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0x0005)));
    STEP00(0x00941F, 1, 2);  // TCD
    gen_tcd(ctx);
    STEP00(0x009420, 3, 6);  // LDA $0003,Y
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0x0003)));
    STEP00(0x009423, 1, 4);  // PHA
    gen_pha16(ctx);
    STEP00(0x009424, 1, 4);  // PLP: record byte 3
    gen_plp(ctx);
    STEP00(0x009425, 1, 4);  // PLP: record byte 4
    gen_plp(ctx);
    STEP00(0x009426, 3, 6);  // LDA $0000,Y
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0x0000)));
    STEP00(0x009429, 2, 5);  // STA $01,S
    gen_write16(ctx, gen_ea_sr(ctx, 0x01), ctx->A);
    STEP00(0x00942B, 3, 6);  // LDA $0002,Y
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0x0002)));
    STEP00(0x00942E, 2, 5);  // STA $03,S
    gen_write16(ctx, gen_ea_sr(ctx, 0x03), ctx->A);
leave:
    STEP00(0x009430, 1, 4);  // PLB
    gen_plb(ctx);
    STEP00(0x009431, 1, 6);  // RTL
    GEN_RTL(0x009431);
}
