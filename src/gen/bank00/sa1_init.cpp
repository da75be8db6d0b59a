// $00:8239: brings up the SA-1 from the main CPU: holds its processor in
// reset, sets its interrupt, ROM-mapping, BW-RAM and write-protection
// registers, presets four BW-RAM words, points its reset vector at $00:8294
// and releases it; then restores DB and P and returns long.
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/gen_frame.h"

namespace {

#define STEP(site, length, cycles) GEN_STEP(site, uint32_t((site) - 0x8000), length, cycles)

struct register_store {
    uint16_t at;
    uint16_t reg;
    int16_t value;  // -1: STZ, else LDA #value / STA
};

// From $8243, in listing order.
constexpr register_store sa1_registers[11] = {
    {0x8243, 0x2200, 0x20}, {0x8248, 0x2201, -1},   {0x824B, 0x2202, 0xA0}, {0x8250, 0x2220, -1},
    {0x8253, 0x2221, 0x01}, {0x8258, 0x2222, 0x02}, {0x825D, 0x2223, 0x03}, {0x8262, 0x2224, 0x03},
    {0x8267, 0x2228, 0x02}, {0x826C, 0x2226, 0x80}, {0x8271, 0x2229, 0xFF},
};

// Both variants: the routine sets its own widths first and P comes back
// from the stack, so nothing depends on the widths it was entered with.
int32_t sa1_init(snes_cpu_context* ctx, const char* name) {
    GEN_ENTER(name, 0x8239);
    STEP(0x008239, 1, 3);  // PHP
    gen_php(ctx);
    STEP(0x00823A, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP(0x00823C, 2, 3);  // REP #$10
    gen_rep(ctx, 0x10);
    STEP(0x00823E, 1, 3);  // PHB
    gen_phb(ctx);
    STEP(0x00823F, 2, 2);  // LDA #$00
    gen_lda8(ctx, 0x00);
    STEP(0x008241, 1, 3);  // PHA
    gen_pha8(ctx);
    STEP(0x008242, 1, 4);  // PLB: DB = $00
    gen_plb(ctx);
    for (const register_store& r : sa1_registers) {
        if (r.value < 0) {
            STEP(r.at, 3, 4);  // STZ reg
            gen_write8(ctx, gen_ea_abs(ctx, r.reg), 0);
            continue;
        }
        STEP(r.at, 2, 2);  // LDA #value
        gen_lda8(ctx, uint8_t(r.value));
        STEP(uint16_t(r.at + 2), 3, 4);  // STA reg
        gen_write8(ctx, gen_ea_abs(ctx, r.reg), uint8_t(ctx->A));
    }
    STEP(0x008276, 3, 3);  // LDX #$0000
    gen_ldx16(ctx, 0x0000);
    STEP(0x008279, 3, 5);  // STX $72A4
    gen_write16(ctx, gen_ea_abs(ctx, 0x72A4), ctx->X);
    STEP(0x00827C, 3, 5);  // STX $72A2
    gen_write16(ctx, gen_ea_abs(ctx, 0x72A2), ctx->X);
    STEP(0x00827F, 3, 3);  // LDX #$FFFF
    gen_ldx16(ctx, 0xFFFF);
    STEP(0x008282, 3, 5);  // STX $72AC
    gen_write16(ctx, gen_ea_abs(ctx, 0x72AC), ctx->X);
    STEP(0x008285, 3, 5);  // STX $72AE
    gen_write16(ctx, gen_ea_abs(ctx, 0x72AE), ctx->X);
    STEP(0x008288, 3, 3);  // LDX #$8294
    gen_ldx16(ctx, 0x8294);
    STEP(0x00828B, 3, 5);  // STX $2203: the SA-1's reset vector
    gen_write16(ctx, gen_ea_abs(ctx, 0x2203), ctx->X);
    STEP(0x00828E, 3, 4);  // STZ $2200: the SA-1 starts at $00:8294
    gen_write8(ctx, gen_ea_abs(ctx, 0x2200), 0);
    STEP(0x008291, 1, 4);  // PLB
    gen_plb(ctx);
    STEP(0x008292, 1, 4);  // PLP
    gen_plp(ctx);
    STEP(0x008293, 1, 6);  // RTL
    GEN_RTL(0x008293);
}

}  // namespace

int32_t SA1_Init_M0X0(snes_cpu_context* ctx) { return sa1_init(ctx, "SA1_Init_M0X0"); }
int32_t SA1_Init_M1X1(snes_cpu_context* ctx) { return sa1_init(ctx, "SA1_Init_M1X1"); }
