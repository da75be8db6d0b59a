// The sound module's request side: the request pair $D730/$D7BD, the request
// routine $D927 (three playback slots by priority, hold counts, the data set
// a request needs) and the set-slot routine $DAF8. Guest code they hand on
// goes to $00:A958, which stores its address and signals the other CPU.
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"
#include "src/gen/bank00_ce80/bodies.h"

namespace {

// Request tables, indexed by the request number (one byte each).
constexpr uint32_t set_kind_table = 0xD0C68B;
constexpr uint32_t hold_code_table = 0xD0C745;
constexpr uint32_t command_table = 0xD0C7FF;
constexpr uint32_t priority_table = 0xD0C8B9;
constexpr uint32_t mask_table = 0xD0C973;
// The data-set table is indexed the same way but lies in bank $CF. A zero entry means the request
// needs no data set.
constexpr uint32_t set_table = 0xCFFF35;

// This reads table + X. Every call below is made with 8-bit X holding the request number, which
// D927 has checked to be below $BA.
inline uint8_t table_byte(snes_cpu_context* ctx, uint32_t table) {
    return gen_read8(ctx, gen_ea_long_x(ctx, table));
}

}  // namespace

// Request 0, then the hand-over of $00:D7CC with dp $BA = 0. Y is kept.
int32_t bank_00_D730_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D730_M0X0", 0xD730);
    STEP00(0x00D730, 1, 4);
    gen_phy16(ctx);
    STEP00(0x00D731, 3, 3);
    gen_lda16(ctx, 0x0000);
    STEP00(0x00D734, 4, 8);
    // Request 0 frees playback slots 0 and 1 and hands over $00:DA40 inside D927.
    GEN_JSL(0x00D734, 0x00D927, bank_00_D927_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00D738, 3, 3);
    // A is loaded again so D7BD gets 0 whatever D927 left in it.
    gen_lda16(ctx, 0x0000);
    STEP00(0x00D73B, 4, 8);
    GEN_JSL(0x00D73B, 0x00D7BD, bank_00_D7BD_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00D73F, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00D740, 1, 6);
    GEN_RTL(0x00D740);
}

// A is stored as a word in dp $BA, then $00:D7CC is handed over through $00:A958 with X = 0. Y is
// pushed and pulled around the call, but A and X are not.
int32_t bank_00_D7BD_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D7BD_M0X0", 0xD7BD);
    STEP00(0x00D7BD, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0xBA), ctx->A);
    STEP00(0x00D7BF, 1, 4);
    gen_phy16(ctx);
    STEP00(0x00D7C0, 3, 3);
    gen_lda16(ctx, 0xD7CC);
    STEP00(0x00D7C3, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(0x00D7C6, 4, 8);
    GEN_JSL(0x00D7C6, 0x00A958, bank_00_A958_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00D7CA, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00D7CB, 1, 6);
    GEN_RTL(0x00D7CB);
}

int32_t bank_00_D927_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_D927_M0X0", 0xD927);
    STEP00(0x00D927, 1, 4);  // PHY
    gen_phy16(ctx);
    STEP00(0x00D928, 3, 3);  // AND #$00FF
    // Only the low byte is the request number. The cleared high byte lets the 16-bit read at
    // hand_over see the same value as the 8-bit stores.
    gen_and16(ctx, 0x00FF);
    STEP00(0x00D92B, 3, 5);  // STA $7340: the request number, before any test
    gen_write16(ctx, gen_ea_abs(ctx, 0x7340), ctx->A);
    STEP00(0x00D92E, 2, 3);
    gen_sep(ctx, 0x30);
    STEP00(0x00D930, 2, 2);
    // Numbers 0-$B9 pass, and carry is set for $BA and up.
    gen_cmp8(ctx, ctx->A, 0xBA);
too_large:
    // A number past the tables: the guest stays on this branch.
    STEP00(0x00D932, 2, 2);
    GEN_BRANCH(ctx->flag_c != 0, too_large);
    STEP00(0x00D934, 1, 2);
    gen_tax(ctx);
    STEP00(0x00D935, 2, 2);
    // TAX sets Z from the number, so only request 0 falls through to the freeing below.
    GEN_BRANCH(ctx->flag_z == 0, priority_test);
    // Request 0 frees playback slots 0 and 1.
    STEP00(0x00D937, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x7340), 0);
    STEP00(0x00D93A, 2, 2);
    gen_lda8(ctx, 0xFF);
    STEP00(0x00D93C, 3, 4);
    // $FF is a slot's free value, because the test at priority_test never refuses against it.
    gen_write8(ctx, gen_ea_abs(ctx, 0x7344), uint8_t(ctx->A));
    STEP00(0x00D93F, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x7345), uint8_t(ctx->A));
    STEP00(0x00D942, 3, 3);  // JMP $D9AC
    goto hand_over;
refused:
    // A refused request stores nothing beyond the number already in $7340 from the top of the
    // routine.
    STEP00(0x00D945, 2, 3);
    gen_rep(ctx, 0x30);
    STEP00(0x00D947, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00D948, 1, 6);
    GEN_RTL(0x00D948);
priority_test:
    STEP00(0x00D94B, 4, 5);
    // Y holds the request's priority and A its slot mask, one bit per slot with bit 0 for slot 0.
    gen_lda8(ctx, table_byte(ctx, priority_table));
    STEP00(0x00D94F, 1, 2);
    gen_tay(ctx);
    STEP00(0x00D950, 4, 5);
    gen_lda8(ctx, table_byte(ctx, mask_table));
    // Per slot k: BIT #bit; BEQ next; CPY $7344+k; BEQ next; BCS refused.
    for (uint16_t k = 0; k < 3; k++) {
        const uint16_t at = uint16_t(0xD954 + 11 * k);
        STEP00(at, 2, 2);
        // BIT with an immediate operand sets only Z, so the mask in A is untouched.
        gen_bit_imm8(ctx, uint8_t(1 << k));
        STEP00(at + 2u, 2, 2);
        if (ctx->flag_z != 0) {
            gen_charge_more(ctx, 1);
            continue;
        }
        STEP00(at + 4u, 3, 4);
        gen_cmp8(ctx, ctx->Y, gen_read8(ctx, gen_ea_abs(ctx, uint16_t(0x7344 + k))));
        STEP00(at + 7u, 2, 2);
        if (ctx->flag_z != 0) {
            gen_charge_more(ctx, 1);
            continue;
        }
        STEP00(at + 9u, 2, 2);
        // A request is refused when its priority is above the slot's value, and equal passes.
        // Example: priority $10, mask %011, slots $FF and $08; slot 0 passes and slot 1 refuses.
        GEN_BRANCH(ctx->flag_c != 0, refused);
    }
    // Taken: the number, the mask and the hold count.
    STEP00(0x00D975, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x7340), uint8_t(ctx->X));
    STEP00(0x00D978, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0xB6), uint8_t(ctx->A));
    STEP00(0x00D97A, 4, 5);
    // The hold code becomes a count. Code $05 gives $06; with bit 7 set it is the low seven bits
    // times 4 plus 1, so $83 gives $0D.
    gen_lda8(ctx, table_byte(ctx, hold_code_table));
    STEP00(0x00D97E, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00D980, 3, 3);
    gen_and16(ctx, 0x00FF);
    STEP00(0x00D983, 3, 3);
    gen_bit_imm16(ctx, 0x0080);
    STEP00(0x00D986, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, plus_one);
    STEP00(0x00D988, 3, 3);
    gen_and16(ctx, 0x007F);
    STEP00(0x00D98B, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00D98C, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
plus_one:
    STEP00(0x00D98D, 1, 2);
    gen_inc_a(ctx);
    // Per slot k: LSR $B6; BCC next; STY $7344+k; STA $7347+2k.
    for (uint16_t k = 0; k < 3; k++) {
        const uint16_t at = uint16_t(0xD98E + 10 * k);
        STEP00(at, 2, 7);
        // This is a 16-bit shift of dp $B6-$B7 while A is 16-bit. Its three carries are bits 0-2
        // of the mask stored in $B6 above.
        gen_shift_mem16(ctx, gen_ea_dp(ctx, 0xB6), gen_lsr16);
        STEP00(at + 2u, 2, 2);
        if (ctx->flag_c == 0) {
            gen_charge_more(ctx, 1);
            continue;
        }
        STEP00(at + 4u, 3, 4);
        // Each slot in the mask gets the priority in its byte at $7344-$7346 and the hold count in
        // its word at $7347, $7349 or $734B.
        gen_write8(ctx, gen_ea_abs(ctx, uint16_t(0x7344 + k)), uint8_t(ctx->Y));
        STEP00(at + 7u, 3, 5);
        gen_write16(ctx, gen_ea_abs(ctx, uint16_t(0x7347 + 2 * k)), ctx->A);
    }
hand_over:
    STEP00(0x00D9AC, 2, 3);
    gen_rep(ctx, 0x30);
    STEP00(0x00D9AE, 3, 5);
    // This reads $7340 as a word, whose high byte is zero from the store at the top.
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x7340)));
    STEP00(0x00D9B1, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, not_request_0);
    STEP00(0x00D9B3, 3, 3);
    // Request 0 hands over $00:DA40 and returns without the data-set or command steps.
    gen_lda16(ctx, 0xDA40);
    STEP00(0x00D9B6, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(0x00D9B9, 4, 8);
    GEN_JSL(0x00D9B9, 0x00A958, bank_00_A958_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00D9BD, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00D9BE, 1, 6);
    GEN_RTL(0x00D9BE);
not_request_0:
    STEP00(0x00D9BF, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x7356)));
    STEP00(0x00D9C2, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, data_set);
    STEP00(0x00D9C4, 3, 3);
    // With $7356 nonzero, $00:DA67 is handed over first, and the data-set step follows either way.
    gen_lda16(ctx, 0xDA67);
    STEP00(0x00D9C7, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(0x00D9CA, 4, 8);
    GEN_JSL(0x00D9CA, 0x00A958, bank_00_A958_M0X0, nullptr, nullptr, nullptr);
data_set:
    STEP00(0x00D9CE, 2, 3);
    gen_sep(ctx, 0x30);
    STEP00(0x00D9D0, 3, 4);
    // X is loaded again from $7340 in 8-bit mode, because the table reads below index by it.
    gen_ldx8(ctx, gen_read8(ctx, gen_ea_abs(ctx, 0x7340)));
    STEP00(0x00D9D3, 4, 5);
    gen_lda8(ctx, table_byte(ctx, set_table));
    STEP00(0x00D9D7, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, command_offset);
    STEP00(0x00D9D9, 4, 5);
    // The kind picks which set byte DAF8 checks; Y carries the kind there and A the set number.
    gen_lda8(ctx, table_byte(ctx, set_kind_table));
bad_kind:
    // A kind with bit 7 set: the guest stays on this branch.
    STEP00(0x00D9DD, 2, 2);
    GEN_BRANCH(ctx->flag_n != 0, bad_kind);
    STEP00(0x00D9DF, 1, 2);
    gen_tay(ctx);
    STEP00(0x00D9E0, 4, 5);
    gen_lda8(ctx, table_byte(ctx, set_table));
    STEP00(0x00D9E4, 3, 6);
    GEN_JSR(0x00D9E4, 0xDAF8, nullptr, nullptr, nullptr, bank_00_DAF8_M1X1);
command_offset:
    // The set-slot call leaves X changed: the number is read again.
    STEP00(0x00D9E7, 3, 4);
    gen_ldx8(ctx, gen_read8(ctx, gen_ea_abs(ctx, 0x7340)));
    STEP00(0x00D9EA, 2, 2);
    gen_ldy8(ctx, 0x00);
    STEP00(0x00D9EC, 4, 5);
    gen_lda8(ctx, table_byte(ctx, set_kind_table));
    STEP00(0x00D9F0, 2, 2);
    // The offset is 0 for a kind of 2 or more, or when $7352 holds this set, and $0A otherwise.
    // Example: kind 1 with its set recorded in $7353 gives $0A.
    gen_cmp8(ctx, ctx->A, 0x02);
    STEP00(0x00D9F2, 2, 2);
    GEN_BRANCH(ctx->flag_c != 0, store_offset);
    STEP00(0x00D9F4, 4, 5);
    gen_lda8(ctx, table_byte(ctx, set_table));
    STEP00(0x00D9F8, 3, 4);
    gen_cmp8(ctx, ctx->A, gen_read8(ctx, gen_ea_abs(ctx, 0x7352)));
    STEP00(0x00D9FB, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, store_offset);
    STEP00(0x00D9FD, 2, 2);
    gen_ldy8(ctx, 0x0A);
store_offset:
    STEP00(0x00D9FF, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x14), uint8_t(ctx->Y));
    STEP00(0x00DA01, 4, 5);
    gen_lda8(ctx, table_byte(ctx, command_table));
    STEP00(0x00DA05, 2, 2);
    // Commands $75 and up end the routine without a hand-over.
    gen_cmp8(ctx, ctx->A, 0x75);
    STEP00(0x00DA07, 2, 2);
    GEN_BRANCH(ctx->flag_c != 0, done);
    STEP00(0x00DA09, 2, 3);
    // Carry is clear here, since the compare found A below $75, so $BA gets the command plus the
    // offset: command $20 with offset $0A gives $2A.
    gen_adc8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x14)));
    STEP00(0x00DA0B, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0xBA), uint8_t(ctx->A));
    STEP00(0x00DA0D, 2, 3);
    gen_rep(ctx, 0x30);
    STEP00(0x00DA0F, 3, 3);
    // $00:DA1D is handed over with X = 0 only after $BA is set.
    gen_lda16(ctx, 0xDA1D);
    STEP00(0x00DA12, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(0x00DA15, 4, 8);
    GEN_JSL(0x00DA15, 0x00A958, bank_00_A958_M0X0, nullptr, nullptr, nullptr);
done:
    STEP00(0x00DA19, 2, 3);
    gen_rep(ctx, 0x30);
    STEP00(0x00DA1B, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00DA1C, 1, 6);
    GEN_RTL(0x00DA1C);
}

// Set number in A, kind in Y (8-bit registers): records the set in the slot
// the kind selects unless it is held there already.
int32_t bank_00_DAF8_M1X1(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_DAF8_M1X1", 0xDAF8);
    STEP00(0x00DAF8, 2, 2);
    // Kinds 0 and 1 are first checked against $7353, and a match there returns without recording
    // anything.
    gen_cmp8(ctx, ctx->Y, 0x02);
    STEP00(0x00DAFA, 2, 2);
    GEN_BRANCH(ctx->flag_c != 0, kind_2_or_more);
    STEP00(0x00DAFC, 3, 4);
    gen_cmp8(ctx, ctx->A, gen_read8(ctx, gen_ea_abs(ctx, 0x7353)));
    STEP00(0x00DAFF, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, compare_slot);
held:
    STEP00(0x00DB01, 1, 6);
    GEN_RTS(0x00DB01);
kind_2_or_more:
    STEP00(0x00DB02, 2, 2);
    gen_cmp8(ctx, ctx->Y, 0x02);
    STEP00(0x00DB04, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, compare_slot);
    STEP00(0x00DB06, 2, 2);
    // Kinds above 2 use $7352, kind 2 uses $7354, and kinds 0 and 1 use $7352 + kind.
    gen_ldy8(ctx, 0x00);
compare_slot:
    STEP00(0x00DB08, 3, 4);
    gen_cmp8(ctx, ctx->A, gen_read8(ctx, gen_ea_abs_y_cross(ctx, 0x7352)));
    STEP00(0x00DB0B, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, held);
    STEP00(0x00DB0D, 2, 3);
    // The word at $0A gets the slot index 0-2 with a zero high byte. Example: kind 3, set $12,
    // $7352 holding $05 gives Y = 0, $0A = $0000 and $7352 = $12.
    gen_write8(ctx, gen_ea_dp(ctx, 0x0A), uint8_t(ctx->Y));
    STEP00(0x00DB0F, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x0B), 0);
    STEP00(0x00DB11, 3, 5);
    gen_write8(ctx, gen_ea_abs_y(ctx, 0x7352), uint8_t(ctx->A));
    STEP00(0x00DB14, 2, 3);
    gen_rep(ctx, 0x30);
    STEP00(0x00DB16, 3, 3);
    gen_lda16(ctx, 0xDB23);
    STEP00(0x00DB19, 3, 3);
    gen_ldx16(ctx, 0x0000);
    STEP00(0x00DB1C, 4, 8);
    GEN_JSL(0x00DB1C, 0x00A958, bank_00_A958_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00DB20, 2, 3);
    // The registers go back to 8-bit, the mode D927 called in; the held path returns without
    // changing it.
    gen_sep(ctx, 0x30);
    STEP00(0x00DB22, 1, 6);
    GEN_RTS(0x00DB22);
}
