// The slot pool: 64 slots whose fields are word arrays indexed by the slot
// offset (twice the slot number), in the caller's data bank.
#include "src/gen/bank00_e93c/slot_pool.h"

#include "src/gen/bank00_a400/step00.h"

// $00:E93C: every slot free, the list gate closed, counters zero.
int32_t bank_00_E93C_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_E93C_M0X0", 0xE93C);
    STEP00(0x00E93C, 3, 3);
    // X starts at $FFFF so the next three stores write $FFFF; the single INX then wraps X to 0 in
    // 16-bit index mode, which both zeroes the four counter words and starts the slot loop at
    // offset 0.
    gen_ldx16(ctx, 0xFFFF);
    STEP00(0x00E93F, 3, 5);
    // $3524 gets $FFFF here, so until other code stores a value with bit 15 clear,
    // bank_00_E98A_M0X0 fills a slot and returns without handing it to any list.
    gen_write16(ctx, gen_ea_abs(ctx, 0x3524), ctx->X);
    STEP00(0x00E942, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x36D0), ctx->X);
    STEP00(0x00E945, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x36D2), ctx->X);
    STEP00(0x00E948, 1, 2);
    gen_inx(ctx);
    STEP00(0x00E949, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x3528), ctx->X);
    STEP00(0x00E94C, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x352A), ctx->X);
    STEP00(0x00E94F, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x3526), ctx->X);
    STEP00(0x00E952, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x3522), ctx->X);
// Each pass writes one slot's entry in every field array; X steps by 2, so offsets 0, 2, … $7E
// cover the 64 slots.
each_slot:
    STEP00(0x00E955, 3, 3);
    // $FFFF in $0022,x is what marks a slot free: the allocator's search takes the first slot
    // whose word there reads negative.
    gen_lda16(ctx, 0xFFFF);
    STEP00(0x00E958, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0022), ctx->A);
    STEP00(0x00E95B, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x00A2), ctx->A);
    STEP00(0x00E95E, 3, 6);
    // $01A2,x is where an appender records the slot's position in its list; $FFFF stays there
    // until the slot is appended.
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x01A2), ctx->A);
    STEP00(0x00E961, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x34A2), ctx->A);
    STEP00(0x00E964, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0122), 0);
    STEP00(0x00E967, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x03A2), 0);
    STEP00(0x00E96A, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x04A2), 0);
    STEP00(0x00E96D, 3, 3);
    gen_lda16(ctx, 0xEFC6);
    STEP00(0x00E970, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x7358), ctx->A);
    STEP00(0x00E973, 3, 3);
    gen_lda16(ctx, 0xF2CD);
    STEP00(0x00E976, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x73D8), ctx->A);
    STEP00(0x00E979, 3, 3);
    gen_lda16(ctx, 0x0000);
    STEP00(0x00E97C, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x2222), ctx->A);
    STEP00(0x00E97F, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x22A2), ctx->A);
    STEP00(0x00E982, 1, 2);
    gen_inx(ctx);
    STEP00(0x00E983, 1, 2);
    gen_inx(ctx);
    STEP00(0x00E984, 3, 3);
    // Z is set only when X reaches $0080, one word past the last offset $7E, so the loop runs
    // exactly 64 times.
    gen_cmp16(ctx, ctx->X, 0x0080);
    STEP00(0x00E987, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, each_slot);
    STEP00(0x00E989, 1, 6);
    GEN_RTL(0x00E989);
}

namespace {

// The five appenders of the hub's jump table.
const uint16_t slot_list_words[5] = {0xEA06, 0xEA19, 0xEA2C, 0xEA3F, 0xEA52};
// Row k holds the compiled body for slot_list_words[k]; only the first column of each row is
// filled.
const compiled_body_fn slot_list_cases[5][4] = {
    {bank_00_EA06_M0X0, nullptr, nullptr, nullptr}, {bank_00_EA19_M0X0, nullptr, nullptr, nullptr},
    {bank_00_EA2C_M0X0, nullptr, nullptr, nullptr}, {bank_00_EA3F_M0X0, nullptr, nullptr, nullptr},
    {bank_00_EA52_M0X0, nullptr, nullptr, nullptr},
};

}  // namespace

// $00:E98A: takes the first free slot from the last one taken upwards, for
// the type in A, fills it from the type's record at $00:FC02 + 10 x type and
// hands it to a list unless the gate word $3524 is negative. A full pool
// keeps searching until a yield lets other code free a slot.
int32_t bank_00_E98A_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_E98A_M0X0", 0xE98A);
    STEP00(0x00E98A, 3, 8);
    // $3526 counts calls since the reset zeroed it; the 16-bit increment wraps from $FFFF to 0.
    gen_inc_mem16(ctx, gen_ea_abs(ctx, 0x3526));
    STEP00(0x00E98D, 1, 4);
    // The type in A is parked on the stack while A is used by the search; it is pulled back only
    // once a slot is found.
    gen_pha16(ctx);
    STEP00(0x00E98E, 3, 5);
    // The scan starts at $352A, the offset of the last slot taken, rather than at 0; right after a
    // reset that offset is 0.
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x352A)));
search:
    STEP00(0x00E991, 3, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0x0022)));
    STEP00(0x00E994, 2, 2);
    // A taken slot holds its type in $0022, so a type must have bit 15 clear for its slot to read
    // as taken; only a negative word, such as the reset value $FFFF, counts as free.
    GEN_BRANCH(ctx->flag_n != 0, found);
    STEP00(0x00E996, 1, 2);
    gen_iny(ctx);
    STEP00(0x00E997, 1, 2);
    gen_iny(ctx);
    STEP00(0x00E998, 3, 3);
    gen_cmp16(ctx, ctx->Y, 0x0080);
    STEP00(0x00E99B, 2, 2);
    // BCC keeps scanning while Y is below $80; past the last slot Y restarts at 0, so the scan is
    // circular and can pass the starting slot again.
    GEN_BRANCH(ctx->flag_c == 0, search);
    STEP00(0x00E99D, 3, 3);
    gen_ldy16(ctx, 0x0000);
    STEP00(0x00E9A0, 2, 3);
    goto search;
found:
    STEP00(0x00E9A2, 1, 2);
    gen_tya(ctx);
    STEP00(0x00E9A3, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x352A), ctx->A);
    STEP00(0x00E9A6, 1, 2);
    // LSR halves the offset into the slot number, e.g. offset $1A gives slot 13 in $3528.
    gen_shift_a16(ctx, gen_lsr16);
    STEP00(0x00E9A7, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x3528), ctx->A);
    STEP00(0x00E9AA, 1, 5);
    gen_pla16(ctx);
    STEP00(0x00E9AB, 3, 6);
    gen_write16(ctx, gen_ea_abs_y(ctx, 0x0022), ctx->A);
    STEP00(0x00E9AE, 1, 2);
    // Type × 10 by shifts: ASL gives 2 × type, saved at dp $B0, two more ASLs give 8 × type, and
    // ADC adds the saved 2 × type. For type 3: 6, then 24, then 24 + 6 = 30, so the record is read
    // from $00:FC20. The ADC's carry-in is the bit the last ASL shifted out, which is 0 for types
    // below $2000.
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00E9AF, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0xB0), ctx->A);
    STEP00(0x00E9B1, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00E9B2, 1, 2);
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00E9B3, 2, 4);
    gen_adc16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0xB0)));
    STEP00(0x00E9B5, 1, 2);
    gen_tax(ctx);
    STEP00(0x00E9B6, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00FC02)));
    STEP00(0x00E9BA, 3, 6);
    gen_write16(ctx, gen_ea_abs_y(ctx, 0x0222), ctx->A);
    STEP00(0x00E9BD, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00FC04)));
    STEP00(0x00E9C1, 3, 6);
    gen_write16(ctx, gen_ea_abs_y(ctx, 0x02A2), ctx->A);
    STEP00(0x00E9C4, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00FC06)));
    STEP00(0x00E9C8, 3, 6);
    // Record word 2 lands in $00A2,y, which to_list reads back as the jump-table index, so it
    // selects the slot's list.
    gen_write16(ctx, gen_ea_abs_y(ctx, 0x00A2), ctx->A);
    STEP00(0x00E9CB, 4, 6);
    // The load sets Z directly. Record word 4 ($FC0A) is used only when both the long word at
    // $00:B87E and $5E1A are non-zero; if either is zero, word 3 ($FC08) goes to $0122,y.
    gen_lda16(ctx, gen_read16(ctx, 0x00B87E));
    STEP00(0x00E9CF, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, record_word_3);
    STEP00(0x00E9D1, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x5E1A)));
    STEP00(0x00E9D4, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, record_word_3);
    STEP00(0x00E9D6, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00FC0A)));
    STEP00(0x00E9DA, 2, 3);
    goto store_word;
record_word_3:
    STEP00(0x00E9DC, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00FC08)));
store_word:
    STEP00(0x00E9E0, 3, 6);
    gen_write16(ctx, gen_ea_abs_y(ctx, 0x0122), ctx->A);
    STEP00(0x00E9E3, 3, 3);
    gen_lda16(ctx, 0x0000);
    STEP00(0x00E9E6, 3, 6);
    // $0322 and $05A2 start at zero for each newly taken slot.
    gen_write16(ctx, gen_ea_abs_y(ctx, 0x0322), ctx->A);
    STEP00(0x00E9E9, 3, 6);
    gen_write16(ctx, gen_ea_abs_y(ctx, 0x05A2), ctx->A);
    STEP00(0x00E9EC, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x3524)));
    STEP00(0x00E9EF, 2, 2);
    // With bit 15 of the gate clear the slot goes to a list; with it set the slot is returned
    // unlisted.
    GEN_BRANCH(ctx->flag_n == 0, to_list);
    STEP00(0x00E9F1, 1, 2);
    // This exit and slot_append's end the same way: slot offset in X and A, Y reloaded from dp
    // $D2. Callers therefore see the same registers whether or not the slot was listed.
    gen_tyx(ctx);
    STEP00(0x00E9F2, 1, 2);
    gen_tya(ctx);
    STEP00(0x00E9F3, 2, 4);
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0xD2)));
    STEP00(0x00E9F5, 1, 6);
    GEN_RTL(0x00E9F5);
to_list:
    STEP00(0x00E9F6, 3, 6);
    // X becomes record word 2, a byte offset into the five-word table at $E9FC; offsets 0, 2, 4, 6
    // and 8 reach $EA06 through $EA52 in order.
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0x00A2)));
    STEP00(0x00E9F9, 3, 6);
    GEN_JMP_TABLE(0x00E9F9, 0xE9FC, slot_list_words, slot_list_cases, 5);
}

namespace {

// The appender at `at`: the slot offset in Y goes to the end of the list
// whose write offset is the direct-page word `offset_dp`, and the slot
// remembers its place; then the hub's common exit.
int32_t slot_append(snes_cpu_context* ctx, gen_frame& f, uint16_t at, uint8_t offset_dp, uint16_t array) {
    int32_t gen_exit = 0;
    // The STEP offsets follow the instruction lengths, and the whole appender spans 19 bytes
    // ($13), the gap between consecutive appender addresses: $EA06 + $13 = $EA19.
    STEP00(at, 2, 4);
    // X is the list's current write offset. The slot offset in Y is stored at array + X, and X
    // itself goes into the slot's $01A2 entry, so the slot records where in the list it sits.
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_dp(ctx, offset_dp)));
    STEP00(at + 2u, 1, 2);
    gen_tya(ctx);
    STEP00(at + 3u, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, array), ctx->A);
    STEP00(at + 6u, 1, 2);
    gen_txa(ctx);
    STEP00(at + 7u, 3, 6);
    gen_write16(ctx, gen_ea_abs_y(ctx, 0x01A2), ctx->A);
    STEP00(at + 10u, 1, 2);
    // The write offset advances by one word; each list array starts $80 bytes after the previous
    // one, room for 64 offsets.
    gen_inx(ctx);
    STEP00(at + 11u, 1, 2);
    gen_inx(ctx);
    STEP00(at + 12u, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, offset_dp), ctx->X);
    STEP00(at + 14u, 1, 2);
    gen_tyx(ctx);
    STEP00(at + 15u, 1, 2);
    gen_tya(ctx);
    STEP00(at + 16u, 2, 4);
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0xD2)));
    STEP00(at + 18u, 1, 6);
    GEN_RTL(at + 18u);
}

}  // namespace

int32_t bank_00_EA06_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_EA06_M0X0", 0xEA06);
    // The five appenders differ only in their dp write-offset word ($EC, $EE, $F0, $F2, $F4) and
    // their array ($3222 onward, $80 apart).
    return slot_append(ctx, f, 0xEA06, 0xEC, 0x3222);
}

int32_t bank_00_EA19_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_EA19_M0X0", 0xEA19);
    return slot_append(ctx, f, 0xEA19, 0xEE, 0x32A2);
}

int32_t bank_00_EA2C_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_EA2C_M0X0", 0xEA2C);
    return slot_append(ctx, f, 0xEA2C, 0xF0, 0x3322);
}

int32_t bank_00_EA3F_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_EA3F_M0X0", 0xEA3F);
    return slot_append(ctx, f, 0xEA3F, 0xF2, 0x33A2);
}

int32_t bank_00_EA52_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_EA52_M0X0", 0xEA52);
    return slot_append(ctx, f, 0xEA52, 0xF4, 0x3422);
}
