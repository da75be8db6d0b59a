// $00:CCFB: routine number in A, 62 colour routines through the table at
// $00:CD05. A number of 62 or more spins at $CCFE, and routine 0 at $CD81,
// until a yield.
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"
#include "src/gen/bank00_ce80/bodies.h"

namespace {

// A, X = $00C6 and Y, then the long jump to the colour block copy.
int32_t fixed_block(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, uint16_t source, uint16_t colours) {
    int32_t gen_exit = 0;
    STEP00(entry, 3, 3);
    gen_lda16(ctx, source);
    STEP00(entry + 3u, 3, 3);
    gen_ldx16(ctx, 0x00C6);
    STEP00(entry + 6u, 3, 3);
    // Y carries the first colour in its high byte and the word count in its low byte. $B709 is 9
    // words at colours $B7-$BF, $0000 is all 256 from colour 0, and $BE02 is colours $BE-$BF.
    gen_ldy16(ctx, colours);
    // This is a tail jump, so the copy's RTL returns straight to this routine's caller.
    STEP00(entry + 9u, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_A694_M0X0);
}

}  // namespace

// Routine 0 branches to itself forever, and only a yield leaves it.
int32_t bank_00_CD81_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CD81_M0X0", 0xCD81);
    for (;;) STEP00(0x00CD81, 2, 3);
}

// Routine 1 copies nine words from $C6:0740 to colours $B7-$BF.
int32_t bank_00_CD9A_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CD9A_M0X0", 0xCD9A);
    return fixed_block(ctx, f, 0xCD9A, 0x0740, 0xB709);
}

// Routine 4 copies all 256 colours from $C6:0764, starting at colour 0.
int32_t bank_00_CDC8_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CDC8_M0X0", 0xCDC8);
    return fixed_block(ctx, f, 0xCDC8, 0x0764, 0x0000);
}

// Routine 6 copies colours $00-$0F from $C6:1FC4.
int32_t bank_00_CDF2_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CDF2_M0X0", 0xCDF2);
    return fixed_block(ctx, f, 0xCDF2, 0x1FC4, 0x0010);
}

// Routine 7 copies colours $BE-$BF from $C6:073C.
int32_t bank_00_CDFF_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CDFF_M0X0", 0xCDFF);
    return fixed_block(ctx, f, 0xCDFF, 0x073C, 0xBE02);
}

// Routine 2: the $0752 block only when $367D is non-zero and $578B zero,
// else routine 1's.
int32_t bank_00_CD83_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CD83_M0X0", 0xCD83);
    STEP00(0x00CD83, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x367D)));
    STEP00(0x00CD86, 2, 2);
    if (ctx->flag_z != 0) {
        // The extra cycle is charged for the branch that is taken.
        gen_charge_more(ctx, 1);
        GEN_TAIL(bank_00_CD9A_M0X0);
    }
    STEP00(0x00CD88, 3, 5);
    // This is LDX, not LDA. Only its zero flag matters, because both paths load X with $00C6
    // before the copy.
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x578B)));
    STEP00(0x00CD8B, 2, 2);
    if (ctx->flag_z == 0) {
        gen_charge_more(ctx, 1);
        GEN_TAIL(bank_00_CD9A_M0X0);
    }
    // This uses the same destination as routine 1 but the source $C6:0752, and its steps are
    // placed at $CD8D.
    return fixed_block(ctx, f, 0xCD8D, 0x0752, 0xB709);
}

// Routine 3: all 256 colours from $C6:0060, or $C6:0260 when the header's
// destination byte at $C0:7FD9 is non-zero; then colour 0 = $7FFF.
int32_t bank_00_CDA7_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CDA7_M0X0", 0xCDA7);
    STEP00(0x00CDA7, 3, 3);
    gen_ldx16(ctx, 0x0060);
    STEP00(0x00CDAA, 4, 6);
    // This is a long read at $C0:7FD9. The AND below keeps only that byte and drops the byte after
    // it.
    gen_lda16(ctx, gen_read16(ctx, 0xC07FD9));
    STEP00(0x00CDAE, 3, 3);
    gen_and16(ctx, 0x00FF);
    STEP00(0x00CDB1, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, source_chosen);
    STEP00(0x00CDB3, 3, 3);
    gen_ldx16(ctx, 0x0260);
source_chosen:
    STEP00(0x00CDB6, 1, 2);
    gen_txa(ctx);
    STEP00(0x00CDB7, 3, 3);
    gen_ldx16(ctx, 0x00C6);
    STEP00(0x00CDBA, 3, 3);
    // Y = 0 copies all 256 words, filling $6300-$64FF.
    gen_ldy16(ctx, 0x0000);
    STEP00(0x00CDBD, 4, 8);
    // This is a JSL rather than a tail jump, because colour 0 is rewritten after the copy returns.
    GEN_JSL(0x00CDBD, 0x00A694, bank_00_A694_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00CDC1, 3, 3);
    gen_lda16(ctx, 0x7FFF);
    STEP00(0x00CDC4, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x6300), ctx->A);
    STEP00(0x00CDC7, 1, 6);
    GEN_RTL(0x00CDC7);
}

// Routine 5: all 256 colours from the offset in word DB:$53CF of $00:CDE8.
int32_t bank_00_CDD5_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CDD5_M0X0", 0xCDD5);
    STEP00(0x00CDD5, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x53CF)));
    STEP00(0x00CDD8, 1, 2);
    // The value is doubled because $CDE8 holds words, so $53CF = 3 reads the word at $00:CDEE.
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00CDD9, 1, 2);
    gen_tax(ctx);
    STEP00(0x00CDDA, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00CDE8)));
    STEP00(0x00CDDE, 3, 3);
    gen_ldx16(ctx, 0x00C6);
    STEP00(0x00CDE1, 3, 3);
    gen_ldy16(ctx, 0x0000);
    STEP00(0x00CDE4, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_A694_M0X0);
}

// Routine 30: colours $A0-$A6, then Y from dp $D2.
int32_t bank_00_CE0C_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CE0C_M0X0", 0xCE0C);
    STEP00(0x00CE0C, 3, 3);
    gen_lda16(ctx, 0x0490);
    STEP00(0x00CE0F, 3, 3);
    // Y = $A007 copies seven words, from $C6:0490-$049D, to colours $A0-$A6.
    gen_ldy16(ctx, 0xA007);
    STEP00(0x00CE12, 3, 3);
    gen_ldx16(ctx, 0x00C6);
    STEP00(0x00CE15, 4, 8);
    GEN_JSL(0x00CE15, 0x00A694, bank_00_A694_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00CE19, 2, 4);
    // Y is reloaded here because the copy loop leaves Y at $FFFE when it ends.
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0xD2)));
    STEP00(0x00CE1B, 1, 6);
    GEN_RTL(0x00CE1B);
}

namespace {

const uint16_t ccfb_words[62] = {
    0xCD81, 0xCD9A, 0xCD83, 0xCDA7, 0xCDC8, 0xCDD5, 0xCDF2, 0xCDFF, 0xD03C, 0xD056, 0xD07D, 0xD08A, 0xD097,
    0xD0AC, 0xD0AC, 0xD0B9, 0xD0C6, 0xD13A, 0xD154, 0xD16E, 0xD188, 0xD1A2, 0xD1BC, 0xD1D6, 0xD1F0, 0xD20A,
    0xD224, 0xD23E, 0xD258, 0xD272, 0xCE0C, 0xCE1C, 0xCE22, 0xCE28, 0xCE2E, 0xCE33, 0xCE38, 0xCE3D, 0xCE42,
    0xCE47, 0xCE4C, 0xCE51, 0xCE56, 0xCE5B, 0xCE60, 0xCE71, 0xCE76, 0xCE87, 0xCE8C, 0xCE91, 0xCE96, 0xCE9B,
    0xCEA0, 0xCEA5, 0xCEAA, 0xCF28, 0xCF6B, 0xCFBA, 0xCFED, 0xD120, 0xD12D, 0xD28C,
};

#define CASE(entry) {bank_00_##entry##_M0X0, nullptr, nullptr, nullptr}
const compiled_body_fn ccfb_cases[62][4] = {
    CASE(CD81), CASE(CD9A), CASE(CD83), CASE(CDA7), CASE(CDC8), CASE(CDD5), CASE(CDF2), CASE(CDFF),
    CASE(D03C), CASE(D056), CASE(D07D), CASE(D08A), CASE(D097), CASE(D0AC), CASE(D0AC), CASE(D0B9),
    CASE(D0C6), CASE(D13A), CASE(D154), CASE(D16E), CASE(D188), CASE(D1A2), CASE(D1BC), CASE(D1D6),
    CASE(D1F0), CASE(D20A), CASE(D224), CASE(D23E), CASE(D258), CASE(D272), CASE(CE0C), CASE(CE1C),
    CASE(CE22), CASE(CE28), CASE(CE2E), CASE(CE33), CASE(CE38), CASE(CE3D), CASE(CE42), CASE(CE47),
    CASE(CE4C), CASE(CE51), CASE(CE56), CASE(CE5B), CASE(CE60), CASE(CE71), CASE(CE76), CASE(CE87),
    CASE(CE8C), CASE(CE91), CASE(CE96), CASE(CE9B), CASE(CEA0), CASE(CEA5), CASE(CEAA), CASE(CF28),
    CASE(CF6B), CASE(CFBA), CASE(CFED), CASE(D120), CASE(D12D), CASE(D28C),
};
#undef CASE

}  // namespace

int32_t bank_00_CCFB_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_CCFB_M0X0", 0xCCFB);
    STEP00(0x00CCFB, 3, 3);
    // $3E is 62, the table length. The carry is set for any A of 62 or more, which sends it into
    // the spin below.
    gen_cmp16(ctx, ctx->A, 0x003E);
out_of_range:
    // A number past the table spins here until a yield.
    STEP00(0x00CCFE, 2, 2);
    GEN_BRANCH(ctx->flag_c != 0, out_of_range);
    STEP00(0x00CD00, 1, 2);
    // A × 2 is the byte offset of the word entry; routine 30 gives X = $3C, which reaches $CE0C.
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00CD01, 1, 2);
    gen_tax(ctx);
    STEP00(0x00CD02, 3, 6);
    // This is the JMP ($CD05,X) at $CD02, and ccfb_words and ccfb_cases list the 62 targets it can
    // reach.
    GEN_JMP_TABLE(0x00CD02, 0xCD05, ccfb_words, ccfb_cases, 62);
}
