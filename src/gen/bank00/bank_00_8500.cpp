// $00:8500: reads both controllers (held, new and triggered buttons with
// auto-repeat), then tests the reset combination: a restart through the
// reset routine at $00:8000, or a resume through $00:9404.
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/bank00/table_callee.h"
#include "src/gen/gen_frame.h"

namespace {

#define STEP(site, length, cycles) GEN_STEP(site, uint32_t((site) - 0x8000), length, cycles)

// Direct-page words and register of one pad.
struct pad_words {
    uint16_t at;  // first instruction after the width switch
    uint16_t joy;
    uint8_t held, fresh, triggered, counter;
};

// The controller part of one pad, from reading its register to the point
// where the next part begins. Returns 0 to go on, else 1 with *exit set.
int pad_update(snes_cpu_context* ctx, const gen_frame* fp, const pad_words& p, int32_t* exit) {
    const gen_frame& f = *fp;
    int32_t gen_exit = 0;
#define PAD_STEP(offset, length, cycles)                                                         \
    do {                                                                                         \
        const uint16_t site = uint16_t(p.at + (offset));                                         \
        if (gen_guard(ctx, &f, site, uint32_t(site - 0x8000), length, &gen_exit) != 0) {         \
            *exit = gen_exit;                                                                    \
            return 1;                                                                            \
        }                                                                                        \
        gen_charge(ctx, cycles);                                                                 \
    } while (0)
    PAD_STEP(0, 3, 5);  // LDA JOYn
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, p.joy)));
    PAD_STEP(3, 2, 4);  // STA $44
    gen_write16(ctx, gen_ea_dp(ctx, 0x44), ctx->A);
    PAD_STEP(5, 3, 3);  // AND #$000F: controller signature
    gen_and16(ctx, 0x000F);
    PAD_STEP(8, 2, 2);  // BEQ +2
    if (ctx->flag_z != 0) {
        gen_charge_more(ctx, 1);
    } else {
        PAD_STEP(10, 2, 4);  // STZ $44: not a standard pad, no buttons
        gen_write16(ctx, gen_ea_dp(ctx, 0x44), 0);
    }
    PAD_STEP(12, 2, 4);  // LDY held: p
    gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, p.held)));
    PAD_STEP(14, 1, 2);  // TYA
    gen_tya(ctx);
    PAD_STEP(15, 3, 3);  // EOR #$FFFF
    gen_eor16(ctx, 0xFFFF);
    PAD_STEP(18, 2, 4);  // AND $44
    gen_and16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x44)));
    PAD_STEP(20, 2, 4);  // STA new
    gen_write16(ctx, gen_ea_dp(ctx, p.fresh), ctx->A);
    PAD_STEP(22, 2, 4);  // LDA $44: c
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x44)));
    PAD_STEP(24, 2, 4);  // CMP held
    gen_cmp16(ctx, ctx->A, gen_read16(ctx, gen_ea_dp(ctx, p.held)));
    PAD_STEP(26, 2, 4);  // STA held
    gen_write16(ctx, gen_ea_dp(ctx, p.held), ctx->A);
    PAD_STEP(28, 2, 2);  // BEQ unchanged
    if (ctx->flag_z != 0) {
        gen_charge_more(ctx, 1);
        PAD_STEP(46, 2, 4);  // LDY counter
        gen_ldy16(ctx, gen_read16(ctx, gen_ea_dp(ctx, p.counter)));
        PAD_STEP(48, 2, 2);  // BEQ repeat
        if (ctx->flag_z != 0) {
            gen_charge_more(ctx, 1);
            PAD_STEP(56, 2, 4);  // STA triggered: the whole held word
            gen_write16(ctx, gen_ea_dp(ctx, p.triggered), ctx->A);
            PAD_STEP(58, 2, 4);  // LDA $42: repeat interval
            gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x42)));
            PAD_STEP(60, 2, 4);  // STA counter
            gen_write16(ctx, gen_ea_dp(ctx, p.counter), ctx->A);
            return 0;
        }
        PAD_STEP(50, 2, 7);  // DEC counter
        gen_dec_mem16(ctx, gen_ea_dp(ctx, p.counter));
        PAD_STEP(52, 2, 4);  // STZ triggered
        gen_write16(ctx, gen_ea_dp(ctx, p.triggered), 0);
        PAD_STEP(54, 2, 3);  // BRA next part
        return 0;
    }
    PAD_STEP(30, 2, 4);  // LDA new
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, p.fresh)));
    PAD_STEP(32, 2, 4);  // STA triggered
    gen_write16(ctx, gen_ea_dp(ctx, p.triggered), ctx->A);
    PAD_STEP(34, 1, 2);  // TYA
    gen_tya(ctx);
    PAD_STEP(35, 3, 3);  // AND #$0F00: a direction held before?
    gen_and16(ctx, 0x0F00);
    PAD_STEP(38, 2, 2);  // BNE next part
    if (ctx->flag_z == 0) {
        gen_charge_more(ctx, 1);
        return 0;
    }
    PAD_STEP(40, 2, 4);  // LDA $40: first delay
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x40)));
    PAD_STEP(42, 2, 4);  // STA counter
    gen_write16(ctx, gen_ea_dp(ctx, p.counter), ctx->A);
    PAD_STEP(44, 2, 3);  // BRA next part
    return 0;
#undef PAD_STEP
}

constexpr pad_words pad1 = {0x8502, 0x4218, 0x30, 0x38, 0x34, 0x3C};
constexpr pad_words pad2 = {0x8540, 0x421A, 0x32, 0x3A, 0x36, 0x3E};

}  // namespace

int32_t bank_00_8500_M1X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_8500_M1X0", 0x8500);
    STEP(0x008500, 2, 3);  // REP #$30
    gen_rep(ctx, 0x30);
    if (pad_update(ctx, &f, pad1, &gen_exit) != 0) return gen_exit;
    if (pad_update(ctx, &f, pad2, &gen_exit) != 0) return gen_exit;
    STEP(0x00857E, 2, 4);  // LDA $28
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x28)));
    STEP(0x008580, 2, 2);  // BNE $85D0
    GEN_BRANCH(ctx->flag_z == 0, done);
    STEP(0x008582, 3, 5);  // LDA $604B
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x604B)));
    STEP(0x008585, 2, 2);  // BMI $85D0
    GEN_BRANCH(ctx->flag_n != 0, done);
    STEP(0x008587, 3, 5);  // LDA $6030
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x6030)));
    STEP(0x00858A, 3, 3);  // AND #$3030: Select, Start, L, R
    gen_and16(ctx, 0x3030);
    STEP(0x00858D, 3, 3);  // CMP #$3030
    gen_cmp16(ctx, ctx->A, 0x3030);
    STEP(0x008590, 2, 2);  // BNE $85D0
    GEN_BRANCH(ctx->flag_z == 0, done);
    STEP(0x008592, 4, 6);  // LDA $00B87E
    gen_lda16(ctx, gen_read16(ctx, 0x00B87E));
    STEP(0x008596, 2, 2);  // BEQ restart
    GEN_BRANCH(ctx->flag_z != 0, restart);
    STEP(0x008598, 4, 6);  // LDA $405E18
    gen_lda16(ctx, gen_read16(ctx, 0x405E18));
    STEP(0x00859C, 2, 2);  // BEQ restart
    GEN_BRANCH(ctx->flag_z != 0, restart);
    STEP(0x00859E, 3, 5);  // LDA $72E0
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x72E0)));
    STEP(0x0085A1, 2, 2);  // BEQ $85D0
    GEN_BRANCH(ctx->flag_z != 0, done);
    STEP(0x0085A3, 3, 5);  // STZ $60AF
    gen_write16(ctx, gen_ea_abs(ctx, 0x60AF), 0);
    STEP(0x0085A6, 3, 5);  // STZ $60B1
    gen_write16(ctx, gen_ea_abs(ctx, 0x60B1), 0);
    STEP(0x0085A9, 2, 4);  // STZ $2E
    gen_write16(ctx, gen_ea_dp(ctx, 0x2E), 0);
    STEP(0x0085AB, 2, 7);  // INC $2F
    gen_inc_mem16(ctx, gen_ea_dp(ctx, 0x2F));
    STEP(0x0085AD, 3, 3);  // LDX #$0001
    gen_ldx16(ctx, 0x0001);
    STEP(0x0085B0, 4, 4);  // JML $009404
    {
        const compiled_body_fn resume = table_callee(0x009404, 0);
        if (resume != nullptr) GEN_TAIL_LONG(0x00, resume);
        GEN_JML_NO_BODY(0x0085B0, 0x009404);
    }
restart:
    STEP(0x0085B4, 3, 5);  // STZ $60AF
    gen_write16(ctx, gen_ea_abs(ctx, 0x60AF), 0);
    STEP(0x0085B7, 3, 5);  // STZ $60B1
    gen_write16(ctx, gen_ea_abs(ctx, 0x60B1), 0);
    STEP(0x0085BA, 4, 8);  // JSL $00A5D2: forced blank
    GEN_JSL(0x0085BA, 0x00A5D2, table_callee(0x00A5D2, 0), table_callee(0x00A5D2, 1), table_callee(0x00A5D2, 2),
            table_callee(0x00A5D2, 3));
    STEP(0x0085BE, 3, 5);  // STZ $6002: NMITIMEN shadow
    gen_write16(ctx, gen_ea_abs(ctx, 0x6002), 0);
    STEP(0x0085C1, 2, 3);  // SEP #$20
    gen_sep(ctx, 0x20);
    STEP(0x0085C3, 3, 4);  // STZ $4200: NMI, timer IRQs and joypad read off
    gen_write8(ctx, gen_ea_abs(ctx, 0x4200), 0);
    STEP(0x0085C6, 2, 3);  // REP #$20
    gen_rep(ctx, 0x20);
    STEP(0x0085C8, 4, 8);  // JSL $00D730
    GEN_JSL(0x0085C8, 0x00D730, table_callee(0x00D730, 0), table_callee(0x00D730, 1), table_callee(0x00D730, 2),
            table_callee(0x00D730, 3));
    STEP(0x0085CC, 4, 4);  // JML $008000: the reset routine
    {
        const compiled_body_fn reset = table_callee(0x008000, 0);
        if (reset != nullptr) GEN_TAIL_LONG(0x00, reset);
        GEN_JML_NO_BODY(0x0085CC, 0x008000);
    }
done:
    STEP(0x0085D0, 1, 6);  // RTS
    GEN_RTS(0x0085D0);
}
