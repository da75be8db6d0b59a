// $00:CE1C-$CE86: sixteen entries into one routine that records a source
// offset under a slot and copies six colour words from bank $C6 to colours
// $A1-$A6 ($B1-$B6 for slot 2), the second set of the record when $367D is
// non-zero and $578D zero. The shared tail $CEAF-$CF27 is one helper run in
// the entry's own frame.
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/colour_set_tail.h"
#include "src/gen/bank00_a400/step00.h"

namespace {

// Six words from $C6:X to DB:destination, then Y from dp $D2 and the RTL.
int32_t colour_set_store(snes_cpu_context* ctx, gen_frame& f, uint16_t at, uint16_t destination) {
    int32_t gen_exit = 0;
    for (uint16_t k = 0; k < 6; k++) {
        STEP00(at + 7u * k, 4, 6);
        gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0xC60000 + 2u * k)));
        STEP00(at + 7u * k + 4u, 3, 5);
        gen_write16(ctx, gen_ea_abs(ctx, uint16_t(destination + 2 * k)), ctx->A);
    }
    const uint16_t end = uint16_t(at + 42);
    STEP00(end, 2, 4);
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0xD2)));
    STEP00(end + 2u, 1, 6);
    GEN_RTL(uint32_t(end + 2u));
}

}  // namespace

// The tail from $CEAF (slot index looked up in the table at $16A2 by Y) or
// from $CEB3 (slot index in Y), A holding the source offset.
int32_t colour_set_tail(snes_cpu_context* ctx, gen_frame& f, bool look_up_slot) {
    int32_t gen_exit = 0;
    if (look_up_slot) {
        // TYX, not TAX: X takes the slot argument from Y to index the slot
        // table at $16A2. A still holds the record offset, which the TAX at
        // $CEB6 copies into X once the slot is known.
        STEP00(0x00CEAF, 1, 2);
        gen_tyx(ctx);
        STEP00(0x00CEB0, 3, 6);
        gen_ldy16(ctx, gen_read16(ctx, gen_ea_abs_x(ctx, 0x16A2)));
    }
    STEP00(0x00CEB3, 3, 6);
    gen_write16(ctx, gen_ea_abs_y(ctx, 0x5535), ctx->A);
    STEP00(0x00CEB6, 1, 2);
    gen_tax(ctx);
    STEP00(0x00CEB7, 2, 2);
    if (ctx->flag_z != 0) {
        gen_charge_more(ctx, 1);
        goto no_copy;
    }
    STEP00(0x00CEB9, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x367D)));
    STEP00(0x00CEBC, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, which_colours);
    STEP00(0x00CEBE, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x578D)));
    STEP00(0x00CEC1, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, which_colours);
    // The second set of the record, by the decimal flag like every ADC.
    STEP00(0x00CEC3, 1, 2);
    gen_txa(ctx);
    STEP00(0x00CEC4, 1, 2);
    gen_clc(ctx);
    STEP00(0x00CEC5, 3, 3);
    gen_adc16(ctx, 0x000C);
    STEP00(0x00CEC8, 1, 2);
    gen_tax(ctx);
which_colours:
    STEP00(0x00CEC9, 3, 3);
    gen_cmp16(ctx, ctx->Y, 0x0002);
    STEP00(0x00CECC, 2, 2);
    if (ctx->flag_z != 0) {
        gen_charge_more(ctx, 1);
        return colour_set_store(ctx, f, 0xCEFB, 0x6462);
    }
    return colour_set_store(ctx, f, 0xCECE, 0x6442);
no_copy:
    STEP00(0x00CEF8, 2, 4);
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0xD2)));
    STEP00(0x00CEFA, 1, 6);
    GEN_RTL(0x00CEFA);
}

namespace {

// Kind 1: A = offset, JMP $CEB3 (Y is the slot index).
int32_t kind_1(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, uint16_t offset) {
    int32_t gen_exit = 0;
    STEP00(entry, 3, 3);
    gen_lda16(ctx, offset);
    STEP00(entry + 3u, 3, 3);
    return colour_set_tail(ctx, f, false);
}

// Kind 2 (JMP $CEAF) and kind 3 (BRA $CEAF): A = offset, slot looked up.
int32_t kind_2_3(snes_cpu_context* ctx, gen_frame& f, uint16_t entry, uint16_t offset, uint32_t jump_length) {
    int32_t gen_exit = 0;
    STEP00(entry, 3, 3);
    gen_lda16(ctx, offset);
    STEP00(entry + 3u, jump_length, 3);
    return colour_set_tail(ctx, f, true);
}

// Kind 4: the slot index from the table at $16A2 picks one of two offsets.
int32_t kind_4(snes_cpu_context* ctx, gen_frame& f, uint16_t e, uint16_t slot_0, uint16_t other) {
    int32_t gen_exit = 0;
    STEP00(e, 3, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0x16A2)));
    STEP00(e + 3u, 1, 2);
    gen_tay(ctx);
    STEP00(e + 4u, 3, 3);
    gen_lda16(ctx, slot_0);
    STEP00(e + 7u, 3, 3);
    gen_cmp16(ctx, ctx->Y, 0x0000);
    STEP00(e + 10u, 2, 2);
    if (ctx->flag_z != 0) {
        gen_charge_more(ctx, 1);
        return colour_set_tail(ctx, f, false);
    }
    STEP00(e + 12u, 3, 3);
    gen_lda16(ctx, other);
    STEP00(e + 15u, 2, 3);
    return colour_set_tail(ctx, f, false);
}

}  // namespace

#define COLOUR_SET_ENTRY(entry, call)                                       \
    int32_t bank_00_##entry##_M0X0(snes_cpu_context* ctx) {                 \
        GEN_ENTER("bank_00_" #entry "_M0X0", 0x##entry);                    \
        return call;                                                        \
    }

COLOUR_SET_ENTRY(CE1C, kind_1(ctx, f, 0xCE1C, 0x0460))
COLOUR_SET_ENTRY(CE22, kind_1(ctx, f, 0xCE22, 0x0478))
COLOUR_SET_ENTRY(CE28, kind_2_3(ctx, f, 0xCE28, 0x0514, 3))
COLOUR_SET_ENTRY(CE2E, kind_2_3(ctx, f, 0xCE2E, 0x052C, 2))
COLOUR_SET_ENTRY(CE33, kind_2_3(ctx, f, 0xCE33, 0x0544, 2))
COLOUR_SET_ENTRY(CE38, kind_2_3(ctx, f, 0xCE38, 0x055C, 2))
COLOUR_SET_ENTRY(CE3D, kind_2_3(ctx, f, 0xCE3D, 0x0460, 2))
COLOUR_SET_ENTRY(CE42, kind_2_3(ctx, f, 0xCE42, 0x0574, 2))
COLOUR_SET_ENTRY(CE47, kind_2_3(ctx, f, 0xCE47, 0x058C, 2))
COLOUR_SET_ENTRY(CE4C, kind_2_3(ctx, f, 0xCE4C, 0x05A4, 2))
COLOUR_SET_ENTRY(CE51, kind_2_3(ctx, f, 0xCE51, 0x05BC, 2))
COLOUR_SET_ENTRY(CE56, kind_2_3(ctx, f, 0xCE56, 0x05D4, 2))
COLOUR_SET_ENTRY(CE5B, kind_2_3(ctx, f, 0xCE5B, 0x05EC, 2))
COLOUR_SET_ENTRY(CE60, kind_4(ctx, f, 0xCE60, 0x0604, 0x061C))
COLOUR_SET_ENTRY(CE71, kind_2_3(ctx, f, 0xCE71, 0x0634, 2))
COLOUR_SET_ENTRY(CE76, kind_4(ctx, f, 0xCE76, 0x064C, 0x0664))

#undef COLOUR_SET_ENTRY
