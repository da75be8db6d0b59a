// $00:C08A: case number in A, 26 handlers through the table at $00:C094.
// A case number of 26 or more spins at $C08D, and case 0 at $C0C8, until a
// yield. Most handlers are list stubs that hand a parameter list to the
// transfer-list walker at $00:976E by a long tail call.
#include "src/gen/bank00_8b00/bodies.h"
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"

namespace {

// A list stub at `entry`: A = the list after it, X = its bank $00, then the
// long jump to the walker.
int32_t list_stub(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, uint16_t list) {
    int32_t gen_exit = 0;
    STEP00(entry, 3, 3);
    gen_lda16(ctx, list);
    STEP00(entry + 3u, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(entry + 6u, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_976E_M0X0);
}

}  // namespace

#define LIST_STUB(entry, list)                                              \
    int32_t bank_00_##entry##_M0X0(snes_cpu_context* ctx) {                 \
        GEN_ENTER("bank_00_" #entry "_M0X0", 0x##entry);                    \
        return list_stub(ctx, f, 0x##entry, list);                          \
    }

LIST_STUB(C1BC, 0xC1C6)
LIST_STUB(C1CF, 0xC1D9)
LIST_STUB(C1E2, 0xC1EC)
LIST_STUB(C1F5, 0xC1FF)
LIST_STUB(C2BF, 0xC2D3)
LIST_STUB(C2C9, 0xC2DC)
LIST_STUB(C2F2, 0xC2FC)
LIST_STUB(C305, 0xC30F)
LIST_STUB(C318, 0xC322)
LIST_STUB(C32B, 0xC335)
LIST_STUB(C33E, 0xC348)
LIST_STUB(C351, 0xC35B)
LIST_STUB(C364, 0xC36E)
LIST_STUB(C377, 0xC381)
LIST_STUB(C38A, 0xC394)
LIST_STUB(C39D, 0xC3A7)
LIST_STUB(C3B0, 0xC3BA)
LIST_STUB(C3C3, 0xC3CD)
LIST_STUB(C3D6, 0xC3E0)

#undef LIST_STUB

// Case 25: the list at $C3F9 for Y = 0, else the one at $C402.
int32_t bank_00_C3E9_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_C3E9_M0X0", 0xC3E9);
    STEP00(0x00C3E9, 3, 3);
    gen_lda16(ctx, 0xC3F9);
    STEP00(0x00C3EC, 1, 2);
    gen_tyx(ctx);
    STEP00(0x00C3ED, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, bank_zero);
    STEP00(0x00C3EF, 3, 3);
    gen_lda16(ctx, 0xC402);
bank_zero:
    STEP00(0x00C3F2, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(0x00C3F5, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_976E_M0X0);
}

// Case 0: waits forever; only a yield leaves it.
int32_t bank_00_C0C8_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_C0C8_M0X0", 0xC0C8);
    for (;;) STEP00(0x00C0C8, 2, 3);
}

int32_t bank_00_C0CA_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_C0CA_M0X0", 0xC0CA);
    STEP00(0x00C0CA, 3, 3);
    gen_lda16(ctx, 0x38B4);
    STEP00(0x00C0CD, 3, 3);
    gen_ldx16(ctx, 0x00D5);
    STEP00(0x00C0D0, 3, 3);
    gen_ldy16(ctx, 0x0000);
    STEP00(0x00C0D3, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_AB79_M0X0);
}

int32_t bank_00_C0D7_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_C0D7_M0X0", 0xC0D7);
    STEP00(0x00C0D7, 3, 3);
    gen_lda16(ctx, 0x3C9B);
    STEP00(0x00C0DA, 3, 3);
    gen_ldx16(ctx, 0x00D8);
    STEP00(0x00C0DD, 4, 8);
    GEN_JSL(0x00C0DD, 0x00BED3, bank_00_BED3_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00C0E1, 3, 3);
    gen_lda16(ctx, 0xC0EB);
    STEP00(0x00C0E4, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(0x00C0E7, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_976E_M0X0);
}

// Case 3: entry Y of the table at $00:C135 is decompressed through $AA55
// (its second word with bit 14 set as X), then the wait at $A958.
int32_t bank_00_C0FC_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_C0FC_M0X0", 0xC0FC);
    STEP00(0x00C0FC, 1, 2);
    gen_tya(ctx);
    STEP00(0x00C0FD, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00C0FE, 1, 4);
    gen_pha16(ctx);
    STEP00(0x00C0FF, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00C100, 1, 2);
    gen_tax(ctx);
    STEP00(0x00C101, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00C135)));
    STEP00(0x00C105, 1, 4);
    gen_pha16(ctx);
    STEP00(0x00C106, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00C137)));
    STEP00(0x00C10A, 1, 3);
    gen_xba(ctx);
    STEP00(0x00C10B, 3, 3);
    gen_ora16(ctx, 0x0040);
    STEP00(0x00C10E, 1, 3);
    gen_xba(ctx);
    STEP00(0x00C10F, 1, 2);
    gen_tax(ctx);
    STEP00(0x00C110, 3, 3);
    gen_ldy16(ctx, 0x3B07);
    STEP00(0x00C113, 1, 5);
    gen_pla16(ctx);
    STEP00(0x00C114, 4, 8);
    GEN_JSL(0x00C114, 0x00AA55, bank_00_AA55_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00C118, 1, 5);
    gen_pla16(ctx);
    STEP00(0x00C119, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72A6), ctx->A);
    STEP00(0x00C11C, 3, 3);
    gen_lda16(ctx, 0xC127);
    STEP00(0x00C11F, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(0x00C122, 4, 8);
    GEN_JSL(0x00C122, 0x00A958, bank_00_A958_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00C126, 1, 6);
    GEN_RTL(0x00C126);
}

// Case 8: entry Y of the table at $00:C22F, or $00:C277 when DB:$5AD3 is
// non-zero, gives A and X for the slot set-up at $AB81.
int32_t bank_00_C208_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_C208_M0X0", 0xC208);
    STEP00(0x00C208, 1, 2);
    gen_tya(ctx);
    STEP00(0x00C209, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00C20A, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00C20B, 1, 2);
    gen_tax(ctx);
    STEP00(0x00C20C, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x5AD3)));
    STEP00(0x00C20F, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, first_table);
    STEP00(0x00C211, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00C277)));
    STEP00(0x00C215, 1, 2);
    gen_tay(ctx);
    STEP00(0x00C216, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00C279)));
    STEP00(0x00C21A, 1, 2);
    gen_tax(ctx);
    STEP00(0x00C21B, 2, 3);
    goto jump;
first_table:
    STEP00(0x00C21D, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00C22F)));
    STEP00(0x00C221, 1, 2);
    gen_tay(ctx);
    STEP00(0x00C222, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00C231)));
    STEP00(0x00C226, 1, 2);
    gen_tax(ctx);
jump:
    STEP00(0x00C227, 1, 2);
    gen_tya(ctx);
    STEP00(0x00C228, 3, 3);
    gen_ldy16(ctx, 0x0000);
    STEP00(0x00C22B, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_AB81_M0X0);
}

int32_t bank_00_C2E5_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_C2E5_M0X0", 0xC2E5);
    STEP00(0x00C2E5, 3, 3);
    gen_lda16(ctx, 0x4D50);
    STEP00(0x00C2E8, 3, 3);
    gen_ldx16(ctx, 0x00D1);
    STEP00(0x00C2EB, 3, 3);
    gen_ldy16(ctx, 0x0000);
    STEP00(0x00C2EE, 4, 4);
    GEN_TAIL_LONG(0x00, bank_00_AB89_M0X0);
}

namespace {

const uint16_t c08a_words[26] = {
    0xC0C8, 0xC0CA, 0xC0D7, 0xC0FC, 0xC1BC, 0xC1CF, 0xC1E2, 0xC1F5, 0xC208, 0xC2BF, 0xC2C9, 0xC2E5, 0xC2F2,
    0xC305, 0xC318, 0xC32B, 0xC33E, 0xC351, 0xC364, 0xC377, 0xC38A, 0xC39D, 0xC3B0, 0xC3C3, 0xC3D6, 0xC3E9,
};

#define CASE(entry) {bank_00_##entry##_M0X0, nullptr, nullptr, nullptr}
const compiled_body_fn c08a_cases[26][4] = {
    CASE(C0C8), CASE(C0CA), CASE(C0D7), CASE(C0FC), CASE(C1BC), CASE(C1CF), CASE(C1E2), CASE(C1F5), CASE(C208),
    CASE(C2BF), CASE(C2C9), CASE(C2E5), CASE(C2F2), CASE(C305), CASE(C318), CASE(C32B), CASE(C33E), CASE(C351),
    CASE(C364), CASE(C377), CASE(C38A), CASE(C39D), CASE(C3B0), CASE(C3C3), CASE(C3D6), CASE(C3E9),
};
#undef CASE

}  // namespace

int32_t bank_00_C08A_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_C08A_M0X0", 0xC08A);
    STEP00(0x00C08A, 3, 3);
    gen_cmp16(ctx, ctx->A, 0x001A);
out_of_range:
    // A case past the table spins here until a yield.
    STEP00(0x00C08D, 2, 2);
    GEN_BRANCH(ctx->flag_c != 0, out_of_range);
    STEP00(0x00C08F, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00C090, 1, 2);
    gen_tax(ctx);
    STEP00(0x00C091, 3, 6);
    GEN_JMP_TABLE(0x00C091, 0xC094, c08a_words, c08a_cases, 26);
}
