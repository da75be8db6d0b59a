/*
 * Checks GSU instruction results, flags and timing on a gsu_bench. Each test loads a short
 * program, starts it, runs it until STOP and then inspects registers, SFR flags, RAM or the cycles
 * of the last run. Programs are built from raw opcode bytes and the gsu_op helpers, and most end
 * with STOP followed by a NOP because STOP still fetches the byte after it. Cycle expectations are
 * fetch counts times the access cost: 6 by default, 5 after writing 1 to 0x3039, and 2 for a fetch
 * from a valid cache line. The ALU cases run from one table through a parameterised test.
 */
#include <gtest/gtest.h>

#include "coprocessors/superfx/superfx.h"
#include "tests/coprocessors/superfx_test_support.h"

using namespace gsu_op;

namespace {

// One ALU table row: a is loaded into R1 and b into R2, and the optional ALT byte and op then run
// with R1 as source and R3 as destination.
struct alu_case {
    const char* name;
    uint16_t a, b;
    bool carry_in;
    uint8_t alt;  // 0 or an ALT prefix byte
    uint8_t op;   // register form uses R2 as the operand
    uint16_t result;
    uint16_t flags;  // expected Z, CY, S, OV
};

// R1 op R2 (or the immediate in the opcode) into R3.
const alu_case alu_cases[] = {
    {"add overflow", 0x7FFF, 0x0001, false, 0, 0x52, 0x8000, superfx_sfr_s | superfx_sfr_ov},
    {"add carry zero", 0xFFFF, 0x0001, false, 0, 0x52, 0x0000, superfx_sfr_z | superfx_sfr_cy},
    {"adc adds carry", 0x0010, 0x0001, true, alt1, 0x52, 0x0012, 0},
    {"add immediate", 0x0010, 0, false, alt2, 0x55, 0x0015, 0},
    {"adc immediate", 0x0010, 0, true, alt3, 0x55, 0x0016, 0},
    {"sub no borrow", 0x0005, 0x0003, false, 0, 0x62, 0x0002, superfx_sfr_cy},
    {"sub borrow", 0x0003, 0x0005, false, 0, 0x62, 0xFFFE, superfx_sfr_s},
    {"sub overflow", 0x8000, 0x0001, false, 0, 0x62, 0x7FFF, superfx_sfr_cy | superfx_sfr_ov},
    {"sbc clear carry takes one", 0x0005, 0x0003, false, alt1, 0x62, 0x0001, superfx_sfr_cy},
    {"sbc set carry", 0x0005, 0x0003, true, alt1, 0x62, 0x0002, superfx_sfr_cy},
    {"sub immediate", 0x0005, 0, false, alt2, 0x65, 0x0000, superfx_sfr_z | superfx_sfr_cy},
    {"and", 0xF0F0, 0x3C3C, false, 0, 0x72, 0x3030, 0},
    {"bic", 0xF0F0, 0x3C3C, false, alt1, 0x72, 0xC0C0, superfx_sfr_s},
    {"or", 0x0F00, 0x00F0, false, 0, 0xC2, 0x0FF0, 0},
    {"xor", 0xFFFF, 0xFFFF, false, alt1, 0xC2, 0x0000, superfx_sfr_z},
    {"mult signed", 0x00FE, 0x0003, false, 0, 0x82, 0xFFFA, superfx_sfr_s},
    {"umult", 0x00FE, 0x0003, false, alt1, 0x82, 0x02FA, 0},
    {"asr of ffff", 0xFFFF, 0, false, 0, 0x96, 0xFFFF, superfx_sfr_s | superfx_sfr_cy},
    {"div2 of ffff is zero", 0xFFFF, 0, false, alt1, 0x96, 0x0000, superfx_sfr_z | superfx_sfr_cy},
    {"div2 of fffe", 0xFFFE, 0, false, alt1, 0x96, 0xFFFF, superfx_sfr_s},
    {"lsr", 0x8001, 0, false, 0, 0x03, 0x4000, superfx_sfr_cy},
    {"rol with carry", 0x8000, 0, true, 0, 0x04, 0x0001, superfx_sfr_cy},
    {"ror with carry", 0x0001, 0, true, 0, 0x97, 0x8000, superfx_sfr_s | superfx_sfr_cy},
    {"swap", 0x1280, 0, false, 0, 0x4D, 0x8012, superfx_sfr_s},
    {"not", 0x00FF, 0, false, 0, 0x4F, 0xFF00, superfx_sfr_s},
    {"sex", 0x0080, 0, false, 0, 0x95, 0xFF80, superfx_sfr_s},
    {"lob sign from bit 7", 0x1280, 0, false, 0, 0x9E, 0x0080, superfx_sfr_s},
    {"hib", 0x8012, 0, false, 0, 0xC0, 0x0080, superfx_sfr_s},
};

class SuperfxAlu : public ::testing::TestWithParam<alu_case> {};

TEST_P(SuperfxAlu, ResultAndFlags) {
    const alu_case& t = GetParam();
    gsu_bench g;
    // R3 starts at 0x1234, so an op that wrote nothing would show. The two branches differ only in
    // whether the ALT byte comes before op.
    if (t.alt != 0)
        g.load(0x8000, {iwt(1), lo(t.a), hi(t.a), iwt(2), lo(t.b), hi(t.b), iwt(3), 0x34, 0x12, from(1), to(3), t.alt,
                        t.op, stop, nop});
    else
        g.load(0x8000, {iwt(1), lo(t.a), hi(t.a), iwt(2), lo(t.b), hi(t.b), iwt(3), 0x34, 0x12, from(1), to(3), t.op,
                        stop, nop});
    // Writing the SFR low byte before start sets CY for the ADC, SBC and rotate rows, and clears
    // it for the rest.
    superfx_write(g.chip, 0x3030, t.carry_in ? uint8_t(superfx_sfr_cy) : 0);
    g.start(0x8000);
    g.run();
    EXPECT_FALSE(g.flag(superfx_sfr_go));
    EXPECT_EQ(g.reg(3), t.result);
    // Logic, multiply and byte moves leave CY and OV as they were.
    bool only_sz = t.op == 0x72 || t.op == 0xC2 || t.op == 0x82 || t.op == 0x4D || t.op == 0x4F || t.op == 0x95 ||
                   t.op == 0x9E || t.op == 0xC0;
    // For those ops only Z and S are compared, so the "and" row's flags value of 0 says nothing
    // about CY or OV.
    uint16_t mask = only_sz ? superfx_sfr_z | superfx_sfr_s : superfx_sfr_z | superfx_sfr_cy | superfx_sfr_s | superfx_sfr_ov;
    EXPECT_EQ(g.chip->sfr & mask, t.flags & mask)
        << t.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SuperfxAlu, ::testing::ValuesIn(alu_cases));

// 5 - 5 sets Z and CY (no borrow), but R3 keeps its preset 0x1234 and R1 keeps 5.
TEST(SuperfxCore, CmpSetsFlagsAndKeepsTheDestination) {
    gsu_bench g;
    g.load(0x8000, {iwt(1), 0x05, 0x00, iwt(2), 0x05, 0x00, iwt(3), 0x34, 0x12, from(1), to(3), alt3, 0x62, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.reg(3), 0x1234);
    EXPECT_EQ(g.reg(1), 5);
    EXPECT_TRUE(g.flag(superfx_sfr_z));
    EXPECT_TRUE(g.flag(superfx_sfr_cy));
}

// R7 and R8 are both 0x1000, and MERGE combines their high bytes into 0x1010 in R3.
TEST(SuperfxCore, MergeSetsZeroWhenHighNibblesAreSet) {
    gsu_bench g;
    g.load(0x8000, {iwt(7), 0x00, 0x10, iwt(8), 0x00, 0x10, to(3), 0x70, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.reg(3), 0x1010);
    EXPECT_TRUE(g.flag(superfx_sfr_z));
    EXPECT_FALSE(g.flag(superfx_sfr_s));
    EXPECT_FALSE(g.flag(superfx_sfr_cy));
    EXPECT_FALSE(g.flag(superfx_sfr_ov));
}

// With R6 = 0x0300 and R1 = 0x4000, FMULT leaves the high word 0x00C0 in R3. LMULT puts the same
// high word in R5 and the low word 0x0000 in R4.
TEST(SuperfxCore, FmultAndLmultTakeTheHighWordAndTheLowWord) {
    gsu_bench g;
    // 0x4000 * 0x0300 = 0x00C00000
    g.load(0x8000, {iwt(6), 0x00, 0x03, iwt(1), 0x00, 0x40, from(1), to(3), 0x9F, from(1), to(5), alt1, 0x9F, stop,
                    nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.reg(3), 0x00C0);
    EXPECT_EQ(g.reg(5), 0x00C0);
    EXPECT_EQ(g.reg(4), 0x0000);
}

// BEQ is at 0x8002 with displacement 0x7F, INC R3 at 0x8004, and BRA at 0x8005 with +2. INC R4 at
// 0x8007 is the delay slot, so the target is 0x8007 + 2 = 0x8009 (INC R6), which skips INC R5 at
// 0x8008.
TEST(SuperfxCore, BranchReadsItsDisplacementAndRunsTheDelaySlot) {
    gsu_bench g;
    // BEQ not taken (Z is clear), then BRA +2 over INC R5 with INC R4 in the
    // delay slot: the target counts from the delay slot.
    g.load(0x8000, {ibt(1), 0x01, 0x09, 0x7F, 0xD3, 0x05, 0x02, 0xD4, 0xD5, 0xD6, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.reg(3), 1) << "the byte after a branch that is not taken still belongs to the branch";
    EXPECT_EQ(g.reg(4), 1) << "delay slot";
    EXPECT_EQ(g.reg(5), 0) << "skipped by the taken branch";
    EXPECT_EQ(g.reg(6), 1);
}

// R13 = 0x8005 is the address of INC R1. All three passes run the INC R2 delay slot, including the
// last one, which falls through with R12 at 0.
TEST(SuperfxCore, LoopRunsR12TimesWithItsDelaySlot) {
    gsu_bench g;
    // R12 = 3, R13 = loop head; loop: INC R1; LOOP; INC R2 (delay slot)
    g.load(0x8000, {ibt(12), 3, iwt(13), 0x05, 0x80, 0xD1, 0x3C, 0xD2, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.reg(1), 3);
    EXPECT_EQ(g.reg(2), 3);
    EXPECT_EQ(g.reg(12), 0);
}

// 5 fetches at 6 cycles each give 30 cycles; once 0x3039 is 1, 5 at 5 give 25.
TEST(SuperfxCore, RomFetchCostsAnAccessPerByte) {
    gsu_bench g;
    // NOP pipeline + IWT (3 bytes) + STOP fetches the byte after it: 5 fetches.
    g.load(0x8000, {iwt(1), 0x34, 0x12, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.last_run_cycles(), 5u * 6);
    superfx_write(g.chip, 0x3039, 1);
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.last_run_cycles(), 5u * 5) << "21 MHz mode";
}

TEST(SuperfxCore, CacheMissFillsTheWholeLineFirst) {
    gsu_bench g;
    // Running at 0x0000 with CBR 0 goes through the cache.
    g.load(0x0000, {iwt(1), 0x34, 0x12, stop, nop});
    g.start(0x0000);
    g.run();
    EXPECT_EQ(g.reg(1), 0x1234);
    EXPECT_EQ(g.last_run_cycles(), 16u * 6 + 4 * 2);
    EXPECT_EQ(g.chip->cache_valid[0], 1);
    EXPECT_EQ(g.chip->cache_valid[1], 0);
    g.start(0x0000);
    g.run();
    EXPECT_EQ(g.last_run_cycles(), 5u * 2) << "a valid line costs the cached fetch only";
}

// MULT, STOP and the NOP are 3 fetches (18 cycles) plus 2 for the multiply. Setting CFGR bit 0x20
// through 0x3037 removes those 2.
TEST(SuperfxCore, MultiplyCostsExtraWithoutTheFastMultiplier) {
    gsu_bench g;
    g.load(0x8000, {0x82, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.last_run_cycles(), 3u * 6 + 2);
    superfx_write(g.chip, 0x3037, 0x20);
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.last_run_cycles(), 3u * 6);
}

// STW stores R2 = 0xBEEF at 0x0100 and LDW reads it back into R3. SBK then writes R4 = 0x2211, low
// byte first, to the last RAM address, which stays 0x100.
TEST(SuperfxCore, StoresGoThroughTheRamBufferAndLoadsWaitForIt) {
    gsu_bench g;
    // R1 = 0x0100, R2 = 0xBEEF; STW (R1); LDW (R1) into R3; SBK with R4.
    g.load(0x8000, {iwt(1), 0x00, 0x01, iwt(2), 0xEF, 0xBE, from(2), 0x31, to(3), 0x41, iwt(4), 0x11, 0x22, from(4),
                    0x90, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.reg(3), 0xBEEF);
    EXPECT_EQ(g.ram[0x100], 0x11);
    EXPECT_EQ(g.ram[0x101], 0x22);
    EXPECT_EQ(g.chip->ram_address, 0x100);
}

// SMS stores R5 at 2 * 0x10 = 0x20, and LMS reads that word back into R6.
TEST(SuperfxCore, SmsAndLmsUseTwiceTheByteAsAddress) {
    gsu_bench g;
    g.load(0x8000, {iwt(5), 0x78, 0x56, alt2, 0xA5, 0x10, alt1, 0xA6, 0x10, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.ram[0x20], 0x78);
    EXPECT_EQ(g.ram[0x21], 0x56);
    EXPECT_EQ(g.reg(6), 0x5678);
}

// 0x1234 & 0x7FFF leaves 0x1234, so this is the ROM byte GETB should return through R14. R is
// clear by the end of the run.
TEST(SuperfxCore, GetbWaitsForTheRomBufferStartedByAWriteToR14) {
    gsu_bench g;
    g.rom[0x1234 & 0x7FFF] = 0x5A;
    g.load(0x8000, {iwt(14), 0x34, 0x12, to(3), 0xEF, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.reg(3), 0x5A);
    EXPECT_FALSE(g.flag(superfx_sfr_r));
    // Seven ROM fetches; the first after the R14 write waits out the load.
    EXPECT_EQ(g.last_run_cycles(), 7u * 6 + 6);

    // From a filled cache line the load is still running when GETB asks.
    g.load(0x0000, {iwt(14), 0x34, 0x12, to(3), 0xEF, stop, nop});
    g.start(0x0000);
    g.run();
    // The first run at 0x0000 only fills the cache line. The second run is the timed one: 7 cached
    // fetches at 2 plus a 2-cycle wait.
    g.start(0x0000);
    g.run();
    EXPECT_EQ(g.reg(3), 0x5A);
    EXPECT_EQ(g.last_run_cycles(), 7u * 2 + 2) << "GETB waited two cycles";
}

// Setting CFGR bit 0x80 masks the IRQ: the program still stops, but irq_line stays 0 and the
// pipeline is back at 0x01.
TEST(SuperfxCore, StopRaisesTheIrqUnlessMasked) {
    gsu_bench g;
    g.load(0x8000, {stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.chip->irq_line, 1);
    EXPECT_EQ(superfx_read(g.chip, 0x3031) & 0x80, 0x80);
    EXPECT_EQ(superfx_read(g.chip, 0x3031) & 0x80, 0) << "the read cleared it";
    EXPECT_EQ(g.chip->irq_line, 0);
    superfx_write(g.chip, 0x3037, 0x80);
    g.start(0x8000);
    g.run();
    EXPECT_FALSE(g.flag(superfx_sfr_go));
    EXPECT_EQ(g.chip->irq_line, 0);
    EXPECT_EQ(g.chip->pipeline, 0x01);
}

// R8 = 1 gives the bank and R2 = 0x8123 the address. Bank 1, $8123 is ROM offset 0x8000 + 0x0123,
// and CBR becomes 0x8123 with its low four bits cleared, 0x8120.
TEST(SuperfxCore, LjmpSetsBankProgramCounterAndCacheBase) {
    gsu_bench g;
    // ROM bank 1 (second 32 KB) holds INC R7; STOP.
    g.rom[0x8000 + 0x0123] = 0xD7;
    g.rom[0x8000 + 0x0124] = stop;
    g.load(0x8000, {ibt(8), 0x01, iwt(2), 0x23, 0x81, from(2), alt1, 0x98, nop, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.chip->pbr, 1);
    EXPECT_EQ(g.reg(7), 1);
    EXPECT_EQ(g.chip->cbr, 0x8120);
}

// Running to 1000 and then to an earlier 500 leaves no debt and sets last_clock to 500, not 1000.
TEST(SuperfxCore, TimeGoingBackwardsDropsTheDebt) {
    gsu_bench g;
    superfx_run(g.chip, 1000);
    superfx_run(g.chip, 500);
    EXPECT_EQ(g.chip->debt, 0);
    EXPECT_EQ(g.chip->last_clock, 500u);
}

// Even a budget of 100,000,000 ends with GO still set, so one call stops short of paying
// everything owed.
TEST(SuperfxCore, OneCatchUpIsBounded) {
    gsu_bench g;
    // BRA -2 forever: each step costs a ROM fetch.
    g.load(0x8000, {0x05, 0xFE, nop});
    g.start(0x8000);
    g.run(100000000);
    EXPECT_TRUE(g.flag(superfx_sfr_go));
    EXPECT_GT(g.chip->debt, 0) << "work left for the next call";
}

}  // namespace
