// Hand-written bodies in the generated form, run on the recomp/chain
// cartridge: call chains, unwinding returns, long calls with a tail jump,
// recursion past the call-stack record, and the interpreter taking over.
#include <gtest/gtest.h>

#include <vector>

#include "tests/runtime/recomp/recomp_chain_fixture.h"

namespace {

// Runs the routine at `address` interpreted only, as a nested run entered
// right after a JSR at $00:8000, and returns the work-RAM bytes $20-$2F.
std::vector<uint8_t> interpreted_result(snes_cpu_context* ctx, uint32_t address) {
    compiled_entry_unbind();
    const uint16_t entry_s = ctx->S;
    interp_bridge_enter(ctx, address, entry_s, nullptr, nullptr, interp_mode_nested, 0);
    return std::vector<uint8_t>(wram + 0x20, wram + 0x30);
}

}  // namespace

TEST_F(recomp_chain_test, chain_with_one_and_two_level_unwinds_continues_in_the_right_callers) {
    guest_jsr_from(0x8000);
    ASSERT_EQ(compiled_entry_call_value(ctx, 0x008100, 2), 0);

    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(wram[0x21], 0x01);  // sub_a ran up to its call
    EXPECT_EQ(wram[0x22], 0x55);  // drop1 ran and returned into main
    EXPECT_EQ(wram[0x20], 0x01);  // main went on after JSR sub_a
    EXPECT_EQ(wram[0x23], 0x66);  // drop2 ran and returned two levels up
    EXPECT_EQ(wram[0x24], 0x02);  // main went on after JSR sub_b
    for (uint32_t skipped : {0x2Du, 0x2Eu, 0x2Fu}) EXPECT_EQ(wram[skipped], 0x00) << std::hex << skipped;
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(recomp_stack.overflow_depth, 0);
    EXPECT_STREQ(recomp_last_func, "(none)");
    EXPECT_EQ(compiled_dispatch_count, 1u);
    expect_no_silent_faults();
}

TEST_F(recomp_chain_test, compiled_and_interpreted_runs_agree) {
    struct case_row {
        uint32_t address;
        uint16_t x;
    };
    for (const case_row& row : {case_row{0x008100, 0}, case_row{0x008500, 0}, case_row{0x008700, 9}}) {
        SCOPED_TRACE(testing::Message() << std::hex << row.address);
        SetUp();
        ctx->X = row.x;
        guest_jsr_from(0x8000);
        ASSERT_EQ(compiled_entry_call_value(ctx, row.address, 2), 0);
        const std::vector<uint8_t> compiled(wram + 0x20, wram + 0x30);
        const snes_cpu_context after = *ctx;
        expect_no_silent_faults();

        SetUp();
        ctx->X = row.x;
        guest_jsr_from(0x8000);
        const std::vector<uint8_t> interpreted = interpreted_result(ctx, row.address);
        EXPECT_EQ(compiled, interpreted);
        EXPECT_EQ(after.A, ctx->A);
        EXPECT_EQ(after.X, ctx->X);
        EXPECT_EQ(after.S, ctx->S);
        EXPECT_EQ(after.PB, ctx->PB);
        EXPECT_EQ(after.flag_z, ctx->flag_z);
        EXPECT_EQ(after.flag_n, ctx->flag_n);
    }
}

TEST_F(recomp_chain_test, long_call_through_a_tail_jump_returns_normally) {
    guest_jsr_from(0x8000);
    ASSERT_EQ(compiled_entry_call_value(ctx, 0x008500, 2), 0);

    EXPECT_EQ(wram[0x26], 0x01);  // far_tail, reached by the tail jump
    EXPECT_EQ(wram[0x27], 0x44);  // near_long, called long from bank $01
    EXPECT_EQ(wram[0x25], 0x03);  // longcall went on after its JSL
    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(ctx->PB, 0x00);
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(recomp_pending_tail.pending, 0);
    expect_no_silent_faults();
}

TEST_F(recomp_chain_test, the_frame_taking_a_tail_marker_adopts_the_callers_entry) {
    guest_jsl_from(0x008000);
    ctx->host_return_valid = 3;
    const uint16_t caller_entry_s = ctx->S;
    recomp_stack_push("bank_01_8000_M1X1");
    recomp_host_return_set(caller_entry_s, 3);
    ctx->S = uint16_t(caller_entry_s - 7);  // the marker wins over the live S
    ctx->host_return_valid = 0;
    gen_frame f;
    int32_t exit = -1;
    ASSERT_EQ(gen_enter(ctx, "bank_01_8010_M1X1", 0x8010, &f, &exit), 0);
    EXPECT_EQ(f.entry_s, caller_entry_s);
    EXPECT_EQ(f.entry_hrv, 3);
    EXPECT_EQ(ctx->host_return_valid, 3);
    EXPECT_EQ(f.expected, 0x008004u);
    ASSERT_EQ(recomp_stack.depth, 2);
    EXPECT_EQ(recomp_stack.tail[1], 1);
    EXPECT_EQ(recomp_stack.entry_s[1], caller_entry_s);
    EXPECT_EQ(recomp_pending_tail.pending, 0);
}

TEST_F(recomp_chain_test, bank_80_target_runs_the_bank_00_body) {
    ctx->PB = 0x80;
    guest_jsl_from(0x809000);
    ASSERT_EQ(compiled_entry_available(ctx, 0x808600), 1);
    ASSERT_EQ(compiled_entry_call_value(ctx, 0x808600, 3), 0);
    EXPECT_EQ(wram[0x27], 0x44);
    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(compiled_dispatch_count, 1u);
    expect_no_silent_faults();
}

TEST_F(recomp_chain_test, recursion_past_the_record_keeps_pushes_and_pops_paired) {
    // Frames of outer activity that must survive the recursion untouched.
    recomp_stack_push_raw("interp@$008000");
    recomp_stack_push("outer_M1X1");
    ctx->X = 70;
    guest_jsr_from(0x8000);
    ASSERT_EQ(compiled_entry_call_value(ctx, 0x008700, 2), 0);

    EXPECT_EQ(wram[0x28], 70);
    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(chain_deepest_depth, recomp_stack_capacity);
    EXPECT_EQ(chain_deepest_overflow, 70 + 2 - recomp_stack_capacity);
    ASSERT_EQ(recomp_stack.depth, 2);
    EXPECT_EQ(recomp_stack.overflow_depth, 0);
    EXPECT_STREQ(recomp_stack.names[1], "outer_M1X1");
    EXPECT_STREQ(recomp_last_func, "outer_M1X1");
    expect_no_silent_faults();
}

// Bodies compiled from a different image: the first ROM-map check fails and
// the interpreter runs the routine from there, through the mapping in force.
int32_t stale_bank_00_8800_M1X1(snes_cpu_context* ctx) {
    static const char name[] = "bank_00_8800_M1X1";
    GEN_ENTER(name, 0x8800);
    GEN_STEP(0x008800, 0x0900, 2, 2);
    gen_lda8(ctx, 0x34);  // what the other image held
    GEN_STEP(0x008802, 0x0902, 2, 3);
    gen_write8(ctx, gen_ea_dp(ctx, 0x2A), uint8_t(ctx->A));
    GEN_STEP(0x008804, 0x0904, 1, 6);
    GEN_RTS(0x008804);
}

TEST_F(recomp_chain_test, failed_rom_map_check_hands_the_routine_to_the_interpreter) {
    static const compiled_entry stale[] = {
        {0x008800, {}, {nullptr, nullptr, nullptr, stale_bank_00_8800_M1X1}, 0, {}},
    };
    compiled_entry_override_set(stale, 1, chain_guards, 1);
    guest_jsr_from(0x8000);
    ASSERT_EQ(compiled_entry_call_value(ctx, 0x008800, 2), 0);
    EXPECT_EQ(wram[0x2A], 0x12);  // the cartridge's bytes, not the stale body's
    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_GE(tier_hits, 1u);
    expect_no_silent_faults();
}

