/*
 * Tests the GSU's pixel path by calling superfx_plot and superfx_rpix directly on a bench chip;
 * only the STOP case runs a program. plot_at sets the coordinates and plots, and rpix_cost reads a
 * pixel back and returns the debt charged, including any flush of pending pixels from the
 * two-entry pixel cache. The tests cover when a row flushes and what it must read, transparency
 * and dither under POR and SCMR, where a pixel lands in RAM for several modes, and the case with
 * no game RAM.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "coprocessors/superfx/superfx.h"
#include "coprocessors/superfx/superfx_memory.h"
#include "tests/coprocessors/superfx_test_support.h"

namespace {

void plot_at(superfx* c, uint16_t x, uint16_t y) {
    c->r[1].value = x;
    c->r[2].value = y;
    superfx_plot(c);
}

// The cost is the drop in debt across one RPIX, so any flush it triggers is counted too.
int64_t rpix_cost(superfx* c, uint16_t x, uint16_t y) {
    c->r[1].value = x;
    c->r[2].value = y;
    int64_t before = c->debt;
    superfx_rpix(c);
    return before - c->debt;
}

// Pixels 0-7 fill the whole row, so it moves to entry 1 with pending 0xFF and entry 0 is empty.
// The flush writes both planes without reading (2 * 6), then RPIX reads 2 * 6, 24 in all.
TEST(SuperfxPlot, EightPlotsMoveACompleteRowThatFlushesWithoutReads) {
    gsu_bench g;
    superfx* c = g.chip;
    c->colr = 3;
    for (uint16_t x = 0; x < 8; x++) plot_at(c, x, 0);
    EXPECT_EQ(c->r[1].value, 8);
    EXPECT_EQ(c->pixel_cache[1].pending, 0xFF);
    EXPECT_EQ(c->pixel_cache[0].pending, 0);
    EXPECT_EQ(c->debt, 0) << "nothing was flushed yet";
    EXPECT_EQ(g.ram[0], 0);
    g.ram[0] = 0x55;  // a complete row replaces whatever was there
    EXPECT_EQ(rpix_cost(c, 0, 0), 2 * 6 + 2 * 6) << "two plane writes, no reads, then the two RPIX reads";
    EXPECT_EQ(g.ram[0], 0xFF);
    EXPECT_EQ(g.ram[1], 0xFF);
    EXPECT_EQ(c->r[0].value, 3);
}

// A single pixel needs read and write: 2 * (6 + 6) for the planes plus 2 * 6 for RPIX gives 36.
// Colour 1 sets bit 7 in plane 0 only, so 0x0F becomes 0x8F.
TEST(SuperfxPlot, APartialRowMergesUnderThePendingMask) {
    gsu_bench g;
    superfx* c = g.chip;
    g.ram[0] = 0x0F;
    g.ram[1] = 0x0F;
    c->colr = 1;
    plot_at(c, 0, 0);
    EXPECT_EQ(rpix_cost(c, 0, 0), 2 * (6 + 6) + 2 * 6);
    EXPECT_EQ(g.ram[0], 0x8F);
    EXPECT_EQ(g.ram[1], 0x0F);
}

// Pixel 5 maps to bit 0x80 >> 5 = 0x04 once POR bit 0x01 lets transparent pixels plot.
TEST(SuperfxPlot, TransparentPlotsOnlyAdvanceX) {
    gsu_bench g;
    superfx* c = g.chip;
    c->colr = 0x10;  // low nibble zero in a 2-bit mode
    plot_at(c, 5, 0);
    EXPECT_EQ(c->r[1].value, 6);
    EXPECT_EQ(c->pixel_cache[0].pending, 0);
    c->por = 0x01;  // plot transparent pixels
    plot_at(c, 5, 0);
    EXPECT_EQ(c->pixel_cache[0].pending, 0x04);
}

// Colour 0x10 is nonzero in mode 3, so it plots at x 0 (bit 0x80). With POR 0x08 only the zero low
// nibble counts, so the plot at x 1 adds nothing.
TEST(SuperfxPlot, ModeThreeIsTransparentOnlyForColourZero) {
    gsu_bench g;
    superfx* c = g.chip;
    c->scmr = 3;
    c->colr = 0x10;
    plot_at(c, 0, 0);
    EXPECT_EQ(c->pixel_cache[0].pending, 0x80);
    c->por = 0x08;  // freeze high nibble: the low nibble decides again
    plot_at(c, 1, 0);
    EXPECT_EQ(c->pixel_cache[0].pending, 0x80);
}

// Pixel x 0 is stored at index 7. x 0 takes the low nibble 1 and x 1 the high nibble 2.
TEST(SuperfxPlot, DitherPicksANibbleByPixelParity) {
    gsu_bench g;
    superfx* c = g.chip;
    c->por = 0x02;
    c->colr = 0x21;
    plot_at(c, 0, 0);
    plot_at(c, 1, 0);
    EXPECT_EQ(c->pixel_cache[0].pixels[7], 0x01);
    EXPECT_EQ(c->pixel_cache[0].pixels[6], 0x02);
}

TEST(SuperfxPlot, StopLeavesPendingPixelsInTheCache) {
    gsu_bench g;
    using namespace gsu_op;
    // COLOR from R0 = 1, PLOT, STOP.
    g.load(0x8000, {ibt(0), 1, 0x4E, 0x4C, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.chip->pixel_cache[0].pending, 0x80);
    EXPECT_EQ(g.ram[0], 0);
}

// Colour 1 sets only plane 0, so plane0 is the one byte expected to change.
struct address_case {
    uint8_t scmr, por, scbr;
    uint16_t x, y;
    uint32_t plane0;  // RAM offset of the plane-0 byte
};

// x 8 in 2-plane mode is column 1, character 16, at 16 * 16 bytes. y 9 is character 1, row 1, at
// 16 + 2 * 1 = 18. SCBR 1 adds 1024.
const address_case address_cases[] = {
    {0x00, 0, 0, 8, 0, 16 * 16},            // 2 planes, 16 rows per column
    {0x00, 0, 0, 0, 9, 16 + 2},             // next character down, row 1
    {0x05, 0, 0, 8, 0, 20 * 32},            // 4 planes, height 1: 20 rows
    {0x20, 0, 0, 8, 0, 24 * 16},            // height 2: 24 rows
    {0x00, 0x10, 0, 0x80, 0x80, 0x300 * 16},  // object mode
    {0x24, 0, 1, 0x88, 0, 1024 + 0x101 * 16},  // both height bits act as object mode
};

class SuperfxPlotAddress : public ::testing::TestWithParam<address_case> {};

TEST_P(SuperfxPlotAddress, PixelLandsAtTheCharacterRow) {
    const address_case& t = GetParam();
    gsu_bench g;
    superfx* c = g.chip;
    c->scmr = t.scmr;
    c->por = t.por;
    c->scbr = t.scbr;
    c->colr = 1;
    plot_at(c, t.x, t.y);
    // RPIX flushes the plotted pixel before RAM is checked and reads colour 1 back into R0.
    rpix_cost(c, t.x, t.y);
    EXPECT_EQ(c->r[0].value, 1);
    for (uint32_t i = 0; i < g.ram.size(); i++)
        EXPECT_EQ(g.ram[i], i == t.plane0 ? 0x80 >> (t.x & 7) : 0) << i;
}

INSTANTIATE_TEST_SUITE_P(Table, SuperfxPlotAddress, ::testing::ValuesIn(address_cases));

// Colour 0x81 sets planes 0 and 7. Pair 3 starts at byte 48, so plane 7 is byte 49.
TEST(SuperfxPlot, EightPlaneModeSpreadsPlanePairs) {
    gsu_bench g;
    superfx* c = g.chip;
    c->scmr = 3;
    c->colr = 0x81;
    plot_at(c, 0, 0);
    rpix_cost(c, 0, 0);
    EXPECT_EQ(g.ram[0], 0x80);
    EXPECT_EQ(g.ram[49], 0x80) << "plane 7 is the odd byte of pair 3";
    EXPECT_EQ(c->r[0].value, 0x81);
}

// With no RAM, plots, RPIX, STW and LDW all leave 0. superfx_ram_read returns 0 even when given
// 0x77, unlike the fallback seen while the GSU runs in the host tests.
TEST(SuperfxPlot, WithoutGameRamPlotsAndLoadsTouchNothing) {
    gsu_bench g(0);
    superfx* c = g.chip;
    c->colr = 3;
    for (uint16_t x = 0; x < 16; x++) plot_at(c, x, 0);
    rpix_cost(c, 0, 0);
    EXPECT_EQ(c->r[0].value, 0);
    using namespace gsu_op;
    g.load(0x8000, {iwt(1), 0x00, 0x01, iwt(2), 0xEF, 0xBE, from(2), 0x31, to(3), 0x41, stop, nop});
    g.start(0x8000);
    g.run();
    EXPECT_EQ(g.reg(3), 0);
    EXPECT_EQ(superfx_ram_read(c, 0x100, 0x77), 0);
    superfx_ram_write(c, 0x100, 1);
}

}  // namespace
