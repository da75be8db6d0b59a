// The lowering's edge cases: decimal arithmetic, index and direct-page
// cycles, branch charges in slow and fast ROM, width merging by the live
// flags, status instructions and the block move.
#include <gtest/gtest.h>

#include "tests/gen/gen_case_runner.h"

namespace {

class lowering_edges : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;

    void SetUp() override {
        static const sa1_test_image image = [] {
            sa1_test_image i;
            asm_listing mvn(0x008E00);
            mvn.line("MVN", am::block, 0x7E7F);
            mvn.line("RTS");
            i.place(mvn.origin, mvn.bytes);
            return i;
        }();
        ASSERT_TRUE(kit_load(image));
        ctx->flag_e = 0;
        ctx->flag_m = 1;
        ctx->flag_x = 1;
        ctx->S = 0x1FF0;
    }
};

struct decimal_row {
    bool wide;
    bool subtract;
    uint16_t a, v;
    uint8_t c_in;
    uint16_t result;
    uint8_t c, v_flag, z;
};

TEST_F(lowering_edges, decimal_adc_and_sbc) {
    const decimal_row rows[] = {
        {false, false, 0x58, 0x46, 0, 0x04, 1, 1, 0},
        {false, false, 0x99, 0x01, 0, 0x00, 1, 0, 1},
        {true, true, 0x1000, 0x0001, 1, 0x0999, 1, 0, 0},
        {true, false, 0x9999, 0x0001, 0, 0x0000, 1, 0, 1},
        {true, false, 0x1234, 0x4321, 1, 0x5556, 0, 0, 0},
    };
    for (const decimal_row& r : rows) {
        ctx->flag_d = 1;
        ctx->flag_m = r.wide ? 0 : 1;
        ctx->flag_c = r.c_in;
        ctx->A = r.a;
        if (r.wide) r.subtract ? gen_sbc16(ctx, r.v) : gen_adc16(ctx, r.v);
        else r.subtract ? gen_sbc8(ctx, uint8_t(r.v)) : gen_adc8(ctx, uint8_t(r.v));
        EXPECT_EQ(r.wide ? ctx->A : ctx->A & 0xFF, r.result) << std::hex << r.a << " " << r.v;
        EXPECT_EQ(ctx->flag_c, r.c) << std::hex << r.a;
        EXPECT_EQ(ctx->flag_v, r.v_flag) << std::hex << r.a;
        EXPECT_EQ(ctx->flag_z, r.z) << std::hex << r.a;
    }
}

TEST_F(lowering_edges, index_and_direct_page_cycles) {
    // LDX $FF00,Y with 16-bit index registers, DB $7E, Y $0100: $7F:0000, 6 cycles.
    ctx->flag_x = 0;
    ctx->DB = 0x7E;
    ctx->Y = 0x0100;
    wram[0x10000] = 0x34;
    wram[0x10001] = 0x12;
    uint64_t before = ctx->cpu_cycles;
    gen_charge(ctx, kit_cycles("LDX", am::abs_y, 1, 0));
    gen_ldx16(ctx, gen_read16(ctx, gen_ea_abs_y(ctx, 0xFF00)));
    EXPECT_EQ(ctx->X, 0x1234);
    EXPECT_EQ(ctx->cpu_cycles - before, 6u);

    // CMP $7352,Y with 8-bit index registers: a page crossing costs one.
    ctx->flag_x = 1;
    for (const auto& [y, cycles] : {std::pair<uint16_t, uint64_t>{0x00AD, 4}, {0x00AE, 5}}) {
        ctx->Y = y;
        before = ctx->cpu_cycles;
        gen_charge(ctx, kit_cycles("CMP", am::abs_y, 1, 1));
        kit_cmp8(ctx, gen_read8(ctx, gen_ea_abs_y_cross(ctx, 0x7352)));
        EXPECT_EQ(ctx->cpu_cycles - before, cycles) << y;
    }

    // A direct-page mode costs one more with D = $0001 than with D = $0100.
    uint64_t spent[2];
    const uint16_t pages[2] = {0x0001, 0x0100};
    for (int i = 0; i < 2; i++) {
        ctx->D = pages[i];
        before = ctx->cpu_cycles;
        gen_charge(ctx, kit_cycles("LDA", am::dp_ind_long_y, 1, 1));
        gen_lda8(ctx, gen_read8(ctx, gen_ea_dp_long_y(ctx, 0x10)));
        spent[i] = ctx->cpu_cycles - before;
    }
    EXPECT_EQ(spent[0], spent[1] + 1);
}

TEST_F(lowering_edges, branch_charges_in_slow_and_fast_rom) {
    struct row {
        uint8_t fast, pb, taken;
        uint64_t master;
    };
    const row rows[] = {
        {1, 0x80, 1, 18}, {1, 0x80, 0, 12}, {1, 0x00, 1, 24}, {1, 0x00, 0, 16}, {0, 0x80, 1, 24}, {0, 0x80, 0, 16},
    };
    for (const row& r : rows) {
        memsel_fast_rom = r.fast;
        ctx->PB = r.pb;
        ctx->flag_z = r.taken ? 0 : 1;  // BNE
        const uint64_t clock = ctx->master_clock;
        const uint64_t cycles = ctx->cpu_cycles;
        gen_charge(ctx, 2);
        if (ctx->flag_z == 0) gen_charge_more(ctx, 1);
        EXPECT_EQ(ctx->master_clock - clock, r.master) << int(r.fast) << " " << int(r.pb) << " " << int(r.taken);
        EXPECT_EQ(ctx->cpu_cycles - cycles, r.taken ? 3u : 2u);
        EXPECT_EQ(ctx->insn_start_clock, clock);
    }
}

TEST_F(lowering_edges, register_writes_follow_the_live_flags) {
    wram[0x0200] = 0x80;
    wram[0x0201] = 0x00;
    ctx->DB = 0x7E;
    // LDA abs compiled 8-bit while M is clear: the whole of A, high byte 0.
    ctx->flag_m = 0;
    ctx->A = 0xAB00;
    gen_lda8(ctx, gen_read8(ctx, gen_ea_abs(ctx, 0x0200)));
    EXPECT_EQ(ctx->A, 0x0080);
    EXPECT_EQ(ctx->flag_n, 1);
    // Compiled 16-bit while M is set: A keeps its high byte; N and Z of 16 bits.
    ctx->flag_m = 1;
    ctx->A = 0xAB00;
    gen_lda16(ctx, gen_read16(ctx, gen_ea_abs(ctx, 0x0200)));
    EXPECT_EQ(ctx->A, 0xAB80);
    EXPECT_EQ(ctx->flag_n, 0);
    EXPECT_EQ(ctx->flag_z, 0);
    // TAX: the live X flag decides.
    ctx->A = 0x1280;
    ctx->flag_x = 1;
    gen_tax(ctx);
    EXPECT_EQ(ctx->X, 0x0080);
    EXPECT_EQ(ctx->flag_n, 1);
    ctx->flag_x = 0;
    gen_tax(ctx);
    EXPECT_EQ(ctx->X, 0x1280);
    EXPECT_EQ(ctx->flag_n, 0);
}

TEST_F(lowering_edges, status_instructions) {
    // SEP #$10 clears the high bytes of X and Y; REP #$10 leaves them.
    ctx->flag_x = 0;
    ctx->X = 0x1234;
    ctx->Y = 0x5678;
    gen_rep(ctx, 0x10);
    EXPECT_EQ(ctx->X, 0x1234);
    gen_sep(ctx, 0x10);
    EXPECT_EQ(ctx->X, 0x0034);
    EXPECT_EQ(ctx->Y, 0x0078);
    EXPECT_EQ(ctx->flag_x, 1);

    // XCE with C = 0 and E = 0 changes nothing else.
    ctx->flag_x = 0;
    ctx->flag_m = 0;
    ctx->X = 0x1234;
    ctx->flag_c = 0;
    ctx->P = 0x00;
    gen_xce(ctx);
    EXPECT_EQ(ctx->flag_e, 0);
    EXPECT_EQ(ctx->flag_m, 0);
    EXPECT_EQ(ctx->X, 0x1234);
    EXPECT_EQ(ctx->P, 0x00);
    // With C = 1: E, M and X set, C clear, high index bytes gone, P rebuilt.
    ctx->flag_c = 1;
    ctx->flag_n = 1;
    ctx->Y = 0x5678;
    gen_xce(ctx);
    EXPECT_EQ(ctx->flag_e, 1);
    EXPECT_EQ(ctx->flag_m, 1);
    EXPECT_EQ(ctx->flag_x, 1);
    EXPECT_EQ(ctx->flag_c, 0);
    EXPECT_EQ(ctx->X, 0x0034);
    EXPECT_EQ(ctx->Y, 0x0078);
    EXPECT_EQ(ctx->P & 0xB1, 0xB0);

    // INX leaves P stale; PHP pushes the flag bytes as they are.
    ctx->flag_e = 0;
    ctx->flag_x = 1;
    ctx->X = 0x00FF;
    ctx->P = 0x30;
    gen_inx(ctx);
    EXPECT_EQ(ctx->X, 0);
    EXPECT_EQ(ctx->flag_z, 1);
    EXPECT_EQ(ctx->P & 0x02, 0);
    const uint16_t s = ctx->S;
    gen_php(ctx);
    EXPECT_EQ(wram[s] & 0x02, 0x02);
}

// MVN as a body against the interpreter, and yielding between bytes.
int32_t bank_00_8E00_M0X0(snes_cpu_context* ctx) {
    GEN_ENTER("bank_00_8E00_M0X0", 0x8E00);
    GEN_STEP(0x008E00, 0x0E00, 3, 7);
    GEN_MVN(0x008E00, 0x7E, 0x7F);
    GEN_STEP(0x008E03, 0x0E03, 1, 6);
    GEN_RTS(0x008E03);
}

TEST_F(lowering_edges, block_move_counts_and_matches_the_interpreter) {
    for (uint16_t count : {0x0000, 0x0002, 0x0010}) {
        ctx->flag_m = 0;
        ctx->flag_x = 0;
        ctx->A = count;
        ctx->X = 0x0400;
        ctx->Y = 0x0800;
        ctx->S = 0x1FF0;
        for (int i = 0; i < 0x20; i++) wram[0x10400 + i] = uint8_t(0xA0 + i);
        kit_push_jsr_return(0x8FFD);
        const kit_snapshot start = kit_take();
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state body = kit_run_body(bank_00_8E00_M0X0, 0x008E00);
        EXPECT_EQ(body.ctx.cpu_cycles - cycles, 7u * (count + 1) + 6u);
        EXPECT_EQ(body.ctx.A, 0xFFFF);
        EXPECT_EQ(body.ctx.DB, 0x7E);
        EXPECT_EQ(body.writes.size(), count + 1u);
        kit_restore(start);
        const kit_end_state interp = kit_run_interpreted(0x008E00);
        EXPECT_EQ(kit_compare(body, interp), "") << count;
    }
}

TEST_F(lowering_edges, block_move_yields_mid_move_and_the_interpreter_finishes_it) {
    ctx->flag_m = 0;
    ctx->flag_x = 0;
    ctx->A = 0x0005;
    ctx->X = 0x0400;
    ctx->Y = 0x0800;
    kit_push_jsr_return(0x8FFD);
    const kit_snapshot start = kit_take();
    const kit_end_state straight = kit_run_interpreted(0x008E00);
    // Deadline tests: frame entry, the MVN's guard, then one after each byte.
    for (uint32_t k = 2; k < 7; k++) {
        kit_restore(start);
        const kit_end_state split = kit_run_with_yield(bank_00_8E00_M0X0, 0x008E00, k);
        EXPECT_EQ(split.resume, 0x008E00u) << k;
        EXPECT_EQ(kit_compare(split, straight), "") << k;
    }
}

}  // namespace
