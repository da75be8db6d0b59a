// $00:8000, the game's reset routine: native mode, interrupts off, stack
// page clear, S and D placed, the SA-1 started, BW-RAM cleared, every
// picture-unit and CPU I/O register set with the game's copy bytes, work
// RAM above $2000 cleared, a 36-byte table copied, the sound start-up and
// the warm-reset check run, then the game's main program at $C1:0012 in the
// interpreter.
//
// Every instruction is guarded (watchdog, ROM-map check, deadline), each
// pass of the table copy again, so the routine can yield before any of
// them; the block moves also test the deadline between bytes.
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/bank00/table_callee.h"
#include "src/gen/gen_frame.h"

namespace {

#define STEP(site, length, cycles) GEN_STEP(site, uint32_t((site) - 0x8000), length, cycles)

// One byte store of the initialisation, in order; `load` marks an LDA #value
// in front of it (the other stores of a non-zero value reuse A).
struct init_store {
    uint16_t address;
    uint8_t value;
    uint8_t load;
};

constexpr init_store picture_init[] = {
    {0x2100, 0x80, 1}, {0x604C, 0x80, 0}, {0x6097, 0x80, 0}, {0x602E, 0, 0}, {0x602F, 0, 0},
    {0x2101, 0, 0},    {0x604D, 0, 0},    {0x2102, 0, 0},    {0x2103, 0, 0}, {0x2105, 0, 0},
    {0x604E, 0, 0},    {0x2106, 0, 0},    {0x604F, 0, 0},    {0x2107, 0, 0}, {0x6050, 0, 0},
    {0x2108, 0, 0},    {0x6051, 0, 0},    {0x2109, 0, 0},    {0x6052, 0, 0}, {0x210A, 0, 0},
    {0x6053, 0, 0},    {0x210B, 0, 0},    {0x6054, 0, 0},    {0x210C, 0, 0}, {0x6055, 0, 0},
    {0x210D, 0, 0},    {0x210D, 0, 0},    {0x606F, 0, 0},    {0x210E, 0, 0}, {0x210E, 0, 0},
    {0x6073, 0, 0},    {0x210F, 0, 0},    {0x210F, 0, 0},    {0x6077, 0, 0}, {0x2110, 0, 0},
    {0x2110, 0, 0},    {0x607B, 0, 0},    {0x2111, 0, 0},    {0x2111, 0, 0}, {0x607F, 0, 0},
    {0x2112, 0, 0},    {0x2112, 0, 0},    {0x6083, 0, 0},    {0x2113, 0, 0}, {0x2113, 0, 0},
    {0x6085, 0, 0},    {0x2114, 0, 0},    {0x2114, 0, 0},    {0x6087, 0, 0}, {0x2115, 0x80, 1},
    {0x2116, 0, 0},    {0x2117, 0, 0},    {0x211A, 0, 0},    {0x6089, 0xFF, 1}, {0x608A, 0xFF, 0},
    {0x211B, 0, 0},    {0x211B, 0x01, 1}, {0x211C, 0, 0},    {0x211C, 0, 0}, {0x211D, 0, 0},
    {0x211D, 0, 0},    {0x211E, 0, 0},    {0x211E, 0x01, 1}, {0x211F, 0, 0}, {0x211F, 0, 0},
    {0x2120, 0, 0},    {0x2120, 0, 0},    {0x2121, 0, 0},    {0x2123, 0, 0}, {0x6056, 0, 0},
    {0x2124, 0, 0},    {0x6057, 0, 0},    {0x2125, 0, 0},    {0x6058, 0, 0}, {0x2126, 0, 0},
    {0x6059, 0, 0},    {0x2127, 0, 0},    {0x605A, 0, 0},    {0x2128, 0, 0}, {0x605B, 0, 0},
    {0x2129, 0, 0},    {0x605C, 0, 0},    {0x212A, 0, 0},    {0x605D, 0, 0}, {0x212B, 0, 0},
    {0x605E, 0, 0},    {0x212C, 0x17, 1}, {0x605F, 0x17, 0}, {0x212D, 0, 0}, {0x6060, 0, 0},
    {0x212E, 0, 0},    {0x6061, 0, 0},    {0x212F, 0, 0},    {0x6062, 0, 0}, {0x2130, 0, 0},
    {0x6063, 0, 0},    {0x2131, 0, 0},    {0x6064, 0, 0},    {0x2132, 0xE0, 1}, {0x6065, 0, 0},
    {0x6067, 0, 0},    {0x6069, 0, 0},    {0x606B, 0, 0},    {0x2133, 0, 0}, {0x6066, 0, 0},
};
constexpr init_store io_init[] = {
    {0x4200, 0, 0}, {0x6002, 0, 0}, {0x4202, 0xFF, 1}, {0x4202, 0, 0}, {0x4203, 0, 0}, {0x4204, 0, 0},
    {0x4205, 0, 0}, {0x4206, 0, 0}, {0x4207, 0, 0},    {0x4208, 0, 0}, {0x4209, 0, 0}, {0x420A, 0, 0},
    {0x420B, 0, 0}, {0x420C, 0, 0}, {0x6003, 0, 0},    {0x420D, 0, 0},
};
static_assert(sizeof picture_init / sizeof picture_init[0] == 105, "112 instructions after the SEP");
static_assert(sizeof io_init / sizeof io_init[0] == 16, "17 instructions");

// In the helpers below: one instruction's guard and base charge. A guard
// that ends the body leaves the helper with 1, the body's result in *exit.
#define HELPER_STEP(site, length, cycles)                                                    \
    do {                                                                                     \
        if (gen_guard(ctx, &f, site, uint32_t((site) - 0x8000), length, exit) != 0) return 1; \
        gen_charge(ctx, cycles);                                                             \
    } while (0)

// From `site`: STZ abs, or LDA #value / STA abs, all 8-bit through DB.
int init_stores(snes_cpu_context* ctx, const gen_frame& f, uint16_t site, const init_store* stores, uint32_t count,
                int32_t* exit) {
    for (uint32_t i = 0; i < count; i++) {
        const init_store& s = stores[i];
        if (s.load != 0) {
            HELPER_STEP(site, 2, 2);
            gen_lda8(ctx, s.value);
            site = uint16_t(site + 2);
        }
        HELPER_STEP(site, 3, 4);
        gen_write8(ctx, gen_ea_abs(ctx, s.address), s.value == 0 ? 0 : uint8_t(ctx->A));
        site = uint16_t(site + 3);
    }
    return 0;
}

// From `site`, 16-bit: a zero word stored at `seed`, then a block move
// within `bank` from X to Y = X + 1 that carries it through count + 1 bytes.
int clear_block(snes_cpu_context* ctx, const gen_frame& f, uint16_t site, uint32_t seed, uint16_t x,
                uint16_t count, uint8_t bank, int32_t* exit) {
    HELPER_STEP(site, 3, 3);  // LDA #$0000
    gen_lda16(ctx, 0x0000);
    HELPER_STEP(site + 3u, 4, 6);  // STA long
    gen_write16(ctx, seed, ctx->A);
    HELPER_STEP(site + 7u, 3, 3);  // LDX #x
    gen_ldx16(ctx, x);
    HELPER_STEP(site + 10u, 3, 3);  // LDY #x + 1
    gen_ldy16(ctx, uint16_t(x + 1));
    HELPER_STEP(site + 13u, 3, 3);  // LDA #count
    gen_lda16(ctx, count);
    HELPER_STEP(site + 16u, 3, 7);  // MVN bank,bank
    return gen_mvn(ctx, site + 16u, bank, bank, exit);
}

constexpr uint16_t bank40_zero_words[4] = {0x6014, 0x6028, 0x60AD, 0x60B1};

int32_t reset(snes_cpu_context* ctx, const char* name) {
    GEN_ENTER(name, 0x8000);
    STEP(0x008000, 1, 2);  // CLC
    gen_clc(ctx);
    STEP(0x008001, 1, 2);  // XCE: native mode
    gen_xce(ctx);
    STEP(0x008002, 2, 3);  // SEP #$30
    gen_sep(ctx, 0x30);
    STEP(0x008004, 3, 4);  // STZ $4200
    gen_write8(ctx, gen_ea_abs(ctx, 0x4200), 0);
    STEP(0x008007, 2, 3);  // REP #$30
    gen_rep(ctx, 0x30);
    // The stack page, through the low mirror of $7E.
    if (clear_block(ctx, f, 0x8009, 0x7E1F00, 0x1F00, 0x00FE, 0x00, &gen_exit) != 0) return gen_exit;
    STEP(0x00801C, 3, 3);  // LDX #$1FFF
    gen_ldx16(ctx, 0x1FFF);
    STEP(0x00801F, 1, 2);  // TXS
    gen_txs(ctx);
    STEP(0x008020, 3, 3);  // LDA #$3600
    gen_lda16(ctx, 0x3600);
    STEP(0x008023, 1, 2);  // TCD
    gen_tcd(ctx);
    STEP(0x008024, 4, 8);  // JSL $008239: SA-1 start-up
    GEN_JSL(0x008024, 0x008239, SA1_Init_M0X0, nullptr, nullptr, SA1_Init_M1X1);
    STEP(0x008028, 1, 3);  // PHB
    gen_phb(ctx);
    // BW-RAM.
    if (clear_block(ctx, f, 0x8029, 0x406000, 0x6000, 0x1FFD, 0x40, &gen_exit) != 0) return gen_exit;
    STEP(0x00803C, 1, 4);  // PLB
    gen_plb(ctx);
    STEP(0x00803D, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    if (init_stores(ctx, f, 0x803F, picture_init, sizeof picture_init / sizeof picture_init[0], &gen_exit) != 0)
        return gen_exit;
    if (init_stores(ctx, f, 0x8188, io_init, sizeof io_init / sizeof io_init[0], &gen_exit) != 0) return gen_exit;
    STEP(0x0081BA, 3, 3);  // LDX #$8375: the IRQ's code address
    gen_ldx16(ctx, 0x8375);
    STEP(0x0081BD, 3, 5);  // STX $6016
    gen_write16(ctx, gen_ea_abs(ctx, 0x6016), ctx->X);
    STEP(0x0081C0, 3, 3);  // LDX #$0000
    gen_ldx16(ctx, 0x0000);
    STEP(0x0081C3, 3, 5);  // STX $6018
    gen_write16(ctx, gen_ea_abs(ctx, 0x6018), ctx->X);
    STEP(0x0081C6, 2, 3);  // REP #$30
    gen_rep(ctx, 0x30);
    // Work RAM above $2000.
    if (clear_block(ctx, f, 0x81C8, 0x7E2000, 0x2000, 0xDFEE, 0x7E, &gen_exit) != 0) return gen_exit;
    STEP(0x0081DB, 3, 5);  // PEA $4040
    gen_pea(ctx, 0x4040);
    STEP(0x0081DE, 1, 4);  // PLB
    gen_plb(ctx);
    STEP(0x0081DF, 1, 4);  // PLB: DB = $40
    gen_plb(ctx);
    STEP(0x0081E0, 3, 3);  // LDX #$0000
    gen_ldx16(ctx, 0x0000);
copy_word:
    STEP(0x0081E3, 4, 6);  // LDA $008216,X
    gen_lda16(ctx, gen_read16(ctx, gen_ea_long_x(ctx, 0x008216)));
    STEP(0x0081E7, 4, 6);  // STA $7E0220,X
    gen_write16(ctx, gen_ea_long_x(ctx, 0x7E0220), ctx->A);
    STEP(0x0081EB, 1, 2);  // INX
    gen_inx(ctx);
    STEP(0x0081EC, 1, 2);  // INX
    gen_inx(ctx);
    STEP(0x0081ED, 3, 3);  // CPX #$0023
    gen_cmp16(ctx, ctx->X, 0x0023);
    STEP(0x0081F0, 2, 2);  // BCC $81E3
    GEN_BRANCH(ctx->flag_c == 0, copy_word);
    for (uint32_t i = 0; i < 4; i++) {
        STEP(0x0081F2 + 3 * i, 3, 5);  // STZ abs, 16-bit, in bank $40
        gen_write16(ctx, gen_ea_abs(ctx, bank40_zero_words[i]), 0);
    }
    STEP(0x0081FE, 4, 8);  // JSL $00DD61: sound start-up
    GEN_JSL(0x0081FE, 0x00DD61, table_callee(0x00DD61, 0), nullptr, nullptr, nullptr);
    STEP(0x008202, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP(0x008204, 2, 2);  // LDA #$01
    gen_lda8(ctx, 0x01);
    STEP(0x008206, 3, 4);  // STA $6002 (bank $40: BW-RAM)
    gen_write8(ctx, gen_ea_abs(ctx, 0x6002), uint8_t(ctx->A));
    STEP(0x008209, 3, 4);  // STA $4200 (bank $40: BW-RAM, not NMITIMEN)
    gen_write8(ctx, gen_ea_abs(ctx, 0x4200), uint8_t(ctx->A));
    STEP(0x00820C, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP(0x00820E, 4, 8);  // JSL $00A411: warm-reset check
    GEN_JSL(0x00820E, 0x00A411, table_callee(0x00A411, 0), nullptr, nullptr, nullptr);
    STEP(0x008212, 4, 4);  // JML $C10012: the main program, interpreted
    GEN_JML_NO_BODY(0x008212, 0xC10012);
}

}  // namespace

int32_t I_RESET_M0X0(snes_cpu_context* ctx) { return reset(ctx, "I_RESET_M0X0"); }
int32_t I_RESET_M1X1(snes_cpu_context* ctx) { return reset(ctx, "I_RESET_M1X1"); }
