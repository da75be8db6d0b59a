// Background-layer set-up, two pairs of twin routines: $95BC (BG1) and
// $966C (BG3) fill the low nibble of their character-base register,
// $9615 (BG2) and $96C5 (BG4) the high one. From the screen size in A, the
// character base in X and the tilemap base in Y each writes the tilemap
// register, its nibble of the character-base register (the other layer's
// kept through the RAM copy), zero to both scroll registers, and keeps RAM
// copies. Twins differ only in addresses; each pair is one helper here.
#include "src/gen/bank00_8b00/bodies.h"
#include "src/gen/bank00_a400/step00.h"

namespace {

// The data operands of one layer.
struct layer_operands {
    uint16_t size_copy;   // A & 3
    uint16_t nba_copy;    // RAM copy of BG12NBA or BG34NBA
    uint16_t x_copy;      // character base
    uint16_t y_copy;      // tilemap base
    uint16_t sc_copy;     // RAM copy of BGnSC
    uint32_t sc;          // BGnSC
    uint32_t nba;         // BG12NBA or BG34NBA
    uint32_t hofs, vofs;  // scroll registers
    uint16_t clear_a, clear_b;
};

constexpr layer_operands bg1 = {0x60A9, 0x6054, 0x6099, 0x60A1, 0x6050, 0x002107,
                                0x00210B, 0x00210D, 0x00210E, 0x606F, 0x6073};
constexpr layer_operands bg2 = {0x60AA, 0x6054, 0x609B, 0x60A3, 0x6051, 0x002108,
                                0x00210B, 0x00210F, 0x002110, 0x6077, 0x607B};
constexpr layer_operands bg3 = {0x60AB, 0x6055, 0x609D, 0x60A5, 0x6052, 0x002109,
                                0x00210C, 0x002111, 0x002112, 0x607F, 0x6083};
constexpr layer_operands bg4 = {0x60AC, 0x6055, 0x609F, 0x60A7, 0x6053, 0x00210A,
                                0x00210C, 0x002113, 0x002114, 0x6085, 0x6087};

// The scroll registers and the two cleared words, the same in every layer
// routine from the LDA #$00 at `at`; then PLP and RTL.
int32_t layer_tail(snes_cpu_context* ctx, gen_frame& f, uint32_t at, const layer_operands& l) {
    int32_t gen_exit = 0;
    STEP00(at, 2, 2);  // LDA #$00
    gen_lda8(ctx, 0x00);
    STEP00(at + 2, 4, 5);  // STA HOFS, low then high byte
    gen_write8(ctx, l.hofs, uint8_t(ctx->A));
    STEP00(at + 6, 4, 5);
    gen_write8(ctx, l.hofs, uint8_t(ctx->A));
    STEP00(at + 10, 4, 5);  // STA VOFS twice
    gen_write8(ctx, l.vofs, uint8_t(ctx->A));
    STEP00(at + 14, 4, 5);
    gen_write8(ctx, l.vofs, uint8_t(ctx->A));
    STEP00(at + 18, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP00(at + 20, 3, 5);  // STZ
    gen_write16(ctx, gen_ea_abs(ctx, l.clear_a), 0);
    STEP00(at + 23, 3, 5);  // STZ
    gen_write16(ctx, gen_ea_abs(ctx, l.clear_b), 0);
    STEP00(at + 26, 1, 4);  // PLP
    gen_plp(ctx);
    STEP00(at + 27, 1, 6);  // RTL
    GEN_RTL(at + 27);
}

// BG1 and BG3: the character base shifted down into the low nibble.
int32_t layer_low_nibble(snes_cpu_context* ctx, gen_frame& f, uint32_t e, const layer_operands& l) {
    int32_t gen_exit = 0;
    STEP00(e, 1, 3);  // PHP
    gen_php(ctx);
    STEP00(e + 1, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(e + 3, 2, 2);  // AND #$03: screen size
    gen_and8(ctx, 0x03);
    STEP00(e + 5, 2, 3);  // STA $B6
    gen_write8(ctx, gen_ea_dp(ctx, 0xB6), uint8_t(ctx->A));
    STEP00(e + 7, 3, 4);  // STA size copy
    gen_write8(ctx, gen_ea_abs(ctx, l.size_copy), uint8_t(ctx->A));
    STEP00(e + 10, 3, 4);  // LDA nba copy
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, l.nba_copy)));
    STEP00(e + 13, 2, 2);  // AND #$F0: the other layer's nibble stays
    gen_and8(ctx, 0xF0);
    STEP00(e + 15, 3, 4);  // STA nba copy
    gen_write8(ctx, gen_ea_abs(ctx, l.nba_copy), uint8_t(ctx->A));
    STEP00(e + 18, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP00(e + 20, 1, 2);  // TXA
    gen_txa(ctx);
    STEP00(e + 21, 3, 5);  // STA x copy
    gen_write16(ctx, gen_ea_abs(ctx, l.x_copy), ctx->A);
    STEP00(e + 24, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(e + 26, 1, 3);  // XBA
    gen_xba(ctx);
    for (uint32_t i = 0; i < 4; i++) {
        STEP00(e + 27 + i, 1, 2);  // LSR A
        gen_shift_a8(ctx, gen_lsr8);
    }
    STEP00(e + 31, 3, 4);  // ORA nba copy
    gen_ora8(ctx, gen_read8(ctx, gen_ea_abs(ctx, l.nba_copy)));
    STEP00(e + 34, 3, 4);  // STA nba copy
    gen_write8(ctx, gen_ea_abs(ctx, l.nba_copy), uint8_t(ctx->A));
    STEP00(e + 37, 4, 5);  // STA BG12NBA / BG34NBA
    gen_write8(ctx, l.nba, uint8_t(ctx->A));
    STEP00(e + 41, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP00(e + 43, 1, 2);  // TYA
    gen_tya(ctx);
    STEP00(e + 44, 3, 5);  // STA y copy
    gen_write16(ctx, gen_ea_abs(ctx, l.y_copy), ctx->A);
    STEP00(e + 47, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(e + 49, 1, 3);  // XBA
    gen_xba(ctx);
    STEP00(e + 50, 2, 2);  // AND #$FC
    gen_and8(ctx, 0xFC);
    STEP00(e + 52, 2, 3);  // ORA $B6
    gen_ora8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0xB6)));
    STEP00(e + 54, 3, 4);  // STA sc copy
    gen_write8(ctx, gen_ea_abs(ctx, l.sc_copy), uint8_t(ctx->A));
    STEP00(e + 57, 4, 5);  // STA BGnSC
    gen_write8(ctx, l.sc, uint8_t(ctx->A));
    return layer_tail(ctx, f, e + 61, l);
}

// BG2 and BG4: the character base's top nibble as it stands.
int32_t layer_high_nibble(snes_cpu_context* ctx, gen_frame& f, uint32_t e, const layer_operands& l) {
    int32_t gen_exit = 0;
    STEP00(e, 1, 3);  // PHP
    gen_php(ctx);
    STEP00(e + 1, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(e + 3, 2, 2);  // AND #$03: screen size
    gen_and8(ctx, 0x03);
    STEP00(e + 5, 2, 3);  // STA $B6
    gen_write8(ctx, gen_ea_dp(ctx, 0xB6), uint8_t(ctx->A));
    STEP00(e + 7, 3, 4);  // STA size copy
    gen_write8(ctx, gen_ea_abs(ctx, l.size_copy), uint8_t(ctx->A));
    STEP00(e + 10, 3, 4);  // LDA nba copy
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, l.nba_copy)));
    STEP00(e + 13, 2, 2);  // AND #$0F: the other layer's nibble stays
    gen_and8(ctx, 0x0F);
    STEP00(e + 15, 3, 4);  // STA nba copy
    gen_write8(ctx, gen_ea_abs(ctx, l.nba_copy), uint8_t(ctx->A));
    STEP00(e + 18, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP00(e + 20, 1, 2);  // TXA
    gen_txa(ctx);
    STEP00(e + 21, 3, 5);  // STA x copy
    gen_write16(ctx, gen_ea_abs(ctx, l.x_copy), ctx->A);
    STEP00(e + 24, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(e + 26, 1, 3);  // XBA
    gen_xba(ctx);
    STEP00(e + 27, 2, 2);  // AND #$F0
    gen_and8(ctx, 0xF0);
    STEP00(e + 29, 3, 4);  // ORA nba copy
    gen_ora8(ctx, gen_read8(ctx, gen_ea_abs(ctx, l.nba_copy)));
    STEP00(e + 32, 3, 4);  // STA nba copy
    gen_write8(ctx, gen_ea_abs(ctx, l.nba_copy), uint8_t(ctx->A));
    STEP00(e + 35, 4, 5);  // STA BG12NBA / BG34NBA
    gen_write8(ctx, l.nba, uint8_t(ctx->A));
    STEP00(e + 39, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP00(e + 41, 1, 2);  // TYA
    gen_tya(ctx);
    STEP00(e + 42, 3, 5);  // STA y copy
    gen_write16(ctx, gen_ea_abs(ctx, l.y_copy), ctx->A);
    STEP00(e + 45, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP00(e + 47, 1, 3);  // XBA
    gen_xba(ctx);
    STEP00(e + 48, 2, 2);  // AND #$FC
    gen_and8(ctx, 0xFC);
    STEP00(e + 50, 2, 3);  // ORA $B6
    gen_ora8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0xB6)));
    STEP00(e + 52, 3, 4);  // STA sc copy
    gen_write8(ctx, gen_ea_abs(ctx, l.sc_copy), uint8_t(ctx->A));
    STEP00(e + 55, 4, 5);  // STA BGnSC
    gen_write8(ctx, l.sc, uint8_t(ctx->A));
    return layer_tail(ctx, f, e + 59, l);
}

}  // namespace

int32_t bank_00_95BC_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_95BC_M0X0", 0x95BC);
    return layer_low_nibble(ctx, f, 0x0095BC, bg1);
}

int32_t bank_00_9615_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_9615_M0X0", 0x9615);
    return layer_high_nibble(ctx, f, 0x009615, bg2);
}

int32_t bank_00_966C_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_966C_M0X0", 0x966C);
    return layer_low_nibble(ctx, f, 0x00966C, bg3);
}

int32_t bank_00_96C5_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_96C5_M0X0", 0x96C5);
    return layer_high_nibble(ctx, f, 0x0096C5, bg4);
}
