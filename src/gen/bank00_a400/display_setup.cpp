// $00:A5D2 blanks the screen; $00:A5EC sets the background mode and object
// size from a nine-word block in the caller's bank and hands each layer's
// pair to its set-up routine. $BEF5 picks the block by number from the table
// at $00:BF00; $BED3 decompresses a stream into $7F:0000.
#include "src/gen/bank00_8b00/bodies.h"
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"

// Blanks the display, then configures it from data: $BEF5 turns a block number into an address for
// $A5EC, which sets mode and object size and passes each layer's word pair in Y and X to that
// layer's routine. $BED3 sends decompressed data to bank $7F.
int32_t bank_00_A5D2_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_A5D2_M0X0", 0xA5D2);
    STEP00(0x00A5D2, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x72DC), 0);
    STEP00(0x00A5D5, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00A5D7, 2, 2);
    // $80 on $2100 forces blank, and the same byte is kept in $604C and $6097.
    gen_lda8(ctx, 0x80);
    STEP00(0x00A5D9, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x604C), uint8_t(ctx->A));
    STEP00(0x00A5DC, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x6097), uint8_t(ctx->A));
    STEP00(0x00A5DF, 4, 5);
    gen_write8(ctx, 0x002100, uint8_t(ctx->A));
    STEP00(0x00A5E3, 2, 3);
    // A is back to 16 bits so $FFEF is stored as a whole word, and A stays 16-bit on return.
    gen_rep(ctx, 0x20);
    STEP00(0x00A5E5, 3, 3);
    gen_lda16(ctx, 0xFFEF);
    STEP00(0x00A5E8, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x602E), ctx->A);
    STEP00(0x00A5EB, 1, 6);
    GEN_RTL(0x00A5EB);
}

namespace {

// The layer routines of BG1-BG4, called in that order.
constexpr uint32_t layer_routines[4] = {0x0095BC, 0x009615, 0x00966C, 0x0096C5};
// These are in the same order as layer_routines, so each call gets the address and the body of the
// same layer.
constexpr compiled_body_fn layer_bodies[4] = {bank_00_95BC_M0X0, bank_00_9615_M0X0, bank_00_966C_M0X0,
                                              bank_00_96C5_M0X0};

}  // namespace

int32_t bank_00_A5EC_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_A5EC_M0X0", 0xA5EC);
    STEP00(0x00A5EC, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0xBC), ctx->A);
    STEP00(0x00A5EE, 2, 5);
    // After a JSL, S+1 to S+3 hold the return address, so the word at S+3 starts with the caller's
    // bank. Stored at $BE, it makes [$BC] read from the caller's bank, which is $00 when called
    // from $BEF5.
    gen_lda16(ctx, gen_read16(ctx, gen_ea_sr(ctx, 0x03)));
    STEP00(0x00A5F0, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0xBE), ctx->A);
    STEP00(0x00A5F2, 2, 7);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long(ctx, 0xBC)));
    STEP00(0x00A5F4, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00A5F6, 3, 4);
    // The low byte of word 0 goes to $2105 (background mode) and the high byte, after XBA, to
    // $2101 (object size), each with a copy in RAM.
    gen_write8(ctx, gen_ea_abs(ctx, 0x604E), uint8_t(ctx->A));
    STEP00(0x00A5F9, 4, 5);
    gen_write8(ctx, 0x002105, uint8_t(ctx->A));
    STEP00(0x00A5FD, 1, 3);
    gen_xba(ctx);
    STEP00(0x00A5FE, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x604D), uint8_t(ctx->A));
    STEP00(0x00A601, 4, 5);
    gen_write8(ctx, 0x002101, uint8_t(ctx->A));
    STEP00(0x00A605, 2, 3);
    gen_rep(ctx, 0x20);
    // Only the low word at $BC is stepped, so the block must not cross a bank end. Each pass also
    // relies on the layer routine leaving $BC-$BE intact.
    for (uint32_t layer = 0; layer < 4; layer++) {
        // Each pass is 18 bytes of code: layer 2 starts at $A607 + 36 = $A62B, and the fourth pass
        // ends at the RTL at $A64F.
        const uint32_t at = 0x00A607 + 18 * layer;
        STEP00(at, 2, 7);
        gen_inc_mem16(ctx, gen_ea_dp(ctx, 0xBC));
        STEP00(at + 2, 2, 7);
        gen_inc_mem16(ctx, gen_ea_dp(ctx, 0xBC));
        STEP00(at + 4, 2, 7);
        gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long(ctx, 0xBC)));
        STEP00(at + 6, 1, 2);
        gen_tay(ctx);
        STEP00(at + 7, 2, 7);
        gen_inc_mem16(ctx, gen_ea_dp(ctx, 0xBC));
        STEP00(at + 9, 2, 7);
        gen_inc_mem16(ctx, gen_ea_dp(ctx, 0xBC));
        STEP00(at + 11, 2, 7);
        gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long(ctx, 0xBC)));
        STEP00(at + 13, 1, 2);
        gen_tax(ctx);
        STEP00(at + 14, 4, 8);
        GEN_JSL(at + 14, layer_routines[layer], layer_bodies[layer], nullptr, nullptr, nullptr);
    }
    STEP00(0x00A64F, 1, 6);
    GEN_RTL(0x00A64F);
}

int32_t bank_00_BED3_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_BED3_M0X0", 0xBED3);
    STEP00(0x00BED3, 3, 3);
    // Output starts at $7F:0000, and A and X pass through unchanged as the stream's address and
    // bank.
    gen_ldy16(ctx, 0x0000);
    STEP00(0x00BED6, 1, 3);
    gen_phb(ctx);
    STEP00(0x00BED7, 3, 5);
    // Both pushed bytes are $7F, so the two PLBs set DB to $7F and leave the stack balanced.
    gen_pea(ctx, 0x7F7F);
    STEP00(0x00BEDA, 1, 4);
    gen_plb(ctx);
    STEP00(0x00BEDB, 1, 4);
    gen_plb(ctx);
    STEP00(0x00BEDC, 4, 8);
    GEN_JSL(0x00BEDC, 0x00AA63, bank_00_AA63_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00BEE0, 1, 4);
    gen_plb(ctx);
    STEP00(0x00BEE1, 1, 6);
    GEN_RTL(0x00BEE1);
}

int32_t bank_00_BEF5_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_BEF5_M0X0", 0xBEF5);
    STEP00(0x00BEF5, 1, 2);
    // The doubled number indexes a table of words: block 3 reads the word at $00:BF06.
    gen_shift_a16(ctx, gen_asl16);
    STEP00(0x00BEF6, 1, 2);
    gen_tax(ctx);
    STEP00(0x00BEF7, 4, 6);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x00BF00)));
    STEP00(0x00BEFB, 4, 8);
    GEN_JSL(0x00BEFB, 0x00A5EC, bank_00_A5EC_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00BEFF, 1, 6);
    GEN_RTL(0x00BEFF);
}
