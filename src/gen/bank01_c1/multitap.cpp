// $01:8611: which controller ports hold a multitap. Data line 2 reads all
// ones while the latch is set and not all ones in the first eight bits
// after it is cleared; the result flags port 1 in bit 7, port 2 in bit 6.
#include "src/gen/bank01_c1/bodies.h"
#include "src/gen/gen_frame.h"

// Bank $01: the ROM offset equals the address.
#define STEP01(address, length, cycles) GEN_STEP(0x010000u | (address), (address), length, cycles)

namespace {

// Eight reads of both ports' data line 2 into dp `port1` and `port2`.
int sample_ports(snes_cpu_context* ctx, gen_frame& f, uint16_t at, uint8_t port1, uint8_t port2, int32_t* exit) {
    // A nonzero guard result ends sampling early; returning 1 makes the caller return gen_exit,
    // the value the guard was handed through `exit`.
    if (gen_guard(ctx, &f, 0x010000u | at, at, 2, exit) != 0) return 1;
    gen_charge(ctx, 2);
    // X counts eight passes. LDX #8 takes 2 bytes and the loop 17, so the helper covers 19 bytes:
    // $8623 + 19 = $8636, where the caller resumes.
    gen_ldx8(ctx, 0x08);
    const uint16_t loop = uint16_t(at + 2);
    for (;;) {
        const uint16_t pass[2][2] = {{0x4016, port1}, {0x4017, port2}};
        for (int k = 0; k < 2; k++) {
            // Each port's reads take 7 bytes (LDA abs 3, two LSRs 1 each, ROL dp 2), so port 2's
            // code starts at loop + 7.
            const uint16_t a = uint16_t(loop + 7 * k);
            if (gen_guard(ctx, &f, 0x010000u | a, a, 3, exit) != 0) return 1;
            gen_charge(ctx, 4);
            gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, pass[k][0])));
            for (uint16_t s = 0; s < 2; s++) {
                if (gen_guard(ctx, &f, 0x010000u | (a + 3u + s), a + 3u + s, 1, exit) != 0) return 1;
                gen_charge(ctx, 2);
                gen_shift_a8(ctx, gen_lsr8);
            }
            if (gen_guard(ctx, &f, 0x010000u | (a + 5u), a + 5u, 2, exit) != 0) return 1;
            gen_charge(ctx, 5);
            gen_shift_mem8(ctx, gen_ea_dp(ctx, uint8_t(pass[k][1])), gen_rol8);
        }
        if (gen_guard(ctx, &f, 0x010000u | (loop + 14u), loop + 14u, 1, exit) != 0) return 1;
        gen_charge(ctx, 2);
        gen_dex(ctx);
        if (gen_guard(ctx, &f, 0x010000u | (loop + 15u), loop + 15u, 2, exit) != 0) return 1;
        gen_charge(ctx, 2);
        // BNE: falling through costs the base 2 cycles; looping back charges one more for the
        // taken branch.
        if (ctx->flag_z != 0) break;
        gen_charge_more(ctx, 1);
    }
    return 0;
}

}  // namespace

int32_t bank_01_8611_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_01_8611_M0X0", 0x8611);
    STEP01(0x8611, 1, 3);
    gen_phb(ctx);
    STEP01(0x8612, 3, 5);
    // PEA pushes two zero bytes and the two PLBs pull both, so the data bank is 0 for the
    // $4016/$4017 accesses. The caller's bank, saved by PHB, stays on the stack for the PLB at the
    // end.
    gen_pea(ctx, 0x0000);
    STEP01(0x8615, 1, 4);
    gen_plb(ctx);
    STEP01(0x8616, 1, 4);
    gen_plb(ctx);
    STEP01(0x8617, 2, 3);
    // SEP #$30 makes A and the index registers 8-bit, matching the byte reads and LDX #8.
    gen_sep(ctx, 0x30);
    STEP01(0x8619, 2, 3);
    // dp $08 starts at zero, so a port that fails its test adds no bit.
    gen_write8(ctx, gen_ea_dp(ctx, 0x08), 0);
    STEP01(0x861B, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x4016), 0);
    STEP01(0x861E, 2, 2);
    gen_lda8(ctx, 0x01);
    STEP01(0x8620, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x4016), uint8_t(ctx->A));
    if (sample_ports(ctx, f, 0x8623, 0x00, 0x02, &gen_exit) != 0) return gen_exit;
    STEP01(0x8636, 3, 4);
    gen_write8(ctx, gen_ea_abs(ctx, 0x4016), 0);
    if (sample_ports(ctx, f, 0x8639, 0x04, 0x06, &gen_exit) != 0) return gen_exit;
    STEP01(0x864C, 2, 3);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x00)));
    STEP01(0x864E, 2, 2);
    gen_cmp8(ctx, ctx->A, 0xFF);
    STEP01(0x8650, 2, 2);
    // Port 1 counts only when the latched sample at dp $00 is $FF and the unlatched one at dp $04
    // is not. For example, $FF then $7F stores $80.
    GEN_BRANCH(ctx->flag_z == 0, port_2);
    STEP01(0x8652, 2, 3);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x04)));
    STEP01(0x8654, 2, 2);
    gen_cmp8(ctx, ctx->A, 0xFF);
    STEP01(0x8656, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, port_2);
    STEP01(0x8658, 2, 2);
    gen_lda8(ctx, 0x80);
    STEP01(0x865A, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x08), uint8_t(ctx->A));
port_2:
    STEP01(0x865C, 2, 3);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x02)));
    STEP01(0x865E, 2, 2);
    gen_cmp8(ctx, ctx->A, 0xFF);
    STEP01(0x8660, 2, 2);
    GEN_BRANCH(ctx->flag_z == 0, done);
    STEP01(0x8662, 2, 3);
    gen_lda8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x06)));
    STEP01(0x8664, 2, 2);
    gen_cmp8(ctx, ctx->A, 0xFF);
    STEP01(0x8666, 2, 2);
    GEN_BRANCH(ctx->flag_z != 0, done);
    STEP01(0x8668, 2, 2);
    gen_lda8(ctx, 0x40);
    STEP01(0x866A, 2, 3);
    // ORA keeps port 1's bit, so both ports passing leave $C0.
    gen_ora8(ctx, gen_read8(ctx, gen_ea_dp(ctx, 0x08)));
    STEP01(0x866C, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x08), uint8_t(ctx->A));
done:
    STEP01(0x866E, 2, 3);
    gen_rep(ctx, 0x30);
    STEP01(0x8670, 1, 4);
    gen_plb(ctx);
    STEP01(0x8671, 2, 4);
    // The 16-bit load also picks up dp $09; the AND clears that high byte, so A returns $0000,
    // $0040, $0080 or $00C0.
    gen_lda16(ctx, gen_read16(ctx, gen_ea_dp(ctx, 0x08)));
    STEP01(0x8673, 3, 3);
    gen_and16(ctx, 0x00FF);
    STEP01(0x8676, 1, 6);
    GEN_RTS(0x018676);
}
