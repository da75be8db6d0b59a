// What only the per-pixel renderer draws: direct colour, EXTBG, the
// high-resolution modes, and its own priority order for Modes 2-5.
#include <gtest/gtest.h>

#include "tests/ppu/render_scene.h"

namespace {

TEST(PixelRenderer, Mode3DirectColour) {
    render_scene s(0, false);
    ppu* p = s.p;
    p->regs.bgmode = 3;
    p->regs.bgnba = 0x01;  // BG1 chars at $1000
    p->regs.tm = 0x01;
    p->regs.cgwsel = 0x01;
    s.hide_sprites();
    s.solid_tile(0x1000 + 32, 8, 0xFF);
    s.fill_map(0, 0x1C01);  // tile 1, palette 7
    s.render(1);
    EXPECT_EQ(s.at(1, 10), bgr_out(bgr(30, 30, 28)));
    p->regs.cgwsel = 0;
    p->cgram[0xFF] = bgr(1, 2, 3);
    s.render(1);
    EXPECT_EQ(s.at(1, 10), bgr_out(bgr(1, 2, 3)));
}

TEST(PixelRenderer, Mode7ExtbgPriorityBit) {
    render_scene s(0, false);
    ppu* p = s.p;
    p->regs.bgmode = 7;
    p->regs.setini = 0x40;
    p->regs.tm = 0x12;  // BG2 and sprites
    p->regs.m7a = 256;
    p->regs.m7d = 256;
    p->regs.obsel = 0x03;
    s.hide_sprites();
    for (int i = 0; i < 64; i++) p->vram[i] = static_cast<uint16_t>(0x85 << 8);  // tile 0: colour $85
    p->cgram[0x05] = bgr(5, 5, 5);
    p->cgram[129] = bgr(0, 0, 31);
    s.solid_tile(0x6010, 4, 1);
    s.sprite(0, 0, 0, 0x1001);   // priority 1: behind a BG2 pixel with bit 7
    s.sprite(1, 16, 0, 0x2001);  // priority 2: in front
    s.render(1);
    EXPECT_EQ(s.at(1, 0), bgr_out(bgr(5, 5, 5)));
    EXPECT_EQ(s.at(1, 16), bgr_out(bgr(0, 0, 31)));
    for (int i = 0; i < 64; i++) p->vram[i] = static_cast<uint16_t>(0x05 << 8);  // bit 7 clear
    s.sprite(0, 0, 0, 0x0001);  // priority 0 now in front
    s.render(1);
    EXPECT_EQ(s.at(1, 0), bgr_out(bgr(0, 0, 31)));
    EXPECT_EQ(s.at(1, 30), bgr_out(bgr(5, 5, 5)));
}

TEST(PixelRenderer, Mode5MainScreenShowsOddHalfPixels) {
    // The span flag is set: Mode 5 still goes to the per-pixel renderer.
    render_scene s(0, true);
    ppu* p = s.p;
    p->regs.bgmode = 5;
    p->regs.bgnba = 0x01;
    p->regs.tm = 0x01;
    s.hide_sprites();
    // Tiles 1 and 2 side by side make one 16-pixel-wide tile; half-pixel k
    // has colour k + 1.
    for (int k = 0; k < 16; k++) {
        const int tile = 1 + (k >> 3), bit = 7 - (k & 7), colour = k + 1 > 15 ? 15 : k + 1;
        for (int row = 0; row < 8; row++)
            for (int plane = 0; plane < 4; plane++)
                if ((colour >> plane) & 1)
                    p->vram[0x1000 + tile * 16 + row + (plane >> 1) * 8] |= static_cast<uint16_t>(1u << (bit + (plane & 1) * 8));
    }
    for (int c = 0; c < 16; c++) p->cgram[c] = bgr(c, 0, 0);
    s.fill_map(0, 0x0001);
    s.render(1);
    EXPECT_EQ(s.at(1, 0), bgr_out(bgr(2, 0, 0)));
    EXPECT_EQ(s.at(1, 3), bgr_out(bgr(8, 0, 0)));
    EXPECT_EQ(s.at(1, 4), bgr_out(bgr(10, 0, 0)));
    EXPECT_EQ(s.at(1, 6), bgr_out(bgr(14, 0, 0)));
}

TEST(PixelRenderer, Mode2OrderPutsSpritesTwoBehindBg2High) {
    // The per-pixel order of Mode 2: OBJ 3, BG1 1, OBJ 2, BG2 1, ...; the
    // span renderer uses Mode 1's order (sprite 2 behind BG2 high).
    for (bool span : {false, true}) {
        render_scene s(0, span);
        ppu* p = s.p;
        p->regs.bgmode = 2;
        p->regs.bgsc[1] = 0x04;
        p->regs.bgsc[2] = 0x08;  // BG3 map for offset-per-tile: all zero
        p->regs.bgnba = 0x10;    // BG2 chars at $1000
        p->regs.obsel = 0x03;
        p->regs.tm = 0x12;
        p->cgram[1] = bgr(0, 31, 0);
        p->cgram[129] = bgr(0, 0, 31);
        s.solid_tile(0x1010, 4, 1);
        s.solid_tile(0x6010, 4, 1);
        s.fill_map(1, 0x2001);
        s.hide_sprites();
        s.sprite(0, 8, 0, 0x2001);
        s.render(1);
        EXPECT_EQ(s.at(1, 8), bgr_out(span ? bgr(0, 31, 0) : bgr(0, 0, 31)));
    }
}

}  // namespace
