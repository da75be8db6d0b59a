// Sprite evaluation: the 32-sprite and 34-sliver limits, overlap order,
// priority rotation, name tables, rectangular sizes and motion tracking.
#include <gtest/gtest.h>

#include <string>

#include "ppu/render/sprites.h"
#include "tests/ppu/render_scene.h"

namespace {

// Sprites at $6000 whose 256 tiles are all solid colour 1; palette 0 blue,
// palette 4 yellow; only sprites on the main screen.
void solid_sprites_scene(render_scene& s, uint8_t size_select) {
    ppu* p = s.p;
    p->regs.obsel = static_cast<uint8_t>(size_select << 5 | 0x03);
    p->regs.tm = 0x10;
    p->cgram[129] = blue;
    p->cgram[193] = yellow;
    for (int tile = 0; tile < 256; tile++) s.solid_tile(0x6000 + tile * 16, 4, 1);
    s.hide_sprites();
}

TEST(SpriteLimits, ThirtyThirdSpriteOnARowIsDroppedUnlessLimitsAreOff) {
    for (bool limits : {true, false}) {
        render_scene s(0);
        solid_sprites_scene(s, 0);
        if (!limits) s.p->out_flags |= ppu_output_no_sprite_limits;
        for (int n = 0; n < 32; n++) s.sprite(n, 200, 0, 0x0000);
        s.sprite(32, 0, 0, 0x0000);
        s.render(1);
        EXPECT_EQ(s.p->range_over, limits ? 1 : 0);
        EXPECT_EQ(s.at(1, 0), limits ? 0u : bgr_out(blue));
        EXPECT_EQ(s.at(1, 200), bgr_out(blue));
        EXPECT_EQ(s.p->time_over, 0);
    }
}

// Nine 32-pixel sprites are 36 slivers; drawn from the last found, so the
// first found (sprite 0) keeps only its 33rd and 34th slivers.
TEST(SpriteLimits, ThirtyFifthSliverStopsTheLine) {
    for (bool limits : {true, false}) {
        render_scene s(64);
        solid_sprites_scene(s, 5);  // 32 / 64
        if (!limits) s.p->out_flags |= ppu_output_no_sprite_limits;
        for (int n = 0; n < 9; n++) s.sprite(n, (-64 + 32 * n) & 511, 0, n == 0 ? 0x0800 : 0x0000);
        s.render(1);
        EXPECT_EQ(s.p->time_over, limits ? 1 : 0);
        EXPECT_EQ(s.p->range_over, 0);
        EXPECT_EQ(s.at(1, -64), bgr_out(yellow));
        EXPECT_EQ(s.at(1, -49), bgr_out(yellow));
        EXPECT_EQ(s.at(1, -48), limits ? 0u : bgr_out(yellow));
        EXPECT_EQ(s.at(1, -33), limits ? 0u : bgr_out(yellow));
        EXPECT_EQ(s.at(1, 223), bgr_out(blue));
    }
}

// Columns left of the visible range cost no sliver: a 64-pixel sprite at
// x = -60 costs one, at x = -4 eight.
TEST(SpriteLimits, ColumnsLeftOfTheLineCostNoSliver) {
    for (int x : {-60, -4}) {
        render_scene s(0);
        solid_sprites_scene(s, 2);  // 8 / 64
        s.sprite(0, 100, 0, 0x0800);  // found first, drawn last: the 34th sliver
        for (int n = 1; n <= 4; n++) s.sprite(n, 64 * (n - 1), 0, 0x0000, true);
        s.sprite(5, x & 511, 0, 0x0000, true);
        s.render(1);
        const bool fits = x == -60;
        EXPECT_EQ(s.p->time_over, fits ? 0 : 1);
        EXPECT_EQ(s.at(1, 100), bgr_out(fits ? yellow : blue));
    }
}

TEST(SpriteOrder, FirstFoundCoversLaterWhateverItsPriority) {
    render_scene s(0);
    solid_sprites_scene(s, 0);
    ppu* p = s.p;
    s.sprite(0, 50, 0, 0x0800);  // priority 0, yellow
    s.sprite(1, 50, 0, 0x3000);  // priority 3, blue
    s.render(1);
    EXPECT_EQ(s.at(1, 50), bgr_out(yellow));
    // Among the layers the pair sits at priority 0: behind BG1's low tiles.
    p->regs.bgmode = 1;
    p->regs.bgnba = 0x04;
    p->regs.tm = 0x11;
    p->cgram[1] = bgr(9, 9, 9);
    s.solid_tile(0x4010, 4, 1);
    s.fill_map(0, 0x0001);
    s.render(1);
    EXPECT_EQ(s.at(1, 50), bgr_out(bgr(9, 9, 9)));
}

TEST(SpriteOrder, PriorityRotationStartsAtOamaddlHalf) {
    render_scene s(0);
    solid_sprites_scene(s, 0);
    ppu* p = s.p;
    p->cgram[129 + 16] = bgr(1, 2, 3);  // palette 1
    s.sprite(4, 50, 0, 0x0000);
    s.sprite(5, 50, 0, 0x0200);  // palette 1
    s.sprite(6, 50, 0, 0x0000);
    s.render(1);
    EXPECT_EQ(s.at(1, 50), bgr_out(blue));  // sprite 4 first from 0
    p->regs.oamaddh = 0x80;
    p->regs.oamaddl = 10;
    s.render(1);
    EXPECT_EQ(s.at(1, 50), bgr_out(bgr(1, 2, 3)));  // sprite 5 first, wins over 6 and, wrapping, 4
}

TEST(SpriteTiles, SecondNameTableIsOneTableAndTheGapAway) {
    // Base 1 ($2000), gap 1: name table 1 starts 2 x 4096 words further.
    const uint8_t obsel = 0x01 | 1 << 3;
    EXPECT_EQ(ppu_sprite_row_address(obsel, 0x01, 0, 0, 0), 0x2010);
    EXPECT_EQ(ppu_sprite_row_address(obsel, 0x01, 1, 0, 0), 0x4010);
    EXPECT_EQ(ppu_sprite_row_address(0x18 | 0x07, 0x00, 1, 0, 0), (7 * 8192 + 4 * 4096) & 0x7FFF);
}

TEST(SpriteTiles, LargeSpriteRowsAndColumnsWrapInsideTheTable) {
    // Row 8 of a sprite whose tile is $F0 reads tile $00 of the same table.
    EXPECT_EQ(ppu_sprite_row_address(0x00, 0xF0, 0, 8, 0), 0x0000);
    EXPECT_EQ(ppu_sprite_row_address(0x00, 0xF0, 0, 9, 0), 0x0001);
    // Column 8 of a sprite whose tile is $0F reads tile $00, not $10.
    EXPECT_EQ(ppu_sprite_row_address(0x00, 0x0F, 0, 0, 8), 0x0000);
    // A 64-pixel sprite from tile $24: row 37 is tile $24 + 4 x 16, fine row 5.
    EXPECT_EQ(ppu_sprite_row_address(0x00, 0x24, 0, 37, 16), ((0x64 + 2) * 16 + 5));
}

TEST(SpriteTiles, FlipsPickMirroredColumnsAndRows) {
    render_scene s(0);
    solid_sprites_scene(s, 0);  // 8 / 16
    // Tile 2 is empty: the 16-pixel sprite from tile 1 shows tile 1 and 2 in
    // its top row, tiles 17 and 18 below.
    s.solid_tile(0x6000 + 2 * 16, 4, 0);
    s.sprite(0, 0, 0, 0x0001, true);
    s.render(1);
    EXPECT_EQ(s.at(1, 0), bgr_out(blue));
    EXPECT_EQ(s.at(1, 8), 0u);
    s.sprite(0, 0, 0, 0x4001, true);  // horizontal flip: the empty tile on the left
    s.render(1);
    EXPECT_EQ(s.at(1, 0), 0u);
    EXPECT_EQ(s.at(1, 8), bgr_out(blue));
    // Vertical flip: line 1 (row 0) shows the bottom row of tiles 17 and 18;
    // now only tile 18 is empty.
    s.solid_tile(0x6000 + 2 * 16, 4, 1);
    s.solid_tile(0x6000 + 18 * 16, 4, 0);
    s.sprite(0, 0, 0, 0x8001, true);
    s.render(1);
    EXPECT_EQ(s.at(1, 0), bgr_out(blue));
    EXPECT_EQ(s.at(1, 8), 0u);
}

TEST(SpriteTracking, MotionCounterFollowsSmallMoves) {
    render_scene s(0);
    ppu* p = s.p;
    ppu_reset_sprite_tracking(p);
    s.sprite(3, 10, 20, 0x0001);
    ppu_track_sprites(p);
    EXPECT_EQ(p->sprites.motion[3], 0);
    s.sprite(3, 13, 20, 0x0001);
    ppu_track_sprites(p);
    EXPECT_EQ(p->sprites.motion[3], 4);
    ppu_track_sprites(p);
    EXPECT_EQ(p->sprites.motion[3], 3);
    s.sprite(3, 100, 20, 0x0001);  // a jump
    ppu_track_sprites(p);
    EXPECT_EQ(p->sprites.motion[3], 2);
    s.sprite(3, 101, 20, 0x0002);  // another tile: a new sprite
    ppu_track_sprites(p);
    EXPECT_EQ(p->sprites.motion[3], 0);
    ppu_reset_sprite_tracking(nullptr);
}

}  // namespace

namespace {

// With OBJ interlace a 16-pixel sprite covers 8 rows and shows every second
// row of its tiles, the odd ones in field 0.
TEST(SpriteInterlace, HalfHeightAndRowsOfTheField) {
    render_scene s(0);
    ppu* p = s.p;
    p->regs.obsel = 0x03;  // 8 / 16 at $6000
    p->regs.tm = 0x10;
    p->regs.setini = 0x02;
    s.hide_sprites();
    // Tile rows 0-7 of tile 0 and 16: sprite row k has colour k % 15 + 1.
    for (int k = 0; k < 16; k++) {
        const int tile = k < 8 ? 0 : 16, colour = k % 15 + 1;
        for (int plane = 0; plane < 4; plane++)
            if ((colour >> plane) & 1)
                p->vram[0x6000 + tile * 16 + (k & 7) + (plane >> 1) * 8] |= static_cast<uint16_t>(0xFF << ((plane & 1) * 8));
        p->cgram[128 + colour] = bgr(colour, 0, 0);
    }
    s.sprite(0, 0, 0, 0x0000, true);
    for (int field : {0, 1}) {
        p->field = static_cast<uint8_t>(field);
        for (int line = 1; line <= 8; line++) {
            s.render(line);
            const int row = 2 * (line - 1) + (1 - field);
            EXPECT_EQ(s.at(line, 0), bgr_out(bgr(row % 15 + 1, 0, 0))) << "field " << field << " line " << line;
        }
        s.render(9);
        EXPECT_EQ(s.at(9, 0), 0u);
    }
}

}  // namespace

namespace {

// Sprites at $6000 whose row k (tile row k / 8, fine row k % 8) shows the
// byte k | $80 as a pattern of colour 1 across each eight-pixel column.
void numbered_rows_scene(render_scene& s, uint8_t size_select) {
    ppu* p = s.p;
    p->regs.obsel = static_cast<uint8_t>(size_select << 5 | 0x03);
    p->regs.tm = 0x10;
    p->cgram[129] = bgr(31, 31, 31);
    s.hide_sprites();
    for (int k = 0; k < 64; k++)
        for (int column = 0; column < 4; column++)
            p->vram[0x6000 + ((k >> 3) * 16 + column) * 16 + (k & 7)] = static_cast<uint16_t>(k | 0x80);
}

// The row number shown by the eight pixels from x on a line; -1 when blank.
int shown_row(const render_scene& s, int line, int x) {
    int byte = 0;
    for (int k = 0; k < 8; k++) byte = byte << 1 | (s.at(line, x + k) != 0 ? 1 : 0);
    return byte == 0 ? -1 : byte & 0x7F;
}

TEST(SpriteSizes, SizesSixAndSevenAreRectangular) {
    const ppu_sprite_sizes six = ppu_sprite_size_pair(6 << 5), seven = ppu_sprite_size_pair(7 << 5);
    EXPECT_EQ(six.small.width, 16);
    EXPECT_EQ(six.small.height, 32);
    EXPECT_EQ(six.large.width, 32);
    EXPECT_EQ(six.large.height, 64);
    EXPECT_EQ(seven.small.width, 16);
    EXPECT_EQ(seven.small.height, 32);
    EXPECT_EQ(seven.large.width, 32);
    EXPECT_EQ(seven.large.height, 32);
    EXPECT_EQ(ppu_sprite_size_pair(5 << 5).large.height, 64);
}

// Each row of a sprite comes from its own tile row; with vertical flip a
// sprite twice as tall as wide mirrors its top and bottom squares each in
// place (row 0 shows row width - 1, row width shows row 2 x width - 1).
TEST(SpriteSizes, RowsStepOverTheHeightAndFlipEachSquareInPlace) {
    struct size_case {
        uint8_t select;
        bool large;
        int width, height;
    };
    const size_case cases[] = {{6, false, 16, 32}, {6, true, 32, 64}, {7, false, 16, 32}, {7, true, 32, 32},
                               {3, true, 32, 32}};
    for (const size_case& c : cases) {
        for (bool vflip : {false, true}) {
            render_scene s(0);
            numbered_rows_scene(s, c.select);
            s.sprite(0, 40, 0, vflip ? 0x8000 : 0x0000, c.large);
            for (int r = 0; r <= c.height; r++) {
                s.render(r + 1);
                const int square = r / c.width, in_square = r % c.width;
                const int want = r == c.height ? -1 : vflip ? square * c.width + (c.width - 1 - in_square) : r;
                const std::string where = "size " + std::to_string(c.select) + (c.large ? " large" : " small") +
                                          (vflip ? " flipped" : "") + " row " + std::to_string(r);
                EXPECT_EQ(shown_row(s, r + 1, 40), want) << where;
                EXPECT_EQ(shown_row(s, r + 1, 40 + c.width - 8), want) << where;
                EXPECT_EQ(shown_row(s, r + 1, 40 + c.width), -1) << where;
            }
        }
    }
}

// OBJ interlace halves the height for the line test: a 16 x 32 sprite covers
// 16 lines and shows every second row, the odd ones in field 0, flipped per
// square.
TEST(SpriteSizes, InterlaceHalvesTheTallHeight) {
    for (bool vflip : {false, true}) {
        render_scene s(0);
        numbered_rows_scene(s, 6);
        s.p->regs.setini = 0x02;
        s.p->field = 0;
        s.sprite(0, 40, 0, vflip ? 0x8000 : 0x0000);
        for (int line = 1; line <= 17; line++) {
            s.render(line);
            const int row = 2 * (line - 1) + 1;
            const int want = line == 17 ? -1 : vflip ? row ^ 15 : row;
            EXPECT_EQ(shown_row(s, line, 40), want) << "line " << line << (vflip ? " flipped" : "");
        }
    }
}

}  // namespace
