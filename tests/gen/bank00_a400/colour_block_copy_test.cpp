// $00:A694, the colour block copy, against the interpreter with the yield
// sweep, over a bank $C6 of self-addressed words: counts 0, 1 and 9, the
// first colour $B7 example, D's low byte non-zero, decimal mode, a source
// crossing into the next bank, an overlapping source below the destination,
// the cost 44 + 21n (+3 + 2n), and a yield at $A6B1 with Y = 10.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/colour_block_copy_listing.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"

namespace {

class ColourBlockCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        sa1_test_image image;
        image.place(0x00A694, colour_block_copy_listing());
        place_self_addressed_bank_c6(image);
        for (uint32_t a = 0; a < 0x10; a += 2) image.place(0xC70000 | a, {uint8_t(a), 0xC7});
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        kit_fill_wram(94);
    }
    // Source A / X low byte, first colour and count in Y, DB $7E.
    void enter(uint16_t a, uint16_t x, uint8_t first, uint8_t count, uint16_t d = 0, bool decimal = false) {
        kit_enter_m0x0(a, x, uint16_t(first << 8 | count), d, 0x7E);
        main_cpu_context.flag_d = decimal;
        cpu_pack_p(&main_cpu_context);
    }
};

struct copy_case {
    const char* name;
    uint16_t source;
    uint8_t bank, first, count;
    uint16_t d;
    bool decimal;
    uint16_t destination;  // of the first word
};

TEST_F(ColourBlockCopy, MatchesTheInterpreterAndCostsItsCycles) {
    const copy_case cases[] = {
        {"count 1", 0x0100, 0xC6, 0x00, 1, 0, false, 0x6300},
        {"first $B7, 9 words", 0x0740, 0xC6, 0xB7, 9, 0, false, 0x646E},
        {"D low byte non-zero", 0x0740, 0xC6, 0xB7, 9, 0x0001, false, 0x646E},
        {"decimal sum", 0x0200, 0xC6, 0x0F, 3, 0, true, 0x6324},
        {"source crosses into bank $C7", 0xFFFC, 0xC6, 0x10, 5, 0, false, 0x6320},
        {"count 0 is 256 words", 0x1000, 0xC6, 0x00, 0, 0, false, 0x6300},
    };
    for (const copy_case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.source, uint16_t(0x3300 | c.bank), c.first, c.count, c.d, c.decimal);
        // The 256-word run is swept only at its ends: the sweep is per test.
        EXPECT_EQ(kit_long_differential(bank_00_A694_M0X0, 0x00A694, nullptr, c.count != 0), "");
        const uint64_t before = main_cpu_context.cpu_cycles;
        const kit_end_state e = kit_run_body_long(bank_00_A694_M0X0, 0x00A694);
        ASSERT_EQ(e.result, 0);
        const uint32_t n = c.count == 0 ? 256 : c.count;
        EXPECT_EQ(e.ctx.cpu_cycles - before, 44 + 21 * n + ((c.d & 0xFF) ? 3 + 2 * n : 0));
        EXPECT_EQ(e.ctx.Y, 0xFFFE);
        EXPECT_EQ(e.ctx.flag_c, c.count == 0);
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t from = (uint32_t(c.bank) << 16) + c.source + 2 * i;
            const uint16_t expected = (from >> 16) == 0xC7 ? uint16_t(0xC700 | (from & 0xFF)) : uint16_t(from);
            ASSERT_EQ(kit_wram_word(c.destination + 2 * i), expected) << i;
        }
    }
}

TEST_F(ColourBlockCopy, OverlappingSourceBelowTheDestinationArrivesWhole) {
    for (uint16_t i = 0; i < 16; i++) kit_set_wram_word(0x62F0 + 2 * i, uint16_t(0xA000 + i));
    enter(0x62F0, 0x007E, 0x00, 16);
    EXPECT_EQ(kit_long_differential(bank_00_A694_M0X0, 0x00A694), "");
    ASSERT_EQ(kit_run_body_long(bank_00_A694_M0X0, 0x00A694).result, 0);
    for (uint16_t i = 0; i < 16; i++) EXPECT_EQ(kit_wram_word(0x6300 + 2 * i), 0xA000 + i);
}

TEST_F(ColourBlockCopy, YieldAtA6B1IsFinishedByTheInterpreter) {
    enter(0x0740, 0x00C6, 0xB7, 6);
    const kit_snapshot start = kit_take();
    const kit_end_state straight = kit_run_interpreted(0x00A694);
    kit_restore(start);
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    const uint16_t entry_s = ctx->S;
    ctx->PB = 0;
    ctx->host_return_valid = 3;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_address(0x00A6B1);
    int32_t r = bank_00_A694_M0X0(ctx);
    interp_force_yield_clear();
    ASSERT_NE(yield_pending, 0u);
    EXPECT_EQ(yield_resume_pc, 0x00A6B1u);
    EXPECT_EQ(ctx->Y, 10);
    interp_bridge_reset_activation();
    r = interp_bridge_enter(ctx, 0x00A6B1, entry_s, nullptr, nullptr, interp_mode_nested, 0);
    EXPECT_EQ(kit_compare(kit_end(r, 0x00A6B1), straight), "");
    EXPECT_EQ(recomp_stack.depth, 0);
}

}  // namespace
