// $00:976E: walks a transfer list (A = its address, X = its bank) of 8-byte
// records up to a kind byte of $FF, handing each to the VRAM transfer
// request at $97E6 as the record at dp $94. A packed record (kind bit 7) is
// first expanded by $AA63 into $7F:0000, and the record handed on names
// that buffer as its source. Returns with DB = $40 from the PEA at entry.
#include "src/gen/bank00_8b00/bodies.h"
#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_a400/step00.h"

int32_t bank_00_976E_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_976E_M0X0", 0x976E);
    STEP00(0x00976E, 2, 4);  // STA $90
    gen_write16(ctx, gen_ea_dp(ctx, 0x90), ctx->A);
    STEP00(0x009770, 2, 4);  // STX $92
    gen_write16(ctx, gen_ea_dp(ctx, 0x92), ctx->X);
    STEP00(0x009772, 3, 5);  // PEA $4000
    gen_pea(ctx, 0x4000);
    STEP00(0x009775, 1, 4);  // PLB: DB = $00, $40 left for the end
    gen_plb(ctx);
    STEP00(0x009776, 3, 3);  // LDY #$0000
    gen_ldy16(ctx, 0x0000);
next_record:
    STEP00(0x009779, 2, 7);  // LDA [$90],Y: kind byte and the byte after
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long_y(ctx, 0x90)));
    STEP00(0x00977B, 2, 4);  // STA $94
    gen_write16(ctx, gen_ea_dp(ctx, 0x94), ctx->A);
    STEP00(0x00977D, 3, 3);  // AND #$00FF
    gen_and16(ctx, 0x00FF);
    STEP00(0x009780, 3, 3);  // CMP #$00FF
    gen_cmp16(ctx, ctx->A, 0x00FF);
    STEP00(0x009783, 2, 2);  // BEQ $97E4: end of the list
    GEN_BRANCH(ctx->flag_z != 0, end_of_list);
    STEP00(0x009785, 3, 3);  // CMP #$0080
    gen_cmp16(ctx, ctx->A, 0x0080);
    STEP00(0x009788, 2, 2);  // BCS $97A7: packed
    GEN_BRANCH(ctx->flag_c != 0, packed);
    // A plain record: its other three words to dp $96, $98, $9A.
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t at = 0x00978A + 6 * i;
        STEP00(at, 1, 2);  // INY
        gen_iny(ctx);
        STEP00(at + 1, 1, 2);  // INY
        gen_iny(ctx);
        STEP00(at + 2, 2, 7);  // LDA [$90],Y
        gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long_y(ctx, 0x90)));
        STEP00(at + 4, 2, 4);  // STA $96 + 2i
        gen_write16(ctx, gen_ea_dp(ctx, uint8_t(0x96 + 2 * i)), ctx->A);
    }
    STEP00(0x00979C, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x00979D, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x00979E, 3, 3);  // LDA #$0094
    gen_lda16(ctx, 0x0094);
    STEP00(0x0097A1, 4, 8);  // JSL $0097E6
    GEN_JSL(0x0097A1, 0x0097E6, bank_00_97E6_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x0097A5, 2, 3);  // BRA $9779
    goto next_record;
packed:
    STEP00(0x0097A7, 3, 3);  // AND #$007F
    gen_and16(ctx, 0x007F);
    STEP00(0x0097AA, 2, 4);  // STA $94
    gen_write16(ctx, gen_ea_dp(ctx, 0x94), ctx->A);
    STEP00(0x0097AC, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x0097AD, 2, 7);  // LDA [$90],Y: byte count
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long_y(ctx, 0x90)));
    STEP00(0x0097AF, 2, 4);  // STA $95
    gen_write16(ctx, gen_ea_dp(ctx, 0x95), ctx->A);
    STEP00(0x0097B1, 3, 3);  // LDA #$0000
    gen_lda16(ctx, 0x0000);
    STEP00(0x0097B4, 2, 4);  // STA $97: source $7F:0000
    gen_write16(ctx, gen_ea_dp(ctx, 0x97), ctx->A);
    STEP00(0x0097B6, 3, 3);  // LDA #$007F
    gen_lda16(ctx, 0x007F);
    STEP00(0x0097B9, 2, 4);  // STA $99
    gen_write16(ctx, gen_ea_dp(ctx, 0x99), ctx->A);
    STEP00(0x0097BB, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x0097BC, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x0097BD, 2, 7);  // LDA [$90],Y: packed data address
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long_y(ctx, 0x90)));
    STEP00(0x0097BF, 1, 4);  // PHA
    gen_pha16(ctx);
    STEP00(0x0097C0, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x0097C1, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x0097C2, 2, 7);  // LDA [$90],Y: its bank
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long_y(ctx, 0x90)));
    STEP00(0x0097C4, 1, 2);  // TAX
    gen_tax(ctx);
    STEP00(0x0097C5, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x0097C6, 2, 7);  // LDA [$90],Y: VRAM word address
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp_long_y(ctx, 0x90)));
    STEP00(0x0097C8, 2, 4);  // STA $9A
    gen_write16(ctx, gen_ea_dp(ctx, 0x9A), ctx->A);
    STEP00(0x0097CA, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x0097CB, 1, 2);  // INY
    gen_iny(ctx);
    STEP00(0x0097CC, 1, 5);  // PLA
    gen_pla16(ctx);
    STEP00(0x0097CD, 1, 4);  // PHY
    gen_phy16(ctx);
    STEP00(0x0097CE, 3, 5);  // PEA $007F
    gen_pea(ctx, 0x007F);
    STEP00(0x0097D1, 1, 4);  // PLB: DB = $7F
    gen_plb(ctx);
    STEP00(0x0097D2, 3, 3);  // LDY #$0000
    gen_ldy16(ctx, 0x0000);
    STEP00(0x0097D5, 4, 8);  // JSL $00AA63: expand into $7F:0000
    GEN_JSL(0x0097D5, 0x00AA63, bank_00_AA63_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x0097D9, 1, 4);  // PLB: DB = $00
    gen_plb(ctx);
    STEP00(0x0097DA, 1, 5);  // PLY
    gen_ply16(ctx);
    STEP00(0x0097DB, 3, 3);  // LDA #$0094
    gen_lda16(ctx, 0x0094);
    STEP00(0x0097DE, 4, 8);  // JSL $0097E6
    GEN_JSL(0x0097DE, 0x0097E6, bank_00_97E6_M0X0, nullptr, nullptr, nullptr);
    STEP00(0x0097E2, 2, 3);  // BRA $9779
    goto next_record;
end_of_list:
    STEP00(0x0097E4, 1, 4);  // PLB: DB = $40
    gen_plb(ctx);
    STEP00(0x0097E5, 1, 6);  // RTL
    GEN_RTL(0x0097E5);
}
