// $00:A411, the work-RAM signature check, against the interpreter with the
// yield sweep: a full match, a mismatch in each half, a flag that was 1.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"

namespace {

// The first six bytes at $A405 are compared with $7E:0000-0005, and the last six, at $A40B, with
// $7E:FFF0-FFF5.
const uint8_t reference[12] = {0x4D, 0x4F, 0x53, 0x53, 0x45, 0x4C, 0x21, 0x53, 0x49, 0x47, 0x4E, 0x2E};

sa1_test_image signature_image() {
    sa1_test_image image;
    image.place(0x00A405, std::vector<uint8_t>(reference, reference + 12));
    asm_listing l(0x00A411);
    // The flag is cleared before any compare, so a mismatch branches straight to the exit and
    // leaves it 0; only a full match reaches the INC.
    l.line("STZ", am::abs, 0x6000);
    l.line("SEP", am::imm, 0x20);
    // X counts 5 down to 0 and BPL stops after 0, so each half is compared from its last byte
    // back; a mismatch leaves X at that index, and a full match ends with X = $FFFF.
    l.line("LDX", am::imm, 0x0005, true);
    l.line("LDA", am::lng_x, 0x7E0000);  // $A419
    l.line("CMP", am::lng_x, 0x00A405);
    l.line("BNE", am::rel, 0xA439);
    l.line("DEX");
    l.line("BPL", am::rel, 0xA419);
    l.line("LDX", am::imm, 0x0005, true);
    l.line("LDA", am::lng_x, 0x7EFFF0);  // $A429
    l.line("CMP", am::lng_x, 0x00A40B);
    l.line("BNE", am::rel, 0xA439);
    l.line("DEX");
    l.line("BPL", am::rel, 0xA429);
    l.line("INC", am::abs, 0x6000);
    // The REP exit is shared by both mismatch branches, so A is 16-bit on every return; in 8-bit
    // mode the loads touched only A's low byte, leaving the high byte $AB.
    EXPECT_EQ(l.line("REP", am::imm, 0x20), 0x00A439u);
    l.line("RTL");
    EXPECT_EQ(l.here(), 0x00A43Cu);
    image.place(0x00A411, l.bytes);
    return image;
}

struct signature_case {
    const char* name;
    // Indices 0-5 map to work RAM 0-5 and 6-11 to $FFF0-$FFF5; index 6 is checked last in the
    // second loop, so the expected X is 0.
    int spoiled;  // index 0-11 of a work-RAM byte made to differ, or -1
    // Expected word at $6000 after the run.
    uint16_t flag;
    // Expected X after the run.
    uint16_t x;
};

TEST(SignatureCheck, MatchesTheInterpreterAndSetsTheFlag) {
    const signature_case cases[] = {
        {"all equal", -1, 0x0001, 0xFFFF},
        {"first compared byte differs", 5, 0x0000, 0x0005},
        {"second half's first byte differs", 6, 0x0000, 0x0000},
        {"a middle byte of the first half", 2, 0x0000, 0x0002},
    };
    ASSERT_TRUE(kit_load(signature_image()));
    compiled_entry_unbind();
    for (const signature_case& c : cases) {
        SCOPED_TRACE(c.name);
        kit_fill_wram(101);
        for (int i = 0; i < 6; i++) {
            wram[i] = reference[i];
            wram[0xFFF0 + i] = reference[6 + i];
        }
        // Flips bit 7 of one byte so that it differs from the reference.
        if (c.spoiled >= 0) wram[c.spoiled < 6 ? c.spoiled : 0xFFF0 + c.spoiled - 6] ^= 0x80;
        kit_set_wram_word(0x6000, 0x0001);  // the clearing store comes first
        kit_enter_m0x0(0xAB00, 0x1234, 0x5678);
        EXPECT_EQ(kit_long_differential(bank_00_A411_M0X0, 0x00A411), "");
        const uint64_t before = main_cpu_context.cpu_cycles;
        const kit_end_state e = kit_run_body_long(bank_00_A411_M0X0, 0x00A411);
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(kit_wram_word(0x6000), c.flag);
        EXPECT_EQ(e.ctx.X, c.x);
        EXPECT_EQ(e.ctx.flag_m, 0);
        EXPECT_EQ(e.ctx.A >> 8, 0xAB);
        if (c.spoiled < 0) {
            // The cycle count is fixed only for the full match, where both loops run all six
            // iterations.
            EXPECT_EQ(e.ctx.cpu_cycles - before, 231u);
        }
    }
}

}  // namespace
