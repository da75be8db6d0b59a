// $C1:2FED: with a timer interrupt enabled (bits 4-5 of the NMITIMEN shadow
// $6002), colours 0-47 go from $40:6300 to CGRAM by DMA channel 2 and BG1's
// screen base and scroll, the window, colour-math, mosaic and screen
// registers, SETINI and INIDISP are reloaded from their shadows.
#include "src/gen/bank01_c1/bodies.h"
#include "src/gen/gen_frame.h"

// Bank $C1: the ROM offset is $10000 + the address.
#define STEPC1(address, length, cycles) GEN_STEP(0xC10000u | (address), 0x10000u + (address), length, cycles)

namespace {

struct shadow_store {
    uint16_t shadow, reg;
};

// Register loads in their order: LDA shadow; STA register, 6 bytes a pair.
const shadow_store reloads[14] = {
    {0x6058, 0x2125}, {0x6063, 0x2130}, {0x604F, 0x2106}, {0x6056, 0x2123}, {0x6057, 0x2124},
    {0x6058, 0x2125}, {0x6059, 0x2126}, {0x605A, 0x2127}, {0x605B, 0x2128}, {0x605C, 0x2129},
    {0x6066, 0x2133}, {0x605F, 0x212C}, {0x6060, 0x212D}, {0x604C, 0x2100},
};

// The colour DMA's stores in order: immediate (or STZ when `zero`), register.
struct dma_store {
    uint8_t value;
    bool zero;
    uint16_t reg;
};
const dma_store colour_dma[] = {
    {0x60, false, 0x4325}, {0x00, true, 0x4326},  {0x00, false, 0x4322}, {0x63, false, 0x4323},
    {0x40, false, 0x4324}, {0x22, false, 0x4321}, {0x00, true, 0x4320},  {0x00, true, 0x2121},
    {0x04, false, 0x420B},
};

}  // namespace

int32_t bank_C1_2FED_M1X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_C1_2FED_M1X0", 0x2FED);
    STEPC1(0x2FED, 1, 3);
    gen_php(ctx);
    STEPC1(0x2FEE, 2, 3);
    gen_sep(ctx, 0x20);
    STEPC1(0x2FF0, 3, 4);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, 0x6002)));
    STEPC1(0x2FF3, 2, 2);
    gen_and8(ctx, 0x30);
    STEPC1(0x2FF5, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, reload);
    STEPC1(0x2FF7, 1, 4);
    gen_plp(ctx);
    STEPC1(0x2FF8, 1, 6);
    GEN_RTL(0xC12FF8);
reload: {
    uint16_t at = 0x2FF9;
    for (const dma_store& s : colour_dma) {
        if (!s.zero) {
            STEPC1(at, 2, 2);
            gen_lda8(ctx, s.value);
            at = uint16_t(at + 2);
        }
        STEPC1(at, 3, 4);
        gen_write8(ctx, gen_ea_abs(ctx, s.reg), s.zero ? 0 : uint8_t(ctx->A));
        at = uint16_t(at + 3);
    }
}
    STEPC1(0x3020, 3, 4);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, 0x6050)));
    STEPC1(0x3023, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x2107), uint8_t(ctx->A));
    STEPC1(0x3026, 4, 5);
    gen_lda8(ctx, gen_read8(ctx, 0x40001C));
    STEPC1(0x302A, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, shadow_scroll);
    {
        static const uint32_t sources[4] = {0x4036ED, 0x4036EE, 0x4036F1, 0x4036F2};
        for (uint16_t k = 0; k < 4; k++) {
            const uint16_t at = uint16_t(0x302C + 7 * k);
            STEPC1(at, 4, 5);
            gen_lda8(ctx, gen_read8(ctx, sources[k]));
            STEPC1(at + 4u, 3, 4);
            gen_write8(ctx, gen_ea_abs(ctx, k < 2 ? 0x210D : 0x210E), uint8_t(ctx->A));
        }
    }
    STEPC1(0x3048, 2, 3);
    goto registers;
shadow_scroll:
    for (uint16_t k = 0; k < 4; k++) {
        static const uint16_t sources[4] = {0x606F, 0x6070, 0x6073, 0x6074};
        // LDA #$58 between the two pairs: the next load replaces it.
        const uint16_t at = uint16_t(0x304A + 6 * k + (k >= 2 ? 2 : 0));
        if (k == 2) {
            STEPC1(0x3056, 2, 2);
            gen_lda8(ctx, 0x58);
        }
        STEPC1(at, 3, 4);
        gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, sources[k])));
        STEPC1(at + 3u, 3, 4);
        gen_write8(ctx, gen_ea_abs(ctx, k < 2 ? 0x210D : 0x210E), uint8_t(ctx->A));
    }
registers:
    for (uint16_t k = 0; k < 14; k++) {
        const uint16_t at = uint16_t(0x3064 + 6 * k);
        STEPC1(at, 3, 4);
        gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, reloads[k].shadow)));
        STEPC1(at + 3u, 3, 4);
        gen_write8(ctx, gen_ea_abs(ctx, reloads[k].reg), uint8_t(ctx->A));
    }
    STEPC1(0x30B8, 2, 3);
    gen_rep(ctx, 0x20);
    STEPC1(0x30BA, 1, 4);
    gen_plp(ctx);
    STEPC1(0x30BB, 1, 6);
    GEN_RTL(0xC130BB);
}
