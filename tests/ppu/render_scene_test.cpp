// Synthetic scenes with exact pixels, drawn by both renderers where their
// rules agree.
#include <gtest/gtest.h>

#include "ppu/widescreen/margin_fill.h"
#include "tests/ppu/render_scene.h"

namespace {

const uint16_t dark_grey = bgr(8, 8, 8);

class RenderScene : public ::testing::TestWithParam<bool> {};

// Mode 1 with BG1 (low), BG2 (high, left 32 pixels) and sprites of
// priorities 2 and 0.
void priority_scene(render_scene& s) {
    ppu* p = s.p;
    p->regs.bgmode = 1;
    p->regs.bgsc[0] = 0x00;  // BG1 map $0000
    p->regs.bgsc[1] = 0x04;  // BG2 map $0400
    p->regs.bgnba = 0x11;    // both at $1000
    p->regs.obsel = 0x03;    // sprites at $6000
    p->regs.tm = 0x13;
    p->cgram[0] = dark_grey;
    p->cgram[1] = red;     // BG1 palette 0
    p->cgram[17] = green;  // BG2 palette 1
    p->cgram[129] = blue;  // sprite palette 0
    s.solid_tile(0x1010, 4, 1);
    s.solid_tile(0x6010, 4, 1);
    s.fill_map(0, 0x0001);
    for (int c = 0; c < 4; c++) s.map_entry(1, c, 0, 0x2401);
    s.hide_sprites();
    s.sprite(0, 16, 0, 0x2001);  // priority 2 over BG2 high: hidden
    s.sprite(1, 40, 0, 0x2001);  // priority 2 over BG1 low: shown
    s.sprite(2, 56, 0, 0x0001);  // priority 0: behind BG1
}

TEST_P(RenderScene, LayerPriorities) {
    render_scene s(0, GetParam());
    priority_scene(s);
    s.render(1);
    EXPECT_EQ(s.at(1, 0), bgr_out(green));
    EXPECT_EQ(s.at(1, 20), bgr_out(green));
    EXPECT_EQ(s.at(1, 32), bgr_out(red));
    EXPECT_EQ(s.at(1, 40), bgr_out(blue));
    EXPECT_EQ(s.at(1, 47), bgr_out(blue));
    EXPECT_EQ(s.at(1, 48), bgr_out(red));
    EXPECT_EQ(s.at(1, 56), bgr_out(red));
    // Sprites of row 0 reach lines 1-8 only.
    s.render(9);
    EXPECT_EQ(s.at(9, 40), bgr_out(red));
}

TEST_P(RenderScene, Mode1Bg3PriorityCoversTopSprites) {
    render_scene s(0, GetParam());
    priority_scene(s);
    ppu* p = s.p;
    p->regs.bgmode = 0x09;
    p->regs.bgsc[2] = 0x08;  // BG3 map $0800, 2 bpp chars at $1000 too
    p->regs.bgnba = 0x111;
    p->regs.tm = 0x17;
    p->cgram[5] = bgr(3, 4, 5);  // BG3 palette 1, colour 1
    s.solid_tile(0x1008, 2, 1);  // 2 bpp tile 1
    s.map_entry(2, 5, 0, 0x2401);
    s.sprite(3, 40, 0, 0x3001);  // priority 3 at x 40-47, BG3 high at 40-47
    s.render(1);
    EXPECT_EQ(s.at(1, 40), bgr_out(bgr(3, 4, 5)));
    p->regs.bgmode = 0x01;  // without the bit BG3 goes to the back
    s.render(1);
    EXPECT_EQ(s.at(1, 40), bgr_out(blue));
}

TEST_P(RenderScene, Mode0SpritePriorityTwoSitsBetweenBg2HighAndBg1Low) {
    render_scene s(0, GetParam());
    ppu* p = s.p;
    p->regs.bgmode = 0;
    p->regs.bgsc[0] = 0x00;
    p->regs.bgsc[1] = 0x04;
    p->regs.bgnba = 0x11;
    p->regs.obsel = 0x03;
    p->regs.tm = 0x13;
    p->cgram[1] = red;          // BG1 palette 0
    p->cgram[32 + 4 + 1] = green;  // BG2 palette 1 (second 32-colour block)
    p->cgram[129] = blue;
    s.solid_tile(0x1008, 2, 1);
    s.solid_tile(0x6010, 4, 1);
    s.fill_map(0, 0x0001);       // BG1 low
    s.map_entry(1, 0, 0, 0x2401);  // BG2 high at x 0-7
    s.hide_sprites();
    s.sprite(0, 0, 0, 0x2001);
    s.sprite(1, 16, 0, 0x2001);
    s.render(1);
    EXPECT_EQ(s.at(1, 0), bgr_out(green));
    EXPECT_EQ(s.at(1, 16), bgr_out(blue));
    EXPECT_EQ(s.at(1, 24), bgr_out(red));
}

// A 64x64 map: four quadrants of different colours, seams at 256 both ways.
TEST_P(RenderScene, WideAndTallMapSeams) {
    render_scene s(64, GetParam());
    ppu* p = s.p;
    p->regs.bgmode = 1;
    p->regs.bgsc[0] = 0x03;
    p->regs.bgnba = 0x04;
    p->regs.tm = 0x01;
    p->regs.hofs[0] = 250;
    p->regs.vofs[0] = 250;
    s.hide_sprites();
    const uint16_t colours[4] = {red, green, blue, dark_grey};
    for (int q = 0; q < 4; q++) {
        s.solid_tile(0x4000 + 16 * (q + 1), 4, q + 1);
        p->cgram[q + 1] = colours[q];
        for (int row = 0; row < 32; row++)
            for (int column = 0; column < 32; column++)
                s.map_entry(0, column + 32 * (q & 1), row + 32 * (q >> 1), static_cast<uint16_t>(q + 1));
    }
    s.render(1);  // y = 251: top half
    EXPECT_EQ(s.at(1, 5), bgr_out(red));
    EXPECT_EQ(s.at(1, 6), bgr_out(green));   // x 256 of the map
    EXPECT_EQ(s.at(1, 261), bgr_out(green));
    EXPECT_EQ(s.at(1, 262), bgr_out(red));   // x 512 wraps to 0
    EXPECT_EQ(s.at(1, -64), bgr_out(red));   // map x 186
    s.render(6);  // y = 256: bottom half
    EXPECT_EQ(s.at(6, 5), bgr_out(blue));
    EXPECT_EQ(s.at(6, 6), bgr_out(dark_grey));
}

TEST_P(RenderScene, NarrowMapRepeatsAcrossEveryMargin) {
    for (int margin : {0, 64, 272}) {
        SCOPED_TRACE(margin);
        render_scene s(margin, GetParam());
        ppu* p = s.p;
        p->regs.bgmode = 1;
        p->regs.bgnba = 0x04;
        p->regs.tm = 0x01;
        s.hide_sprites();
        for (int c = 0; c < 3; c++) {
            s.solid_tile(0x4000 + 16 * (c + 1), 4, c + 1);
            p->cgram[c + 1] = bgr(10 * c + 1, 0, 0);
        }
        for (int column = 0; column < 32; column++)
            for (int row = 0; row < 32; row++) s.map_entry(0, column, row, static_cast<uint16_t>(column % 3 + 1));
        s.render_all();
        for (int line : {1, 224})
            for (int x = -margin; x < 256 + margin; x++) {
                const int column = ((x % 256 + 256) % 256) >> 3;
                ASSERT_EQ(s.at(line, x), bgr_out(bgr(10 * (column % 3) + 1, 0, 0))) << "x " << x;
            }
    }
}

TEST_P(RenderScene, SpriteRightOfTheScreenStaysInTheRightMargin) {
    for (int margin : {0, 64}) {
        render_scene s(margin, GetParam());
        ppu* p = s.p;
        p->regs.obsel = 0x03;
        p->regs.tm = 0x10;
        p->cgram[129] = blue;
        s.solid_tile(0x6010, 4, 1);
        s.hide_sprites();
        s.sprite(0, 300, 0, 0x0001);
        s.render(1);
        if (margin == 64) {
            EXPECT_EQ(s.at(1, 300), bgr_out(blue));
            EXPECT_EQ(s.at(1, 307), bgr_out(blue));
            EXPECT_EQ(s.at(1, 308), 0u);
        }
        for (int x = -margin; x < 256 + margin; x++)
            if (!(margin == 64 && x >= 300 && x < 308)) {
                ASSERT_EQ(s.at(1, x), 0u) << x;
            }
    }
}

TEST_P(RenderScene, WindowMasksLayerOnMainScreen) {
    render_scene s(0, GetParam());
    priority_scene(s);
    ppu* p = s.p;
    p->regs.tm = 0x01;
    p->regs.tmw = 0x01;
    p->regs.window_select = 0x02;  // BG1: window 1
    p->regs.wh[0] = 10;
    p->regs.wh[1] = 20;
    s.render(1);
    EXPECT_EQ(s.at(1, 9), bgr_out(red));
    EXPECT_EQ(s.at(1, 10), bgr_out(dark_grey));
    EXPECT_EQ(s.at(1, 20), bgr_out(dark_grey));
    EXPECT_EQ(s.at(1, 21), bgr_out(red));
    p->regs.window_select = 0x03;  // inverted
    s.render(1);
    EXPECT_EQ(s.at(1, 9), bgr_out(dark_grey));
    EXPECT_EQ(s.at(1, 15), bgr_out(red));
}

// The one listed difference of windows: the span renderer stretches a
// window that touches the screen edges across the margins.
TEST(RenderSceneWindows, FullWindowReachesMarginsOnlyInTheSpanRenderer) {
    for (bool span : {true, false}) {
        render_scene s(64, span);
        priority_scene(s);
        ppu* p = s.p;
        p->regs.tm = 0x01;
        p->regs.tmw = 0x01;
        p->regs.window_select = 0x02;
        p->regs.wh[0] = 0;
        p->regs.wh[1] = 255;
        s.render(1);
        EXPECT_EQ(s.at(1, 0), bgr_out(dark_grey));
        EXPECT_EQ(s.at(1, 255), bgr_out(dark_grey));
        EXPECT_EQ(s.at(1, -64), bgr_out(span ? dark_grey : red));
        EXPECT_EQ(s.at(1, 319), bgr_out(span ? dark_grey : red));
    }
}

struct math_scene_case {
    const char* name;
    uint8_t cgwsel, cgadsub;
    uint16_t fixed;
    uint16_t expect_at_8;    // BG1 over BG2 on the sub screen
    uint16_t expect_at_100;  // BG1 over an empty sub screen
};

TEST_P(RenderScene, ColourMathAgainstSubScreenAndFixedColour) {
    const math_scene_case cases[] = {
        {"add sub halved", 0x02, 0x41, 0, bgr(13, 9, 7), bgr(20, 10, 4)},
        {"subtract sub", 0x02, 0x81, 0, bgr(14, 2, 0), bgr(20, 10, 4)},
        {"add fixed", 0x00, 0x01, bgr(1, 2, 3), bgr(21, 12, 7), bgr(21, 12, 7)},
        {"empty sub adds fixed unhalved", 0x02, 0x41, bgr(4, 4, 4), bgr(13, 9, 7), bgr(24, 14, 8)},
        {"halved fixed", 0x00, 0x41, bgr(2, 2, 2), bgr(11, 6, 3), bgr(11, 6, 3)},
        {"math never", 0x32, 0x41, 0, bgr(20, 10, 4), bgr(20, 10, 4)},
        {"clip to black always, add fixed", 0xC0, 0x01, bgr(1, 2, 3), bgr(1, 2, 3), bgr(1, 2, 3)},
    };
    for (const math_scene_case& c : cases) {
        SCOPED_TRACE(c.name);
        render_scene s(0, GetParam());
        priority_scene(s);
        ppu* p = s.p;
        p->cgram[1] = bgr(20, 10, 4);
        p->cgram[17] = bgr(6, 8, 10);
        p->cgram[0] = 0;
        p->regs.tm = 0x01;
        p->regs.ts = 0x02;
        p->regs.cgwsel = c.cgwsel;
        p->regs.cgadsub = c.cgadsub;
        p->regs.fixed_colour = c.fixed;
        s.render(1);
        EXPECT_EQ(s.at(1, 8), bgr_out(c.expect_at_8));
        EXPECT_EQ(s.at(1, 100), bgr_out(c.expect_at_100));
    }
}

// Mode 0 BG4 blends by its own CGADSUB bit (3), not BG2's.
TEST_P(RenderScene, Mode0Bg4TakesPartInColourMathAsItself) {
    for (uint8_t layers : {0x08, 0x02}) {
        render_scene s(0, GetParam());
        ppu* p = s.p;
        p->regs.bgmode = 0;
        p->regs.bgsc[3] = 0x04;
        p->regs.bgnba = 0x1000;  // BG4 chars at $1000
        p->regs.tm = 0x08;
        p->regs.cgadsub = layers;
        p->regs.fixed_colour = bgr(1, 1, 1);
        p->cgram[96 + 1] = bgr(10, 10, 10);  // BG4 palette 0
        s.hide_sprites();
        s.solid_tile(0x1008, 2, 1);
        s.fill_map(3, 0x0001);
        s.render(1);
        EXPECT_EQ(s.at(1, 0), bgr_out(layers == 0x08 ? bgr(11, 11, 11) : bgr(10, 10, 10)));
    }
}

TEST_P(RenderScene, ColourWindowClipsInsideOnly) {
    render_scene s(0, GetParam());
    priority_scene(s);
    ppu* p = s.p;
    p->regs.tm = 0x01;
    p->regs.cgwsel = 0x80;                 // clip to black inside the colour window
    p->regs.window_select = 0x02u << 20;  // colour window: window 1
    p->regs.wh[0] = 100;
    p->regs.wh[1] = 150;
    s.render(1);
    EXPECT_EQ(s.at(1, 99), bgr_out(red));
    EXPECT_EQ(s.at(1, 100), 0u);
    EXPECT_EQ(s.at(1, 150), 0u);
    EXPECT_EQ(s.at(1, 151), bgr_out(red));
}

TEST_P(RenderScene, Brightness) {
    render_scene s(16, GetParam());
    priority_scene(s);
    ppu* p = s.p;
    p->cgram[1] = bgr(31, 16, 1);
    p->regs.tm = 0x01;
    p->regs.inidisp = 0x00;
    s.render(1);
    for (int x = -16; x < 272; x++) ASSERT_EQ(s.at(1, x), 0u);
    p->regs.inidisp = 0x0F;
    s.render(2);
    EXPECT_EQ(s.at(2, 100), 0xFF8408u);
    p->regs.inidisp = 0x08;
    s.render(3);
    EXPECT_EQ(s.at(3, 100), uint32_t(8 * 255 / 15) << 16 | uint32_t(8 * 132 / 15) << 8 | uint32_t(8 * 8 / 15));
}

TEST_P(RenderScene, ForcedBlankRowIsBlackMarginsIncluded) {
    render_scene s(64, GetParam());
    priority_scene(s);
    s.p->regs.inidisp = 0x8F;
    s.render(5);
    for (int x = -64; x < 320; x++) ASSERT_EQ(s.at(5, x), 0u) << x;
}

// A tile row with pixel k in colour k + 1 shows mosaic blocks plainly.
void mosaic_scene(render_scene& s) {
    ppu* p = s.p;
    p->regs.bgmode = 1;
    p->regs.bgnba = 0x04;
    p->regs.tm = 0x01;
    p->regs.mosaic = 0x31;  // size 3 on BG1
    s.hide_sprites();
    for (int row = 0; row < 8; row++)
        for (int k = 0; k < 8; k++) {
            const int colour = k + 1, bit = 7 - k;
            for (int plane = 0; plane < 4; plane++)
                if ((colour >> plane) & 1) {
                    const uint32_t address = 0x4010 + row + (plane >> 1) * 8;
                    p->vram[address] |= static_cast<uint16_t>(1u << (bit + (plane & 1) * 8));
                }
        }
    for (int c = 1; c <= 8; c++) p->cgram[c] = bgr(c, 0, 0);
    s.fill_map(0, 0x0001);
}

TEST_P(RenderScene, MosaicBlocksOfFour) {
    render_scene s(0, GetParam());
    mosaic_scene(s);
    s.render(5);
    for (int x = 0; x < 256; x++) ASSERT_EQ(s.at(5, x), bgr_out(bgr((x & ~3) % 8 + 1, 0, 0))) << x;
}

TEST(RenderSceneMosaic, SpanRendererLeftMarginTakesItsFirstPixel) {
    render_scene s(64, true);
    mosaic_scene(s);
    s.render(5);
    // x = -64 reads map x 960, pixel 0 of its tile: colour 1; the run goes on
    // to the end of the first block.
    for (int x = -64; x < 4; x++) ASSERT_EQ(s.at(5, x), bgr_out(bgr(1, 0, 0))) << x;
    EXPECT_EQ(s.at(5, 4), bgr_out(bgr(5, 0, 0)));
    // The right margin is one block, sampled at its first pixel (x = 256).
    for (int x = 256; x < 320; x++) ASSERT_EQ(s.at(5, x), bgr_out(bgr(1, 0, 0))) << x;
}

TEST_P(RenderScene, LayerMaskHidesLayersOnBothScreens) {
    render_scene s(0, GetParam());
    priority_scene(s);
    const uint8_t saved = ppu_layer_mask;
    ppu_layer_mask = 0x10;  // sprites only
    s.render(1);
    ppu_layer_mask = saved;
    EXPECT_EQ(s.at(1, 0), bgr_out(dark_grey));
    EXPECT_EQ(s.at(1, 16), bgr_out(blue));  // the sprite BG2 covered before
    EXPECT_EQ(s.at(1, 40), bgr_out(blue));
    EXPECT_EQ(s.at(1, 100), bgr_out(dark_grey));
}

TEST_P(RenderScene, PixelFilterSeesEveryOutputPixel) {
    render_scene s(8, GetParam());
    priority_scene(s);
    s.p->pixel_filter = [](void* user, int x, int line, uint32_t pixel) {
        ++*static_cast<int*>(user);
        return x == -8 && line == 2 ? 0x123456u : pixel;
    };
    int calls = 0;
    s.p->pixel_filter_user = &calls;
    s.render(2);
    EXPECT_EQ(calls, 272);
    EXPECT_EQ(s.at(2, -8), 0x123456u);
    EXPECT_EQ(s.at(2, 32), bgr_out(red));
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, RenderScene, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "span" : "per_pixel"; });

}  // namespace

namespace {

// A margin fill configured for BG1 replaces the tiles that reach into the
// margins; the screen's own tiles stay.
TEST(RenderSceneMarginFill, SpanRendererDrawsTheFillTileInTheMargins) {
    render_scene s(16, true);
    ppu* p = s.p;
    p->regs.bgmode = 1;
    p->regs.bgnba = 0x04;
    p->regs.tm = 0x01;
    p->cgram[1] = red;
    p->cgram[2] = green;
    s.hide_sprites();
    s.solid_tile(0x4010, 4, 1);
    s.solid_tile(0x4020, 4, 2);
    s.fill_map(0, 0x0001);
    const ws_margin_layer saved = ws_margin_layers[0];
    ws_margin_layers[0] = ws_margin_layer{};
    ws_margin_layers[0].enable = 1;
    ws_margin_layers[0].periodic = 1;
    ws_margin_layers[0].fill_tile = 0x0002 + 1;
    s.render(1);
    ws_margin_layers[0] = saved;
    EXPECT_EQ(s.at(1, -16), bgr_out(green));
    EXPECT_EQ(s.at(1, -1), bgr_out(green));
    EXPECT_EQ(s.at(1, 0), bgr_out(red));
    EXPECT_EQ(s.at(1, 255), bgr_out(red));
    EXPECT_EQ(s.at(1, 256), bgr_out(green));
}

}  // namespace
