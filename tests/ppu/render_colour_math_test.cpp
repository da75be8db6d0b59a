/*
 * Tests the colour tables, which turn 5-bit levels and sums up to 62 into 8-bit output scaled by
 * brightness. It also tests ppu_compose_span on one-pixel spans. Each case is checked against a
 * hand-computed result and against ppu_colour_math_pixel, which is fed the main and second
 * colours, the clip and the halving picked from CGWSEL and CGADSUB. A last test shows that sprites
 * of palettes 0-3 keep their colour under colour math.
 */
#include <gtest/gtest.h>

#include "ppu/render/color_math.h"
#include "tests/ppu/render_scene.h"

namespace {

TEST(ColourTables, BrightnessEnds) {
    ppu_colour_tables t;
    ppu_colour_tables_build(&t, 15);
    EXPECT_EQ(t.full[31], 255);
    EXPECT_EQ(t.full[0], 0);
    EXPECT_EQ(t.full[62], 255);  // saturated sum
    // Halving a sum of 62 gives level 31.
    EXPECT_EQ(t.half[62], t.full[31]);
    // Each channel widens as (v << 3) | (v >> 2), so 31, 16 and 1 become 0xFF, 0x84 and 0x08,
    // packed with red in the high byte.
    EXPECT_EQ(ppu_colour_out(&t, bgr(31, 16, 1)), 0xFF8408u);
    ppu_colour_tables_build(&t, 0);
    for (int i = 0; i < 63; i++) EXPECT_EQ(t.full[i], 0);
    ppu_colour_tables_build(&t, 7);
    // Brightness 7 scales level 31 to 7 * 255 / 15 = 119, truncated.
    EXPECT_EQ(t.full[31], 7 * 255 / 15);
}

struct math_case {
    const char* name;
    uint8_t cgwsel, cgadsub;
    uint16_t fixed;
    uint16_t main_colour, sub_colour;
    uint16_t sub_key;  // 0x0500 = empty sub screen
    bool inside;
    uint32_t expect;
};

TEST(ColourMath, SpanArithmetic) {
    const math_case cases[] = {
        {"add fixed", 0x00, 0x01, bgr(1, 2, 3), bgr(10, 10, 10), 0, 0x0500, false, 0},
        {"subtract brighter sub gives 0", 0x02, 0x81, 0, bgr(5, 5, 5), bgr(20, 20, 20), 0x0102, false, 0},
        {"add saturates", 0x02, 0x01, 0, bgr(31, 31, 31), bgr(31, 31, 31), 0x0102, false, 0xFFFFFF},
        {"halved sub", 0x02, 0x41, 0, bgr(20, 10, 0), bgr(10, 10, 2), 0x0102, false, 0},
        {"empty sub adds fixed unhalved", 0x02, 0x41, bgr(4, 4, 4), bgr(10, 10, 10), 0, 0x0500, false, 0},
        {"math only inside, pixel outside", 0x10, 0x01, bgr(4, 4, 4), bgr(10, 10, 10), 0, 0x0500, false, 0},
        {"clip to black always", 0xC0, 0x00, 0, bgr(31, 31, 31), 0, 0x0500, true, 0},
        {"layer bit not set", 0x00, 0x02, bgr(4, 4, 4), bgr(10, 10, 10), 0, 0x0500, false, 0},
    };
    ppu_colour_tables t;
    ppu_colour_tables_build(&t, 15);
    // Packs the table values of three 5-bit levels into 0xRRGGBB, the way the span writes a pixel.
    auto out = [&](int r, int g, int b) { return uint32_t(t.full[r]) << 16 | t.full[g] << 8 | t.full[b]; };
    // In case order: 10 + 1, 10 + 2 and 10 + 3 give 11, 12 and 13. Subtracting 20 from 5 clamps to
    // 0. Halving (20, 10, 0) + (10, 10, 2) gives (15, 10, 1). An empty sub screen adds fixed 4
    // unhalved for 14.
    const uint32_t expected[] = {
        out(11, 12, 13), 0, 0xFFFFFF, out(15, 10, 1), out(14, 14, 14), out(10, 10, 10), 0, out(10, 10, 10),
    };
    int i = 0;
    for (const math_case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t cgram[256] = {};
        cgram[1] = c.main_colour;
        cgram[2] = c.sub_colour;
        const uint16_t main_key = 0xC001;  // BG1, CGRAM 1
        const ppu_colour_math_regs regs{c.cgwsel, c.cgadsub, c.fixed};
        // A span that writes nothing leaves this marker and fails the check.
        uint32_t pixel = 0xDEAD;
        ppu_compose_span(&t, regs, cgram, &main_key, &c.sub_key, c.sub_key != 0x0500, c.inside, 1, &pixel);
        EXPECT_EQ(pixel, expected[i]);
        // The per-pixel form agrees where both apply.
        const bool clip = !ppu_colour_main_kept(c.cgwsel, c.inside);
        const bool math = ppu_colour_math_allowed(c.cgwsel, c.inside) && (c.cgadsub & 1);
        const bool sub = (c.cgwsel & 2) && c.sub_key != 0x0500;
        const uint16_t second = sub ? c.sub_colour : c.fixed;
        // Halving is dropped only when the sub screen is chosen but empty, so the fixed colour is
        // then added whole.
        const bool halve = (c.cgadsub & 0x40) && !((c.cgwsel & 2) && !sub);
        const uint16_t main = clip ? 0 : c.main_colour;
        // Without math the main colour passes through with nothing added or halved.
        const uint32_t per_pixel =
            math ? ppu_colour_math_pixel(main, second, c.cgadsub & 0x80, halve, 15) : ppu_colour_math_pixel(main, 0, false, false, 15);
        EXPECT_EQ(per_pixel, expected[i]);
        i++;
    }
}

TEST(ColourMath, SpriteOfLowPalettesNeverBlends) {
    ppu_colour_tables t;
    ppu_colour_tables_build(&t, 15);
    uint16_t cgram[256] = {};
    cgram[0x81] = bgr(8, 8, 8);
    const uint16_t keys[2] = {0xA681, 0xA481};  // sprite palette 0 (source 6), sprite palette 4 (source 4)
    const uint16_t subs[2] = {0x0500, 0x0500};
    uint32_t px[2];
    // CGADSUB 0x7F asks for halved addition on every layer bit, yet only the palette-4 sprite
    // blends with the fixed colour.
    ppu_compose_span(&t, ppu_colour_math_regs{0, 0x7F, bgr(1, 1, 1)}, cgram, keys, subs, false, false, 2, px);
    EXPECT_EQ(px[0], ppu_colour_out(&t, bgr(8, 8, 8)));
    EXPECT_EQ(px[1], ppu_colour_out(&t, bgr(4, 4, 4)));  // (8 + 1) / 2
}

}  // namespace
