// $00:A93D (signal) and $00:A958 (wait) against the interpreter with the
// yield sweep: the hand-over to work RAM at $7E:0220, the computed jumps
// the interpreter carries out, the write order and cycle count of a wait
// that finds the signal, and a wait that only a yield leaves.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_a400/signal_wait_listing.h"

namespace {

sa1_test_image signal_image() {
    sa1_test_image image;
    image.place(0x00A93D, signal_wait_listing());
    // The computed jumps (X = 0) land on an RTL.
    image.place(0x00FFA0, {0xB0, 0xFF});
    image.place(0x00FFB0, {0x6B});
    return image;
}

class SignalWait : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kit_load(signal_image()));
        compiled_entry_unbind();
        kit_fill_wram(7);
        wram[0x0220] = 0x6B;  // the work-RAM code returns at once
    }
    void state(uint16_t a2, uint16_t a4) {
        kit_set_wram_word(0x72A2, a2);
        kit_set_wram_word(0x72A4, a4);
        kit_enter_m0x0(0x1234, 0x0000, 0x5678);
    }
};

TEST_F(SignalWait, SignalHandsOverToWorkRam) {
    for (uint16_t count : {0x0005, 0xFFFF}) {
        state(0x0000, count);
        EXPECT_EQ(kit_long_differential(bank_00_A93D_M0X0, 0x00A93D), "");
        interp_force_yield_clear();
        EXPECT_EQ(kit_wram_word(0x72A2), 0x0000);
    }
    state(0x0000, 0x0005);
    const kit_end_state e = kit_run_body_long(bank_00_A93D_M0X0, 0x00A93D);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(kit_wram_word(0x72A2), 0x4040);
    EXPECT_EQ(kit_wram_word(0x72A4), 0x0006);
    EXPECT_EQ(kit_wram_word(0x72AC), 0x1234);
    EXPECT_EQ(e.ctx.A, 0x4040);
    EXPECT_EQ(recomp_stack.depth, 0);
}

TEST_F(SignalWait, ComputedJumpsGoThroughTheInterpreter) {
    state(0x4040, 0x0000);
    EXPECT_EQ(kit_long_differential(bank_00_A93D_M0X0, 0x00A93D), "");
    state(0x0000, 0x0000);
    EXPECT_EQ(kit_long_differential(bank_00_A958_M0X0, 0x00A958), "");
}

TEST_F(SignalWait, WaitFindingTheSignalWritesInOrder) {
    state(0x4040, 0x0003);
    EXPECT_EQ(kit_long_differential(bank_00_A958_M0X0, 0x00A958), "");
    const uint64_t before = main_cpu_context.cpu_cycles;
    bus_trace_start();
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->PB = 0;
    ctx->host_return_valid = 3;
    ASSERT_EQ(bank_00_A958_M0X0(ctx), 0);
    // In program order (bus_trace_stop sorts by address).
    const std::vector<bus_trace_entry> writes = bus_trace_entries();
    bus_trace_stop();
    EXPECT_EQ(ctx->cpu_cycles - before, 66u);
    EXPECT_EQ(ctx->A, 0x4040);
    EXPECT_EQ(kit_wram_word(0x72A4), 0x0000);
    EXPECT_EQ(kit_wram_word(0x72A2), 0x4040);
    // Each bus write in order: the 16-bit stores as low byte, high byte.
    std::vector<uint32_t> order;
    for (const bus_trace_entry& w : writes) order.push_back(w.address & 0xFFFFFF);
    const std::vector<uint32_t> expected = {0x7E72AC, 0x7E72AD, 0x7E72AE, 0x7E72AF, 0x7E72A2, 0x7E72A3,
                                            0x002209, 0x00220A, 0x002209, 0x00220A, 0x7E72A4, 0x7E72A5,
                                            0x7E72A2, 0x7E72A3};
    EXPECT_EQ(order, expected);
}

TEST_F(SignalWait, WaitWithoutSignalEndsOnlyByAYield) {
    state(0x4040, 0x0000);
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    ctx->PB = 0;
    ctx->host_return_valid = 3;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_test(500);
    const int32_t r = bank_00_A958_M0X0(ctx);
    interp_force_yield_clear();
    EXPECT_NE(r, 0);
    EXPECT_TRUE(yield_resume_pc == 0x00A96D || yield_resume_pc == 0x00A970) << std::hex << yield_resume_pc;
    EXPECT_EQ(kit_wram_word(0x72A2), 0x0000);
    EXPECT_EQ(recomp_stack.depth, 0);
    interp_bridge_reset_activation();
}

}  // namespace
