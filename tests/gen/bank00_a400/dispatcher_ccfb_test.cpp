// The $CCFB dispatcher and its colour routines against the interpreter,
// entered with A = routine number (targets see A = X = 2i), over a bank $C6
// of self-addressed words: every one of the 62 cases, each now a body, the
// copy ranges of routines 1-7 and 30, the six-word colour sets of routines
// 31-46, the spin at $CCFE and $CD81, and the yield sweep of the routines of
// this range.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/colour_block_copy_listing.h"
#include "tests/gen/bank00_a400/colour_set_listing.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"
#include "tests/gen/bank00_ce80/palette_listing.h"
#include "tests/gen/wide_immediate.h"

namespace {

// This is indexed by routine number. Entry 0 is the spin at $CD81, and entries 13 and 14 share
// $D0AC.
const uint16_t targets[62] = {
    0xCD81, 0xCD9A, 0xCD83, 0xCDA7, 0xCDC8, 0xCDD5, 0xCDF2, 0xCDFF, 0xD03C, 0xD056, 0xD07D, 0xD08A, 0xD097,
    0xD0AC, 0xD0AC, 0xD0B9, 0xD0C6, 0xD13A, 0xD154, 0xD16E, 0xD188, 0xD1A2, 0xD1BC, 0xD1D6, 0xD1F0, 0xD20A,
    0xD224, 0xD23E, 0xD258, 0xD272, 0xCE0C, 0xCE1C, 0xCE22, 0xCE28, 0xCE2E, 0xCE33, 0xCE38, 0xCE3D, 0xCE42,
    0xCE47, 0xCE4C, 0xCE51, 0xCE56, 0xCE5B, 0xCE60, 0xCE71, 0xCE76, 0xCE87, 0xCE8C, 0xCE91, 0xCE96, 0xCE9B,
    0xCEA0, 0xCEA5, 0xCEAA, 0xCF28, 0xCF6B, 0xCFBA, 0xCFED, 0xD120, 0xD12D, 0xD28C,
};

// Emits a tail jump with A as the source offset, X as bank $C6 and Y as colours, so $A694's RTL
// returns straight to the dispatcher's caller.
void fixed(asm_listing& l, uint16_t source, uint16_t colours) {
    l.line("LDA", am::imm, source, w);
    l.line("LDX", am::imm, 0x00C6, w);
    l.line("LDY", am::imm, colours, w);
    l.line("JML", am::lng, 0x00A694);
}

sa1_test_image ccfb_image() {
    sa1_test_image image;
    // The block copy, the colour sets and every command from $CE87 on.
    palette_kit::place_palette_commands(image);
    asm_listing l(0x00CCFB);
    // CMP at $CCFB leaves the BCS at $CCFE, which branches to itself for numbers 62 and up. ASL
    // and TAX then index the jump table that starts at $CD05.
    l.line("CMP", am::imm, 0x003E, w);
    l.line("BCS", am::rel, 0xCCFE);
    l.line("ASL");
    l.line("TAX");
    l.line("JMP", am::abs_ind_x, 0xCD05);
    for (uint16_t t : targets) {
        l.bytes.push_back(uint8_t(t));
        l.bytes.push_back(uint8_t(t >> 8));
    }
    EXPECT_EQ(l.line("BRA", am::rel, 0xCD81), 0x00CD81u);
    // Routine 2 ($CD83) uses the $0752 block only when $367D is nonzero and $578B is zero.
    // Otherwise it falls into routine 1 at $CD9A, which uses $0740.
    l.line("LDA", am::abs, 0x367D);
    l.line("BEQ", am::rel, 0xCD9A);
    l.line("LDX", am::abs, 0x578B);
    l.line("BNE", am::rel, 0xCD9A);
    fixed(l, 0x0752, 0xB709);
    EXPECT_EQ(l.here(), 0x00CD9Au);
    fixed(l, 0x0740, 0xB709);
    // Routine 3 takes offset $0060, or $0260 when the byte at $C0:7FD9 is nonzero, copies it with
    // Y = 0, and then stores $7FFF to $6300.
    l.line("LDX", am::imm, 0x0060, w);
    l.line("LDA", am::lng, 0xC07FD9);
    l.line("AND", am::imm, 0x00FF, w);
    l.line("BEQ", am::rel, 0xCDB6);
    l.line("LDX", am::imm, 0x0260, w);
    l.line("TXA");
    l.line("LDX", am::imm, 0x00C6, w);
    l.line("LDY", am::imm, 0x0000, w);
    l.line("JSL", am::lng, 0x00A694);
    l.line("LDA", am::imm, 0x7FFF, w);
    l.line("STA", am::abs, 0x6300);
    l.line("RTL");
    EXPECT_EQ(l.here(), 0x00CDC8u);
    fixed(l, 0x0764, 0x0000);
    // Routine 5 doubles the word at $53CF to index the five-entry table at $CDE8; the test's 2
    // selects $1400.
    l.line("LDA", am::abs, 0x53CF);
    l.line("ASL");
    l.line("TAX");
    l.line("LDA", am::lng_x, 0x00CDE8);
    l.line("LDX", am::imm, 0x00C6, w);
    l.line("LDY", am::imm, 0x0000, w);
    l.line("JML", am::lng, 0x00A694);
    for (uint16_t offset : {0x1000, 0x1200, 0x1400, 0x1600, 0x1800}) {
        l.bytes.push_back(uint8_t(offset));
        l.bytes.push_back(uint8_t(offset >> 8));
    }
    EXPECT_EQ(l.here(), 0x00CDF2u);
    fixed(l, 0x1FC4, 0x0010);
    fixed(l, 0x073C, 0xBE02);
    // Routine 30 calls $A694 rather than jumping to it, then reloads Y from dp $D2 before its RTL.
    EXPECT_EQ(l.line("LDA", am::imm, 0x0490, w), 0x00CE0Cu);
    l.line("LDY", am::imm, 0xA007, w);
    l.line("LDX", am::imm, 0x00C6, w);
    l.line("JSL", am::lng, 0x00A694);
    l.line("LDY", am::dp, 0xD2);
    l.line("RTL");
    image.place(l.origin, l.bytes);
    image.set_region(0x01);
    return image;
}

class DispatcherCCFB : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kit_load(ccfb_image()));
        compiled_entry_unbind();
        kit_fill_wram(12);
    }
};

// words counts words from source on; destination is where the first of them lands.
struct range {
    uint16_t routine;
    uint16_t source;      // first word copied (self-addressed)
    uint16_t destination; // of that word
    uint32_t words;
};

TEST_F(DispatcherCCFB, EveryCaseAndTheCopyRanges) {
    const range ranges[] = {
        {1, 0x0740, 0x646E, 9},  {2, 0x0752, 0x646E, 9},    {3, 0x0262, 0x6302, 255}, {4, 0x0764, 0x6300, 256},
        {5, 0x1400, 0x6300, 256}, {6, 0x1FC4, 0x6300, 16},  {7, 0x073C, 0x647C, 2},   {30, 0x0490, 0x6440, 7},
    };
    // SetUp runs again for each routine, so no check sees another routine's output.
    for (uint16_t i = 1; i < 62; i++) {
        SCOPED_TRACE(i);
        SetUp();
        kit_set_wram_word(0x367D, 0x0001);  // routine 2 takes the $0752 block
        kit_set_wram_word(0x578B, 0x0000);
        kit_set_wram_word(0x53CF, 0x0002);  // routine 5: word 2 of $CDE8, $1400
        kit_enter_m0x0(i, 0x1111, 0x2222);
        // The sweep covers routines 1-7 and 30-46, except 3, 4 and 5, which copy 256 words.
        const bool sweep = (i < 8 || (i >= 30 && i <= 46)) && i != 3 && i != 4 && i != 5;
        EXPECT_EQ(kit_long_differential(bank_00_CCFB_M0X0, 0x00CCFB, nullptr, sweep), "");
        const kit_end_state e = kit_run_body_long(bank_00_CCFB_M0X0, 0x00CCFB);
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(recomp_stack.depth, 0);
        for (const range& r : ranges) {
            // Routines with no row here are only compared with the interpreter.
            if (r.routine != i) continue;
            // Routine 3 overwrites colour 0 with $7FFF, so its check starts at colour 1.
            for (uint32_t k = 0; k < r.words; k++)
                EXPECT_EQ(kit_wram_word(r.destination + 2 * k), uint16_t(r.source + 2 * k)) << k;
        }
        if (i == 3) {
            EXPECT_EQ(kit_wram_word(0x6300), 0x7FFF);
        }
    }
}

TEST_F(DispatcherCCFB, OutOfRangeAndRoutineZeroSpinUntilAYield) {
    const struct {
        uint16_t a;
        uint32_t resume;
    } rows[] = {{0x0000, 0x00CD81}, {0x003E, 0x00CCFE}, {0x8000, 0x00CCFE}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.a);
        kit_enter_m0x0(row.a, 0x4321, 0x5678);
        snes_cpu_context* ctx = &main_cpu_context;
        kit_refresh_neutralise();
        ctx->PB = 0;
        ctx->host_return_valid = 3;
        interp_sched_depth = 1;
        bounce_owner_depth = 1;
        // The forced yield ends the spin. A nonzero result with recomp stack depth 0 shows the
        // body was left.
        interp_force_yield_at_test(200);
        const int32_t r = bank_00_CCFB_M0X0(ctx);
        interp_force_yield_clear();
        EXPECT_NE(r, 0);
        EXPECT_EQ(yield_resume_pc, row.resume);
        EXPECT_EQ(recomp_stack.depth, 0);
        interp_bridge_reset_activation();
    }
}

}  // namespace
