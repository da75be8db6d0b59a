/*
 * Checks the window span builder against the per-pixel window test. Both are given the same select
 * bits, logic and edges, and must agree on which x are covered. `expand` flattens a span list into
 * one flag per x. The hand-made cases pin down empty windows, inversion, OR/AND/XOR/XNOR and
 * stretching into the margins. Two seeded random sweeps then compare the span and line forms with
 * the per-pixel test, on screen and across the margins.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ppu/ppu.h"
#include "ppu/render/window.h"

namespace {

// Expands a span list into one on/off flag per x from -left to 256 + right.
std::vector<bool> expand(const ppu_window_span_list& s) {
    std::vector<bool> on;
    // Run i covers bounds[i] up to but not including bounds[i + 1], so count runs need count + 1
    // edges, and bit i of on_mask gives that run's state.
    for (int i = 0; i < s.count; i++)
        for (int x = s.bounds[i]; x < s.bounds[i + 1]; x++) on.push_back((s.on_mask >> i) & 1);
    return on;
}

struct span_case {
    const char* name;
    // As these cases use it, 0x02 enables window 1, 0x01 inverts it and 0x08 enables window 2;
    // logic 0 to 3 is OR, AND, XOR, XNOR.
    uint8_t select;
    uint8_t logic;
    uint8_t wh[4];
    int margin;
    int first_on, last_on;  // the single covered run, or first_on > last_on for none
    bool whole;             // everything covered
};

TEST(WindowSpans, SingleRunCases) {
    // A left edge past the right edge (10, 5) covers nothing, and inverting it covers everything,
    // margins too. A 0-255 window with margin 64 reaches from -64 to 319.
    const span_case cases[] = {
        {"window 1 10-20", 0x02, 0, {10, 20, 0, 0}, 0, 10, 20, false},
        {"empty window 10-5", 0x02, 0, {10, 5, 0, 0}, 0, 1, 0, false},
        {"inverted empty covers margins", 0x03, 0, {10, 5, 0, 0}, 64, 0, 0, true},
        {"full window stretches", 0x02, 0, {0, 255, 0, 0}, 64, -64, 319, false},
        {"full window no margin", 0x02, 0, {0, 255, 0, 0}, 0, 0, 255, false},
        {"disabled", 0x00, 0, {10, 20, 0, 0}, 0, 1, 0, false},
        {"AND of overlapping", 0x0A, 1, {10, 40, 30, 60}, 0, 30, 40, false},
        {"OR of overlapping", 0x0A, 0, {10, 40, 30, 60}, 0, 10, 60, false},
        {"window 2 alone ignores logic", 0x08, 1, {10, 40, 30, 60}, 0, 30, 60, false},
    };
    for (const span_case& c : cases) {
        SCOPED_TRACE(c.name);
        ppu_window_span_list s;
        ppu_window_spans_from(c.select, c.logic, c.wh, c.margin, c.margin, &s);
        const std::vector<bool> on = expand(s);
        // The size proves the runs start at -margin and end at 256 + margin with no gaps or
        // overlaps.
        ASSERT_EQ(static_cast<int>(on.size()), 256 + 2 * c.margin);
        for (int x = -c.margin; x < 256 + c.margin; x++) {
            const bool expect = c.whole || (x >= c.first_on && x <= c.last_on);
            ASSERT_EQ(on[x + c.margin], expect) << "x=" << x;
        }
    }
}

TEST(WindowSpans, XorAndXnorGiveComplementaryRuns) {
    const uint8_t wh[4] = {10, 40, 30, 60};
    ppu_window_span_list x_or, x_nor;
    ppu_window_spans_from(0x0A, 2, wh, 0, 0, &x_or);
    ppu_window_spans_from(0x0A, 3, wh, 0, 0, &x_nor);
    const std::vector<bool> a = expand(x_or), b = expand(x_nor);
    for (int x = 0; x < 256; x++) {
        const bool expect = (x >= 10 && x < 30) || (x > 40 && x <= 60);
        EXPECT_EQ(a[x], expect) << x;
        EXPECT_EQ(b[x], !expect) << x;
    }
    // Windows 10-40 and 30-60 under XOR give off, on 10-29, off, on 41-60, off: five runs at most.
    EXPECT_LE(x_or.count, 5);
}

TEST(WindowSpans, PerPixelTestDoesNotStretchIntoMargins) {
    const uint8_t wh[4] = {0, 255, 0, 0};
    EXPECT_TRUE(ppu_window_test_from(0x02, 0, wh, 0));
    EXPECT_TRUE(ppu_window_test_from(0x02, 0, wh, 255));
    EXPECT_FALSE(ppu_window_test_from(0x02, 0, wh, -1));
    EXPECT_FALSE(ppu_window_test_from(0x02, 0, wh, 256));
    ppu_window_span_list s;
    ppu_window_spans_from(0x02, 0, wh, 64, 64, &s);
    // Only the span list stretches a full window into the margin; the per-pixel test stays false
    // outside 0-255.
    EXPECT_EQ(expand(s)[0], true);  // x = -64
}

// The span list and the per-pixel test agree everywhere inside 0-255.
TEST(WindowSpans, SpanListMatchesPerPixelTestOnScreen) {
    uint32_t seed = 12345;
    // Linear congruential step; the comma expression stores the new seed and yields bits 16-23 as
    // a byte.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
    for (int round = 0; round < 500; round++) {
        const uint8_t select = next() & 15, logic = next() & 3;
        const uint8_t wh[4] = {uint8_t(next()), uint8_t(next()), uint8_t(next()), uint8_t(next())};
        ppu_window_span_list s;
        ppu_window_spans_from(select, logic, wh, 0, 0, &s);
        const std::vector<bool> on = expand(s);
        for (int x = 0; x < 256; x++)
            ASSERT_EQ(on[x], ppu_window_test_from(select, logic, wh, x)) << "round " << round << " x " << x;
    }
}

// The line form fills exactly what the per-pixel test gives at each x,
// margins included, for every layer's select and logic bits.
TEST(WindowSpans, LineTestMatchesPerPixelTestAcrossTheMargins) {
    ppu* p = ppu_create();
    uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
    for (int round = 0; round < 500; round++) {
        p->regs.window_select = next() | next() << 8 | next() << 16;
        p->regs.window_logic = static_cast<uint16_t>(next() | next() << 8);
        // Every fifth round the edges are only 0 or 255, so full and empty windows, and their
        // stretching into the margin, come up often.
        for (uint8_t& edge : p->regs.wh) edge = static_cast<uint8_t>(round % 5 == 0 ? (next() & 1) * 255 : next());
        const int x0 = -int(next() % (ppu_max_margin + 1)), x1 = 256 + int(next() % (ppu_max_margin + 1));
        for (int layer = 0; layer < 6; layer++) {
            uint8_t line[ppu_line_buffer_size];
            // The buffer is indexed from ppu_line_buffer_origin, so negative x down to
            // -ppu_max_margin lands inside it.
            ppu_window_test_line(p, layer, x0, x1, line + ppu_line_buffer_origin);
            for (int x = x0; x < x1; x++)
                ASSERT_EQ(line[x + ppu_line_buffer_origin], ppu_window_test(p, layer, x))
                    << "round " << round << " layer " << layer << " x " << x;
        }
    }
    ppu_free(p);
}

}  // namespace
