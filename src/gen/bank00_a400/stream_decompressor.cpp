// $00:AA63 decodes a chunked stream read through the long pointer at dp
// $86-$88 into DB from the address in Y, until the end marker $FF; $00:AA55
// is its front end taking the destination bank in the high byte of X.
// Every loop runs its steps again per pass, so a long chunk yields between
// instructions and the interpreter carries on from the same state.
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"

// Expands a compressed stream chunk by chunk. $AA55 sets DB from X's high byte, then restores DB
// and the flags afterwards. $AA63 keeps the source pointer at $86-$88 and the output start at $8A,
// writes through X in DB, and reads the stream with Y as its index. Each chunk header gives a
// command in bits 7-5 and a length in $8C-$8D: $00 is literal bytes, $20, $40 and $60 are byte,
// word and incrementing fills, and $80 and above copy earlier output from an offset. The stream
// index Y is saved on the stack while a loop borrows Y.
int32_t bank_00_AA55_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_AA55_M0X0", 0xAA55);
    STEP00(0x00AA55, 1, 3);
    gen_php(ctx);
    STEP00(0x00AA56, 2, 3);
    gen_rep(ctx, 0x30);
    STEP00(0x00AA58, 1, 3);
    gen_phb(ctx);
    STEP00(0x00AA59, 1, 4);
    // PHX pushes X high then low, so the first PLB takes the low byte and the second leaves DB
    // equal to X's high byte. X itself still goes to $AA63, where its low byte becomes the source
    // bank.
    gen_phx16(ctx);
    STEP00(0x00AA5A, 1, 4);
    gen_plb(ctx);
    STEP00(0x00AA5B, 1, 4);
    gen_plb(ctx);
    STEP00(0x00AA5C, 4, 8);
    GEN_JSL(0x00AA5C, 0x00AA63, bank_00_AA63_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x00AA60, 1, 4);
    gen_plb(ctx);
    STEP00(0x00AA61, 1, 4);
    gen_plp(ctx);
    STEP00(0x00AA62, 1, 6);
    GEN_RTL(0x00AA62);
}

// One byte (8-bit A) or word (16-bit A) at the stream pointer plus Y.
static inline uint32_t stream_at(snes_cpu_context* ctx) { return gen_ea_dp_long_y(ctx, 0x86); }

int32_t bank_00_AA63_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_AA63_M0X0", 0xAA63);
    STEP00(0x00AA63, 1, 3);
    gen_php(ctx);
    STEP00(0x00AA64, 2, 3);
    gen_rep(ctx, 0x30);
    STEP00(0x00AA66, 2, 4);
    // A is the source address, and X's low byte at $88 completes the long pointer [$86]. Y, the
    // output start, stays at $8A for the back-reference copies.
    gen_write16(ctx, gen_ea_dp(ctx, 0x86), ctx->A);
    STEP00(0x00AA68, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x88), ctx->X);
    STEP00(0x00AA6A, 2, 4);
    gen_write16(ctx, gen_ea_dp(ctx, 0x8A), ctx->Y);
    STEP00(0x00AA6C, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00AA6E, 1, 2);
    // The output address moves to X, and Y restarts at 0 as the stream index.
    gen_tyx(ctx);
    STEP00(0x00AA6F, 3, 3);
    gen_ldy16(ctx, 0x0000);

chunk_head:
    STEP00(0x00AA72, 2, 6);
    gen_lda8(ctx, gen_read8(ctx, stream_at(ctx)));
    STEP00(0x00AA74, 2, 2);
    // $FF ends the stream with Y still on the marker and X just past the last byte written.
    gen_cmp8(ctx, ctx->A, 0xFF);
    STEP00(0x00AA76, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, header_kind);
    STEP00(0x00AA78, 1, 4);
    gen_plp(ctx);
    STEP00(0x00AA79, 1, 6);
    GEN_RTL(0x00AA79);

header_kind:
    STEP00(0x00AA7A, 2, 2);
    gen_and8(ctx, 0xE0);
    STEP00(0x00AA7C, 2, 2);
    gen_cmp8(ctx, ctx->A, 0xE0);
    STEP00(0x00AA7E, 2, 2);
    // Headers with bits 7-5 all set are long headers; any other value is a one-byte short header.
    GEN_BRANCH(ctx->flag_z == 0, short_header);
    // Long header: command from bits 4-2, length from bits 1-0 and the next byte.
    STEP00(0x00AA80, 2, 6);
    gen_lda8(ctx, gen_read8(ctx, stream_at(ctx)));
    STEP00(0x00AA82, 1, 2);
    gen_shift_a8(ctx, gen_asl8);
    STEP00(0x00AA83, 1, 2);
    gen_shift_a8(ctx, gen_asl8);
    STEP00(0x00AA84, 1, 2);
    gen_shift_a8(ctx, gen_asl8);
    STEP00(0x00AA85, 2, 2);
    gen_and8(ctx, 0xE0);
    STEP00(0x00AA87, 1, 3);
    gen_pha8(ctx);
    STEP00(0x00AA88, 2, 6);
    gen_lda8(ctx, gen_read8(ctx, stream_at(ctx)));
    STEP00(0x00AA8A, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AA8B, 2, 2);
    gen_and8(ctx, 0x03);
    STEP00(0x00AA8D, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x8D), uint8_t(ctx->A));
    STEP00(0x00AA8F, 2, 6);
    gen_lda8(ctx, gen_read8(ctx, stream_at(ctx)));
    STEP00(0x00AA91, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AA92, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x8C), uint8_t(ctx->A));
    STEP00(0x00AA94, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00AA96, 2, 7);
    // The stored length is one less than the count, so long chunks run from 1 to 1024. Example:
    // header $E5 $12 gives command $20 (byte fill) and length $0112 + 1 = $0113.
    gen_inc_mem16(ctx, gen_ea_dp(ctx, 0x8C));
    STEP00(0x00AA98, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00AA9A, 2, 3);
    goto dispatch;

short_header:
    STEP00(0x00AA9C, 1, 3);
    gen_pha8(ctx);
    STEP00(0x00AA9D, 2, 6);
    gen_lda8(ctx, gen_read8(ctx, stream_at(ctx)));
    STEP00(0x00AA9F, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AAA0, 2, 2);
    gen_and8(ctx, 0x1F);
    STEP00(0x00AAA2, 1, 2);
    // A short length is bits 4-0 plus one, from 1 to 32: header $45 is a word fill ($40) of 6.
    gen_inc_a(ctx);
    STEP00(0x00AAA3, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x8C), uint8_t(ctx->A));
    STEP00(0x00AAA5, 2, 3);
    // Clearing $8D lets the loops read $8C as a 16-bit count.
    gen_write8(ctx, gen_ea_dp(ctx, 0x8D), 0);

dispatch:
    STEP00(0x00AAA7, 1, 4);
    // PLA sets N from the command: bit 7 set means a copy of earlier output, and clear means a
    // literal or a fill.
    gen_pla8(ctx);
    STEP00(0x00AAA8, 2, 2);
    GEN_BRANCH(ctx->flag_n == 0, fill_kinds);
    STEP00(0x00AAAA, 3, 3);
    goto copy_setup;
fill_kinds:
    STEP00(0x00AAAD, 2, 2);
    gen_cmp8(ctx, ctx->A, 0x20);
    STEP00(0x00AAAF, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, byte_fill);
    STEP00(0x00AAB1, 2, 2);
    gen_cmp8(ctx, ctx->A, 0x40);
    STEP00(0x00AAB3, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, word_fill);
    STEP00(0x00AAB5, 2, 2);
    gen_cmp8(ctx, ctx->A, 0x60);
    STEP00(0x00AAB7, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, incrementing_fill);

// Command $00, the only one left, copies the next $8C stream bytes unchanged.
literal:
    STEP00(0x00AAB9, 2, 6);
    gen_lda8(ctx, gen_read8(ctx, stream_at(ctx)));
    STEP00(0x00AABB, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AABC, 3, 5);
    gen_write8(ctx, gen_ea_abs_x(ctx, 0x0000), uint8_t(ctx->A));
    STEP00(0x00AABF, 1, 2);
    gen_inx(ctx);
    STEP00(0x00AAC0, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00AAC2, 2, 7);
    // The count is decremented as a word, and SEP #$20 leaves Z alone, so the branch tests the
    // 16-bit result.
    gen_dec_mem16(ctx, gen_ea_dp(ctx, 0x8C));
    STEP00(0x00AAC4, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00AAC6, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, literal);
    STEP00(0x00AAC8, 3, 3);
    goto chunk_head;

byte_fill:
    STEP00(0x00AACB, 2, 6);
    gen_lda8(ctx, gen_read8(ctx, stream_at(ctx)));
    STEP00(0x00AACD, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AACE, 1, 4);
    // The stream index is saved so Y can count the run, and PLY restores it afterwards.
    gen_phy16(ctx);
    STEP00(0x00AACF, 2, 4);
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x8C)));
byte_fill_loop:
    STEP00(0x00AAD1, 3, 5);
    gen_write8(ctx, gen_ea_abs_x(ctx, 0x0000), uint8_t(ctx->A));
    STEP00(0x00AAD4, 1, 2);
    gen_inx(ctx);
    STEP00(0x00AAD5, 1, 2);
    gen_dey(ctx);
    STEP00(0x00AAD6, 2, 2);
    // Lengths are at least 1, so DEY never starts from 0 and the loop writes exactly $8C bytes.
    GEN_BRANCH(ctx->flag_z == 0, byte_fill_loop);
    STEP00(0x00AAD8, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00AAD9, 3, 3);
    goto chunk_head;

word_fill:
    STEP00(0x00AADC, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00AADE, 2, 7);
    gen_lda16(ctx, gen_read16(ctx, stream_at(ctx)));
    STEP00(0x00AAE0, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AAE1, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AAE2, 1, 4);
    gen_phy16(ctx);
    STEP00(0x00AAE3, 2, 4);
    // The count is in words: a length of 6 writes 12 bytes from a single stream word.
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x8C)));
word_fill_loop:
    STEP00(0x00AAE5, 3, 6);
    gen_write16(ctx, gen_ea_abs_x(ctx, 0x0000), ctx->A);
    STEP00(0x00AAE8, 1, 2);
    gen_inx(ctx);
    STEP00(0x00AAE9, 1, 2);
    gen_inx(ctx);
    STEP00(0x00AAEA, 1, 2);
    gen_dey(ctx);
    STEP00(0x00AAEB, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, word_fill_loop);
    STEP00(0x00AAED, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00AAEE, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00AAF0, 3, 3);
    goto chunk_head;

incrementing_fill:
    STEP00(0x00AAF3, 2, 6);
    gen_lda8(ctx, gen_read8(ctx, stream_at(ctx)));
    STEP00(0x00AAF5, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AAF6, 1, 4);
    gen_phy16(ctx);
    STEP00(0x00AAF7, 2, 4);
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x8C)));
incrementing_fill_loop:
    STEP00(0x00AAF9, 3, 5);
    gen_write8(ctx, gen_ea_abs_x(ctx, 0x0000), uint8_t(ctx->A));
    STEP00(0x00AAFC, 1, 2);
    gen_inx(ctx);
    STEP00(0x00AAFD, 1, 2);
    // A is 8-bit, so the value wraps: $FE with length 4 writes $FE $FF $00 $01.
    gen_inc_a(ctx);
    STEP00(0x00AAFE, 1, 2);
    gen_dey(ctx);
    STEP00(0x00AAFF, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, incrementing_fill_loop);
    STEP00(0x00AB01, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00AB02, 3, 3);
    goto chunk_head;

copy_setup:
    // The offset's high byte comes first; the source is output start plus
    // offset, by the decimal flag like every ADC.
    STEP00(0x00AB05, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x8E), uint8_t(ctx->A));
    STEP00(0x00AB07, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00AB09, 2, 7);
    // Example: offset bytes $01 $20 become $0120 after XBA, and with $4000 at $8A the source is
    // $4120.
    gen_lda16(ctx, gen_read16(ctx, stream_at(ctx)));
    STEP00(0x00AB0B, 1, 3);
    gen_xba(ctx);
    STEP00(0x00AB0C, 1, 2);
    gen_clc(ctx);
    STEP00(0x00AB0D, 2, 4);
    gen_adc16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x8A)));
    STEP00(0x00AB0F, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AB10, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AB11, 1, 4);
    gen_phy16(ctx);
    STEP00(0x00AB12, 1, 2);
    // Y, now the source address in DB, walks the earlier output while the stream index waits on
    // the stack.
    gen_tay(ctx);
    STEP00(0x00AB13, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00AB15, 2, 3);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x8E)));
    STEP00(0x00AB17, 2, 2);
    gen_cmp8(ctx, ctx->A, 0x80);
    STEP00(0x00AB19, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, copy);
    STEP00(0x00AB1B, 2, 2);
    gen_cmp8(ctx, ctx->A, 0xA0);
    STEP00(0x00AB1D, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, reversed_copy);
    STEP00(0x00AB1F, 2, 2);
    gen_cmp8(ctx, ctx->A, 0xC0);
    STEP00(0x00AB21, 2, 2);
    // Any other copy command, such as $E0 from a long header, falls through to the forward copy.
    GEN_BRANCH(ctx->flag_z != 0, backward_copy);

copy:
    STEP00(0x00AB23, 3, 5);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs_y(ctx, 0x0000)));
    STEP00(0x00AB26, 3, 5);
    // Copying one byte at a time lets the source overlap the output: a source one byte behind X
    // repeats that byte for the whole run.
    gen_write8(ctx, gen_ea_abs_x(ctx, 0x0000), uint8_t(ctx->A));
    STEP00(0x00AB29, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AB2A, 1, 2);
    gen_inx(ctx);
    STEP00(0x00AB2B, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00AB2D, 2, 7);
    gen_dec_mem16(ctx, gen_ea_dp(ctx, 0x8C));
    STEP00(0x00AB2F, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00AB31, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, copy);
    STEP00(0x00AB33, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00AB34, 3, 3);
    goto chunk_head;

reversed_copy:
    STEP00(0x00AB37, 3, 5);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs_y(ctx, 0x0000)));
    STEP00(0x00AB3A, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x8E), uint8_t(ctx->A));
    // Eight times: bit 7 of $8E into the carry, the carry into A from the top.
    for (uint16_t at = 0xAB3C; at < 0xAB54; at = uint16_t(at + 3)) {
        STEP00(at, 2, 5);
        gen_shift_mem8(ctx, gen_ea_dp(ctx, 0x8E), gen_asl8);
        STEP00(at + 2u, 1, 2);
        gen_shift_a8(ctx, gen_ror8);
    }
    STEP00(0x00AB54, 3, 5);
    // After the eight passes A holds the byte with its bits reversed, so $01 becomes $80 and $C0
    // becomes $03.
    gen_write8(ctx, gen_ea_abs_x(ctx, 0x0000), uint8_t(ctx->A));
    STEP00(0x00AB57, 1, 2);
    gen_iny(ctx);
    STEP00(0x00AB58, 1, 2);
    gen_inx(ctx);
    STEP00(0x00AB59, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00AB5B, 2, 7);
    gen_dec_mem16(ctx, gen_ea_dp(ctx, 0x8C));
    STEP00(0x00AB5D, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00AB5F, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, reversed_copy);
    STEP00(0x00AB61, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00AB62, 3, 3);
    goto chunk_head;

backward_copy:
    STEP00(0x00AB65, 3, 5);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs_y(ctx, 0x0000)));
    STEP00(0x00AB68, 3, 5);
    gen_write8(ctx, gen_ea_abs_x(ctx, 0x0000), uint8_t(ctx->A));
    STEP00(0x00AB6B, 1, 2);
    // The source steps down while the output steps up, so earlier output is copied in reverse
    // order.
    gen_dey(ctx);
    STEP00(0x00AB6C, 1, 2);
    gen_inx(ctx);
    STEP00(0x00AB6D, 2, 3);
    gen_rep(ctx, 0x20);
    STEP00(0x00AB6F, 2, 7);
    gen_dec_mem16(ctx, gen_ea_dp(ctx, 0x8C));
    STEP00(0x00AB71, 2, 3);
    gen_sep(ctx, 0x20);
    STEP00(0x00AB73, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, backward_copy);
    STEP00(0x00AB75, 1, 5);
    gen_ply16(ctx);
    STEP00(0x00AB76, 3, 3);
    goto chunk_head;
}
