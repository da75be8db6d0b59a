// $00:83CE: one tick of the brightness fade, then the direct-page shadows of
// the picture unit's registers uploaded: words, scroll pairs and, unless
// [$8A] bit 7 says otherwise, M7SEL and the Mode 7 matrix and centre.
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/gen_frame.h"

namespace {

#define STEP(site, length, cycles) GEN_STEP(site, uint32_t((site) - 0x8000), length, cycles)

struct shadow_store {
    uint8_t shadow;
    uint16_t reg;
};

// LDA dp / STA abs pairs, in listing order.
constexpr shadow_store word_uploads[14] = {
    {0x4C, 0x2100}, {0x4E, 0x2105}, {0x50, 0x2107}, {0x52, 0x2109}, {0x54, 0x210B},
    {0x56, 0x2123}, {0x57, 0x2124}, {0x59, 0x2126}, {0x5B, 0x2128}, {0x5D, 0x212A},
    {0x5F, 0x212C}, {0x61, 0x212E}, {0x63, 0x2130}, {0x65, 0x2132},
};
constexpr shadow_store scroll_uploads[12] = {
    {0x6F, 0x210D}, {0x70, 0x210D}, {0x73, 0x210E}, {0x74, 0x210E}, {0x77, 0x210F}, {0x78, 0x210F},
    {0x7B, 0x2110}, {0x7C, 0x2110}, {0x7F, 0x2111}, {0x80, 0x2111}, {0x83, 0x2112}, {0x84, 0x2112},
};
constexpr shadow_store mode7_uploads[13] = {
    {0x89, 0x211A}, {0x8B, 0x211F}, {0x8C, 0x211F}, {0x8D, 0x2120}, {0x8E, 0x2120},
    {0x8F, 0x211B}, {0x90, 0x211B}, {0x91, 0x211C}, {0x92, 0x211C}, {0x93, 0x211D},
    {0x94, 0x211D}, {0x95, 0x211E}, {0x96, 0x211E},
};

constexpr uint16_t words_at = 0x83FA;
constexpr uint16_t scrolls_at = 0x8442;
constexpr uint16_t mode7_at = 0x8482;

}  // namespace

int32_t bank_00_83CE_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_83CE_M0X0", 0x83CE);
    STEP(0x0083CE, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP(0x0083D0, 2, 3);  // LDA $2E: fade step
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x2E)));
    STEP(0x0083D2, 2, 2);  // BEQ $83F8
    GEN_BRANCH(ctx->flag_z != 0, uploads);
    STEP(0x0083D4, 2, 5);  // DEC $2F: countdown
    gen_dec_mem8(ctx, gen_ea_dp(ctx, 0x2F));
    STEP(0x0083D6, 2, 2);  // BPL $83F8
    GEN_BRANCH(ctx->flag_n == 0, uploads);
    STEP(0x0083D8, 2, 3);  // LDA $2D
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x2D)));
    STEP(0x0083DA, 2, 3);  // STA $2F: countdown reloaded from the period
    gen_write8(ctx, gen_ea_dp(ctx, 0x2F), uint8_t(ctx->A));
    STEP(0x0083DC, 2, 3);  // LDA $4C
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x4C)));
    STEP(0x0083DE, 2, 2);  // AND #$0F
    gen_and8(ctx, 0x0F);
    STEP(0x0083E0, 1, 2);  // CLC
    gen_clc(ctx);
    STEP(0x0083E1, 2, 3);  // ADC $2E
    gen_adc8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x2E)));
    STEP(0x0083E3, 2, 2);  // BPL $83EC
    GEN_BRANCH(ctx->flag_n == 0, not_blank);
    STEP(0x0083E5, 2, 2);  // LDA #$80: forced blank
    gen_lda8(ctx, 0x80);
    STEP(0x0083E7, 3, 4);  // STZ $6003
    gen_write8(ctx, gen_ea_abs(ctx, 0x6003), 0);
    STEP(0x0083EA, 2, 3);  // BRA $83F2 (always taken)
    goto fade_end;
not_blank:
    STEP(0x0083EC, 2, 2);  // CMP #$0F
    gen_cmp8(ctx, ctx->A, 0x0F);
    STEP(0x0083EE, 2, 2);  // BCC $83F6
    GEN_BRANCH(ctx->flag_c == 0, store);
    STEP(0x0083F0, 2, 2);  // LDA #$0F: full brightness
    gen_lda8(ctx, 0x0F);
fade_end:
    STEP(0x0083F2, 2, 3);  // STZ $2E
    gen_write8(ctx, gen_ea_dp(ctx, 0x2E), 0);
    STEP(0x0083F4, 2, 3);  // STZ $2F
    gen_write8(ctx, gen_ea_dp(ctx, 0x2F), 0);
store:
    STEP(0x0083F6, 2, 3);  // STA $4C
    gen_write8(ctx, gen_ea_dp(ctx, 0x4C), uint8_t(ctx->A));
uploads:
    STEP(0x0083F8, 2, 3);  // REP #$30
    gen_rep(ctx, 0x30);
    for (uint32_t i = 0; i < 14; i++) {
        const uint16_t at = uint16_t(words_at + 5 * i);
        STEP(at, 2, 4);  // LDA dp
        gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, word_uploads[i].shadow)));
        STEP(uint16_t(at + 2), 3, 5);  // STA abs
        gen_write16(ctx, gen_ea_abs(ctx, word_uploads[i].reg), ctx->A);
    }
    STEP(0x008440, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    for (uint32_t i = 0; i < 12; i++) {
        const uint16_t at = uint16_t(scrolls_at + 5 * i);
        STEP(at, 2, 3);
        gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, scroll_uploads[i].shadow)));
        STEP(uint16_t(at + 2), 3, 4);
        gen_write8(ctx, gen_ea_abs(ctx, scroll_uploads[i].reg), uint8_t(ctx->A));
    }
    STEP(0x00847E, 2, 3);  // LDA $8A
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x8A)));
    STEP(0x008480, 2, 2);  // BMI $84C3: Mode 7 left alone this call
    GEN_BRANCH(ctx->flag_n != 0, done);
    for (uint32_t i = 0; i < 13; i++) {
        const uint16_t at = uint16_t(mode7_at + 5 * i);
        STEP(at, 2, 3);
        gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, mode7_uploads[i].shadow)));
        STEP(uint16_t(at + 2), 3, 4);
        gen_write8(ctx, gen_ea_abs(ctx, mode7_uploads[i].reg), uint8_t(ctx->A));
    }
done:
    STEP(0x0084C3, 1, 6);  // RTS
    GEN_RTS(0x0084C3);
}
