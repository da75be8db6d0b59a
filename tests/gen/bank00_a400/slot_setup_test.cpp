// $00:AB79, $AB81 and $AB89 with the slot allocator's listing beside them:
// each against the interpreter with the yield sweep (the allocator's body
// called at $ABB1), the slot words of the example, the ignored high byte of
// X, and a yield at $ABB5 that the interpreter finishes.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_a400/slot_pool_listing.h"

namespace {

struct setup_entry {
    uint16_t at;
    uint16_t constant;
    compiled_body_fn body;
};
const setup_entry entries[3] = {
    {0xAB79, 0x0800, bank_00_AB79_M0X0},
    {0xAB81, 0x0400, bank_00_AB81_M0X0},
    {0xAB89, 0x0200, bank_00_AB89_M0X0},
};

class SlotSetup : public ::testing::Test {
  protected:
    void SetUp() override {
        sa1_test_image image = slot_pool_kit::pool_image();
        image.place(0x00AB79, slot_pool_kit::setup_listing());
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        kit_fill_wram(5);
        // Slots 0-4 taken, the last search ended at 0: the allocator takes $000A.
        for (uint16_t slot = 0; slot < 0x80; slot += 2) kit_set_wram_word(0x0022 + slot, slot < 0x0A ? 0 : 0xFFFF);
        kit_set_wram_word(0x352A, 0x0000);
        kit_set_wram_word(0x3524, 0xFFFF);
    }
};

TEST_F(SlotSetup, EachEntryMatchesTheInterpreter) {
    for (const setup_entry& e : entries) {
        SCOPED_TRACE(e.at);
        kit_enter_m0x0(0x38B4, 0x12D5, 0x4000);
        EXPECT_EQ(kit_long_differential(e.body, e.at), "");
    }
}

TEST_F(SlotSetup, ExampleFillsTheSlotWords) {
    kit_enter_m0x0(0x38B4, 0x12D5, 0x0000);
    const uint64_t before = main_cpu_context.cpu_cycles;
    const kit_end_state r = kit_run_body_long(bank_00_AB79_M0X0, 0x00AB79);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.ctx.A, 0x0001);
    EXPECT_EQ(r.ctx.X, 0x000A);
    EXPECT_EQ(r.ctx.S, 0x1FF0);
    EXPECT_EQ(recomp_stack.depth, 0);
    const struct {
        uint16_t address;
        uint16_t value;
    } words[] = {{0x0D2C, 0x38B4}, {0x0DAC, 0x7FD5}, {0x0E2C, 0}, {0x0AAC, 0},      {0x0EAC, 0x0800},
                 {0x0F2C, 0},      {0x10AC, 0},      {0x072C, 0}, {0x0A2C, 1},      {0x0000, 0},
                 {0x0002, 0x0800}, {0x0004, 0}};
    for (const auto& w : words) EXPECT_EQ(kit_wram_word(w.address), w.value) << std::hex << w.address;
    // 169 cycles of the routine's own plus the allocator's.
    EXPECT_GT(r.ctx.cpu_cycles - before, 169u);
}

TEST_F(SlotSetup, YieldAtAbb5IsFinishedByTheInterpreter) {
    kit_enter_m0x0(0x38B4, 0x00D5, 0x0000);
    const kit_snapshot start = kit_take();
    const kit_end_state straight = kit_run_interpreted(0x00AB79);
    kit_restore(start);
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    ctx->PB = 0;
    ctx->host_return_valid = 3;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_address(0x00ABB5);
    int32_t r = bank_00_AB79_M0X0(ctx);
    interp_force_yield_clear();
    ASSERT_NE(yield_pending, 0u);
    EXPECT_EQ(yield_resume_pc, 0x00ABB5u);
    EXPECT_EQ(ctx->S, 0x1FF0 - 3 - 6);
    EXPECT_EQ(ctx->X, 0x000A);
    interp_bridge_reset_activation();
    r = interp_bridge_enter(ctx, 0x00ABB5, 0x1FF0 - 3, nullptr, nullptr, interp_mode_nested, 0);
    const kit_end_state split = kit_end(r, 0x00ABB5);
    EXPECT_EQ(kit_compare(split, straight), "");
    EXPECT_EQ(recomp_stack.depth, 0);
}

}  // namespace
