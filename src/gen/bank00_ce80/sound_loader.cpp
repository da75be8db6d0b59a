// The sound module's power-on side, $00:DD21-$DEAE: the stream sender and
// its word sender, the sound program loader with the transfer-mode entry
// and exit, and the upload through the sound CPU's boot ROM. Every port wait
// is a native loop that ends when the port answers or the frame deadline
// makes the body yield; the interpreter then goes on waiting there.
#include "src/gen/bank00_a400/step00.h"
#include "src/gen/bank00_ce80/bodies.h"

namespace {

inline uint8_t port8(snes_cpu_context* ctx, uint16_t port) { return gen_read8(ctx, gen_ea_abs(ctx, port)); }

}  // namespace

// INC $00, then one exchange of A tagged with X (8-bit index registers).
int32_t bank_00_DD52_M0X1(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_DD52_M0X1", 0xDD52);
    STEP00(0x00DD52, 2, 7);
    // Only the low 16 bits of the pointer at dp $00 move, and the bank byte at $02 stays. Together
    // with the INC the caller makes after the return, each header word sent advances the stream by
    // 2.
    gen_inc_mem16(ctx, gen_ea_dp(ctx, 0x00));
wait:
    STEP00(0x00DD54, 3, 4);
    // The exchange starts only once port 0 reads back the same value as the counter in X. Until
    // then this compare and the branch below repeat.
    gen_cmp8(ctx, ctx->X, port8(ctx, 0x2140));
    STEP00(0x00DD57, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wait);
    STEP00(0x00DD59, 3, 5);
    // The 16-bit store puts A's low byte in port 2 and its high byte in port 3.
    gen_write16(ctx, gen_ea_abs(ctx, 0x2142), ctx->A);
    STEP00(0x00DD5C, 3, 4);
    // The counter is written after the data word, so ports 2 and 3 already hold the word when port
    // 0 changes.
    gen_write8(ctx, gen_ea_abs(ctx, 0x2140), uint8_t(ctx->X));
    STEP00(0x00DD5F, 1, 2);
    // 8-bit X wraps from $FF to $00, and the next exchange waits for this new value on port 0.
    gen_inx(ctx);
    STEP00(0x00DD60, 1, 6);
    GEN_RTS(0x00DD60);
}

// The stream at [$00]: blocks of count, second header word, count data
// steps, up to a count of 0; the counter runs on from dp $12.
int32_t bank_00_DD21_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_DD21_M0X0", 0xDD21);
    STEP00(0x00DD21, 2, 3);
    // The whole stream runs in 8-bit index mode, because the counter lives only in X's low byte;
    // the REP #$10 at the end restores 16-bit X.
    gen_sep(ctx, 0x10);
    STEP00(0x00DD23, 2, 3);
    // The counter starts where the previous stream or the transfer-mode entry left it. After DDDB
    // it is $FE, the value port 0 had just answered with.
    gen_ldx8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x12)));
next_block:
    STEP00(0x00DD25, 2, 7);
    // This is the block's count word. A zero count ends the stream and is not stepped over, so
    // [$00] is left on it.
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long(ctx, 0x00)));
    STEP00(0x00DD27, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, end_word);
    STEP00(0x00DD29, 3, 6);
    // The count word itself goes out as the block's first exchange, with the current counter.
    GEN_JSR(0x00DD29, 0xDD52, nullptr, bank_00_DD52_M0X1, nullptr, nullptr);
    STEP00(0x00DD2C, 2, 7);
    gen_inc_mem16(ctx, gen_ea_dp(ctx, 0x00));
    STEP00(0x00DD2E, 2, 4);
    // The count replaces the counter byte in dp $12 (the 16-bit store also covers $13) and from
    // here serves as the down-counter for the data steps, while the counter itself stays in X.
    gen_write16(ctx, gen_ea_dp(ctx, 0x12), ctx->A);
    STEP00(0x00DD30, 2, 7);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long(ctx, 0x00)));
    STEP00(0x00DD32, 3, 6);
    GEN_JSR(0x00DD32, 0xDD52, nullptr, bank_00_DD52_M0X1, nullptr, nullptr);
    STEP00(0x00DD35, 2, 7);
    gen_inc_mem16(ctx, gen_ea_dp(ctx, 0x00));
data_step:
    STEP00(0x00DD37, 2, 7);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long(ctx, 0x00)));
    STEP00(0x00DD39, 2, 7);
    // A data step reads a full word but moves the pointer by only one byte, so step n puts bytes n
    // and n+1 in ports 2 and 3.
    gen_inc_mem16(ctx, gen_ea_dp(ctx, 0x00));
wait:
    STEP00(0x00DD3B, 3, 4);
    gen_cmp8(ctx, ctx->X, port8(ctx, 0x2140));
    STEP00(0x00DD3E, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wait);
    STEP00(0x00DD40, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x2142), ctx->A);
    STEP00(0x00DD43, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2140), uint8_t(ctx->X));
    STEP00(0x00DD46, 1, 2);
    gen_inx(ctx);
    STEP00(0x00DD47, 2, 7);
    // This is a 16-bit decrement of the count at $12-$13. Example: count 3 with counter $05 sends
    // the header words with $05 and $06 and the data with $07, $08 and $09, leaving $0A for the
    // next block.
    gen_dec_mem16(ctx, gen_ea_dp(ctx, 0x12));
    STEP00(0x00DD49, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, data_step);
    STEP00(0x00DD4B, 2, 3);
    goto next_block;
end_word:
    STEP00(0x00DD4D, 2, 3);
    // The counter byte goes back in dp $12, so the next stream, or the transfer-mode exit at DE16,
    // picks up the sequence where this one stopped.
    gen_write8(ctx, gen_ea_dp(ctx, 0x12), uint8_t(ctx->X));
    STEP00(0x00DD4F, 2, 3);
    gen_rep(ctx, 0x10);
    STEP00(0x00DD51, 1, 6);
    GEN_RTS(0x00DD51);
}

// Transfer mode on: command $FF/$FE with $78 until port 0 answers $FE.
int32_t bank_00_DDDB_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_DDDB_M0X0", 0xDDDB);
    STEP00(0x00DDDB, 3, 3);
    gen_lda16(ctx, 0xFFFF);
    STEP00(0x00DDDE, 3, 5);
    // $733C holds $FFFF from here until DE16 clears it on the way out of transfer mode.
    gen_write16(ctx, gen_ea_abs(ctx, 0x733C), ctx->A);
    STEP00(0x00DDE1, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00DDE3, 3, 4);
    // BIT copies bit 7 of $7357 into N, and with it set the port clearing is skipped.
    gen_bit8(ctx, gen_read8(ctx, gen_ea_abs(ctx, 0x7357)));
    STEP00(0x00DDE6, 2, 2);
    GEN_BRANCH(ctx->flag_n != 0, command);
    STEP00(0x00DDE8, 3, 4);
    // Port 0 reading $00 also skips the clearing below.
    gen_lda8(ctx, port8(ctx, 0x2140));
    STEP00(0x00DDEB, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, command);
clear_ports:
    STEP00(0x00DDED, 3, 4);
    // Zeros are written to ports 1 and 2 again on each pass. The loop ends only when both read
    // $00, and a read returns what the sound CPU has put there, not what was written.
    gen_write8(ctx, gen_ea_abs(ctx, 0x2141), 0);
    STEP00(0x00DDF0, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2142), 0);
    STEP00(0x00DDF3, 3, 4);
    gen_lda8(ctx, port8(ctx, 0x2141));
    STEP00(0x00DDF6, 3, 4);
    gen_ora8(ctx, port8(ctx, 0x2142));
    STEP00(0x00DDF9, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, clear_ports);
command:
    STEP00(0x00DDFB, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2142), 0);
    STEP00(0x00DDFE, 2, 2);
    gen_lda8(ctx, 0x78);
    STEP00(0x00DE00, 3, 4);
    // Port 3 gets $78 and port 2 gets $00 before the command pair is written to ports 0 and 1.
    gen_write8(ctx, gen_ea_abs(ctx, 0x2143), uint8_t(ctx->A));
    STEP00(0x00DE03, 2, 2);
    gen_lda8(ctx, 0xFF);
    STEP00(0x00DE05, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2140), uint8_t(ctx->A));
    STEP00(0x00DE08, 1, 2);
    // A becomes $FE, which is the value port 1 gets and the answer awaited on port 0. The whole
    // command is rewritten until that answer comes.
    gen_dec_a(ctx);
    STEP00(0x00DE09, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2141), uint8_t(ctx->A));
    STEP00(0x00DE0C, 3, 4);
    gen_cmp8(ctx, ctx->A, port8(ctx, 0x2140));
    STEP00(0x00DE0F, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, command);
    STEP00(0x00DE11, 2, 3);
    // This seeds the stream counter at dp $12 with $FE, so DD21's first exchange waits on the
    // value port 0 has just answered with.
    gen_write8(ctx, gen_ea_dp(ctx, 0x12), uint8_t(ctx->A));
    STEP00(0x00DE13, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00DE15, 1, 6);
    GEN_RTS(0x00DE15);
}

// Transfer mode off: the last counter, an extra $FF exchange after $FE,
// then the $FE exchange until port 0 lets go of $FE.
int32_t bank_00_DE16_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_DE16_M0X0", 0xDE16);
    STEP00(0x00DE16, 2, 3);
    gen_sep(ctx, 0x10);
    STEP00(0x00DE18, 2, 3);
    // The routine picks up the counter DD21 left in dp $12.
    gen_ldx8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x12)));
wait_counter:
    STEP00(0x00DE1A, 3, 4);
    gen_cmp8(ctx, ctx->X, port8(ctx, 0x2140));
    STEP00(0x00DE1D, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wait_counter);
    STEP00(0x00DE1F, 3, 5);
    // One more exchange is made with the counter, carrying a zero word in ports 2 and 3.
    gen_write16(ctx, gen_ea_abs(ctx, 0x2142), 0);
    STEP00(0x00DE22, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2140), uint8_t(ctx->X));
    STEP00(0x00DE25, 2, 2);
    // With the counter at $FE, an extra exchange with $FF comes first; without it the $FE written
    // below would repeat the value already on port 0.
    gen_cmp8(ctx, ctx->X, 0xFE);
    STEP00(0x00DE27, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, final_exchange);
    STEP00(0x00DE29, 1, 2);
    gen_inx(ctx);
wait_ff:
    STEP00(0x00DE2A, 3, 4);
    gen_cmp8(ctx, ctx->X, port8(ctx, 0x2140));
    STEP00(0x00DE2D, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wait_ff);
    STEP00(0x00DE2F, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2140), uint8_t(ctx->X));
final_exchange:
    STEP00(0x00DE32, 2, 2);
    // Example: counter $07 comes straight here, while counter $FE goes $FE, then $FF, then here.
    gen_ldx8(ctx, 0xFE);
wait_fe:
    STEP00(0x00DE34, 3, 4);
    gen_cmp8(ctx, ctx->X, port8(ctx, 0x2140));
    STEP00(0x00DE37, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wait_fe);
    STEP00(0x00DE39, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2140), uint8_t(ctx->X));
wait_release:
    STEP00(0x00DE3C, 3, 4);
    gen_cmp8(ctx, ctx->X, port8(ctx, 0x2140));
    STEP00(0x00DE3F, 2, 2);
    // Unlike the waits above, this one runs while port 0 still equals $FE and ends when it reads
    // anything else.
    GEN_BRANCH(ctx->flag_z != 0, wait_release);
    STEP00(0x00DE41, 2, 3);
    gen_rep(ctx, 0x10);
    STEP00(0x00DE43, 3, 5);
    // This clears the $FFFF that DDDB set in $733C.
    gen_write16(ctx, gen_ea_abs(ctx, 0x733C), 0);
    STEP00(0x00DE46, 1, 6);
    GEN_RTS(0x00DE46);
}

// The block list at $D0:3EFC through the boot ROM's protocol: a header per
// block (kick in port 0), one byte per echoed index, an ending header, then
// the wait until ports 0 and 1 read $0000.
int32_t bank_00_DE47_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_DE47_M0X0", 0xDE47);
    STEP00(0x00DE47, 3, 3);
    gen_ldy16(ctx, 0x0000);
    STEP00(0x00DE4A, 3, 3);
    gen_lda16(ctx, 0x3EFC);
    STEP00(0x00DE4D, 2, 4);
    // dp $00-$02 become the long pointer $D0:3EFC. Y, starting at 0, is the running offset from it
    // through every header and data byte.
    gen_write16(ctx, gen_ea_dp(ctx, 0x00), ctx->A);
    STEP00(0x00DE4F, 3, 3);
    gen_lda16(ctx, 0x00D0);
    STEP00(0x00DE52, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x02), ctx->A);
    STEP00(0x00DE54, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00DE56, 2, 2);
    // $CC is the kick value of the first header; later kicks are computed at next_kick.
    gen_lda8(ctx, 0xCC);
    STEP00(0x00DE58, 2, 3);
    goto header;
data:
    STEP00(0x00DE5A, 2, 6);
    // The first byte of a block goes out with index $00. The byte sits in A's high half (port 1)
    // and the index in its low half (port 0).
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp_long_y(ctx, 0x00)));
    STEP00(0x00DE5C, 1, 2);
    gen_iny(ctx);
    STEP00(0x00DE5D, 1, 3);
    gen_xba(ctx);
    STEP00(0x00DE5E, 2, 2);
    gen_lda8(ctx, 0x00);
    STEP00(0x00DE60, 2, 3);
    goto send;
next_byte:
    STEP00(0x00DE62, 1, 3);
    gen_xba(ctx);
    STEP00(0x00DE63, 2, 6);
    // The XBA pair keeps the index in A's low byte while the new byte lands in the high byte.
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp_long_y(ctx, 0x00)));
    STEP00(0x00DE65, 1, 2);
    gen_iny(ctx);
    STEP00(0x00DE66, 1, 3);
    gen_xba(ctx);
wait_index:
    STEP00(0x00DE67, 3, 4);
    // Port 0 must echo the index just sent before the next index, one higher, is written with the
    // next byte.
    gen_cmp8(ctx, ctx->A, port8(ctx, 0x2140));
    STEP00(0x00DE6A, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wait_index);
    STEP00(0x00DE6C, 1, 2);
    gen_inc_a(ctx);
send:
    STEP00(0x00DE6D, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00DE6F, 3, 5);
    // One 16-bit store writes the index and the byte to ports 0 and 1 together.
    gen_write16(ctx, gen_ea_abs(ctx, 0x2140), ctx->A);
    STEP00(0x00DE72, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00DE74, 1, 2);
    // X counts the block's bytes down from its length word, so a length of 1 sends only the
    // index-$00 byte.
    gen_dex(ctx);
    STEP00(0x00DE75, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, next_byte);
wait_last:
    STEP00(0x00DE77, 3, 4);
    // The last byte's index must be echoed too. CMP leaves carry set on equal, and the ADC below
    // adds that carry.
    gen_cmp8(ctx, ctx->A, port8(ctx, 0x2140));
    STEP00(0x00DE7A, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wait_last);
next_kick:
    // Last index + 4, and $04 where that wraps to $00.
    STEP00(0x00DE7C, 2, 2);
    // Example: last index $1F with carry set gives $1F+3+1 = $23.
    gen_adc8(ctx, 0x03);
    STEP00(0x00DE7E, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, next_kick);
header:
    STEP00(0x00DE80, 1, 3);
    // The kick is parked on the stack while A builds the header.
    gen_pha8(ctx);
    STEP00(0x00DE81, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00DE83, 2, 7);
    // A header is a length word, then a destination word that goes to ports 2 and 3. A length of
    // zero marks the ending header.
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long_y(ctx, 0x00)));
    STEP00(0x00DE85, 1, 2);
    gen_iny(ctx);
    STEP00(0x00DE86, 1, 2);
    gen_iny(ctx);
    STEP00(0x00DE87, 1, 2);
    gen_tax(ctx);
    STEP00(0x00DE88, 2, 7);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long_y(ctx, 0x00)));
    STEP00(0x00DE8A, 1, 2);
    gen_iny(ctx);
    STEP00(0x00DE8B, 1, 2);
    gen_iny(ctx);
    STEP00(0x00DE8C, 3, 5);
    gen_write16(ctx, gen_ea_abs(ctx, 0x2142), ctx->A);
    STEP00(0x00DE8F, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00DE91, 3, 3);
    // This is a 16-bit compare, so carry is set for any length of 1 or more. ROL then moves it
    // into A as 1, or as 0 for the ending header, and that is what port 1 gets.
    gen_cmp16(ctx, ctx->X, 0x0001);
    STEP00(0x00DE94, 2, 2);
    gen_lda8(ctx, 0x00);
    STEP00(0x00DE96, 1, 2);
    gen_shift_a8(ctx, gen_rol8);
    STEP00(0x00DE97, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2141), uint8_t(ctx->A));
    STEP00(0x00DE9A, 2, 2);
    // ROL left carry clear, so A becomes $80 with V set for a block, or $7F with V clear for the
    // ending header. PLA, STA and CMP below leave V alone for the BVS after the kick wait.
    gen_adc8(ctx, 0x7F);
    STEP00(0x00DE9C, 1, 4);
    gen_pla8(ctx);
    STEP00(0x00DE9D, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2140), uint8_t(ctx->A));
wait_kick:
    STEP00(0x00DEA0, 3, 4);
    gen_cmp8(ctx, ctx->A, port8(ctx, 0x2140));
    STEP00(0x00DEA3, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wait_kick);
    STEP00(0x00DEA5, 2, 2);
    // For a block, the echoed kick starts the byte loop; after the ending header the routine goes
    // on to the final wait.
    GEN_BRANCH(ctx->flag_v != 0, data);
    STEP00(0x00DEA7, 2, 3);
    gen_rep(ctx, 0x20);
wait_started:
    STEP00(0x00DEA9, 3, 5);
    // This is a 16-bit read of ports 0 and 1, and it sets Z only when both are $00.
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x2140)));
    STEP00(0x00DEAC, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, wait_started);
    STEP00(0x00DEAE, 1, 6);
    GEN_RTS(0x00DEAE);
}

// Power-on load: the boot-ROM upload when ports 0-1 read $BBAA, transfer
// mode, the streams at $CE:0000 and $CE:A0EF, the sound variables' first
// values, then the ready wait ($75 on port 0, then $00 on port 1).
int32_t bank_00_DD61_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_DD61_M0X0", 0xDD61);
    STEP00(0x00DD61, 1, 3);
    // The caller's data bank is saved here and pulled back just before RTL.
    gen_phb(ctx);
    STEP00(0x00DD62, 3, 5);
    gen_pea(ctx, 0x0000);
    STEP00(0x00DD65, 1, 4);
    // Both zero bytes pushed by PEA are pulled, leaving the data bank at $00 and the stack as it
    // was after PHB.
    gen_plb(ctx);
    STEP00(0x00DD66, 1, 4);
    gen_plb(ctx);
    STEP00(0x00DD67, 3, 5);
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x2140)));
    STEP00(0x00DD6A, 3, 3);
    // Only when ports 0 and 1 read $AA and $BB is the program uploaded through DE47; any other
    // value goes straight to transfer mode.
    gen_cmp16(ctx, ctx->A, 0xBBAA);
    STEP00(0x00DD6D, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, transfer_mode);
    STEP00(0x00DD6F, 3, 6);
    GEN_JSR(0x00DD6F, 0xDE47, bank_00_DE47_M0X0, nullptr, nullptr, nullptr);
transfer_mode:
    STEP00(0x00DD72, 3, 6);
    GEN_JSR(0x00DD72, 0xDDDB, bank_00_DDDB_M0X0, nullptr, nullptr, nullptr);
    // Both streams run in one transfer-mode span and share the counter in dp $12, so the second
    // starts where the first stopped.
    for (uint16_t k = 0; k < 2; k++) {
        // Each pass covers 13 bytes of guest code, so the second pass is at $DD82.
        const uint16_t at = uint16_t(0xDD75 + 13 * k);
        STEP00(at, 3, 3);
        gen_lda16(ctx, k == 0 ? 0x0000 : 0xA0EF);
        STEP00(at + 3u, 2, 4);
        gen_write16(ctx, gen_ea_dp(ctx, 0x00), ctx->A);
        STEP00(at + 5u, 3, 3);
        gen_lda16(ctx, 0x00CE);
        STEP00(at + 8u, 2, 4);
        gen_write16(ctx, gen_ea_dp(ctx, 0x02), ctx->A);
        STEP00(at + 10u, 3, 6);
        GEN_JSR(uint32_t(at + 10u), 0xDD21, bank_00_DD21_M0X0, nullptr, nullptr, nullptr);
    }
    STEP00(0x00DD8F, 3, 5);
    // $7356 is zeroed before transfer mode ends; D927 hands over $DA67 only while this word is
    // nonzero.
    gen_write16(ctx, gen_ea_abs(ctx, 0x7356), 0);
    STEP00(0x00DD92, 3, 6);
    GEN_JSR(0x00DD92, 0xDE16, bank_00_DE16_M0X0, nullptr, nullptr, nullptr);
    {
        static const uint16_t words[4] = {0x7342, 0x733E, 0x7340, 0x7350};
        for (uint16_t k = 0; k < 4; k++) {
            STEP00(0xDD95 + 3u * k, 3, 5);
            gen_write16(ctx, gen_ea_abs(ctx, words[k]), 0);
        }
    }
    STEP00(0x00DDA1, 2, 3);
    gen_sep(ctx, 0x20);
    {
        // $7352-$7355 are cleared as bytes. DAF8 compares set numbers against $7352-$7354 and
        // stores them there.
        static const uint16_t bytes[5] = {0x7352, 0x7353, 0x7354, 0x7355, 0x734D};
        for (uint16_t k = 0; k < 5; k++) {
            STEP00(0xDDA3 + 3u * k, 3, 4);
            gen_write8(ctx, gen_ea_abs(ctx, bytes[k]), 0);
        }
    }
    STEP00(0x00DDB2, 2, 2);
    gen_lda8(ctx, 0x00);
    STEP00(0x00DDB4, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x7343), uint8_t(ctx->A));
    STEP00(0x00DDB7, 2, 2);
    gen_lda8(ctx, 0xFF);
    for (uint16_t k = 0; k < 3; k++) {
        STEP00(0xDDB9 + 3u * k, 3, 4);
        // $FF goes to the slot priorities $7344-$7346. D927 refuses a request only when its
        // priority is above a slot's stored value, and no byte is above $FF.
        gen_write8(ctx, gen_ea_abs(ctx, uint16_t(0x7344 + k)), uint8_t(ctx->A));
    }
ready:
    STEP00(0x00DDC2, 2, 2);
    gen_lda8(ctx, 0x75);
    STEP00(0x00DDC4, 3, 4);
    // $75 is rewritten on every pass until port 0 reads it back.
    gen_write8(ctx, gen_ea_abs(ctx, 0x2140), uint8_t(ctx->A));
    STEP00(0x00DDC7, 3, 4);
    gen_cmp8(ctx, ctx->A, port8(ctx, 0x2140));
    STEP00(0x00DDCA, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, ready);
    STEP00(0x00DDCC, 3, 4);
    // Ports 2 and 1 are cleared, then the loop waits until port 1 reads $00.
    gen_write8(ctx, gen_ea_abs(ctx, 0x2142), 0);
    STEP00(0x00DDCF, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2141), 0);
port_1_clear:
    STEP00(0x00DDD2, 3, 4);
    gen_lda8(ctx, port8(ctx, 0x2141));
    STEP00(0x00DDD5, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, port_1_clear);
    STEP00(0x00DDD7, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00DDD9, 1, 4);
    gen_plb(ctx);
    STEP00(0x00DDDA, 1, 6);
    GEN_RTL(0x00DDDA);
}
