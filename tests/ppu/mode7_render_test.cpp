// Mode 7 scenes: identity, flips, the outside of the map, and the
// double-precision parameters against the integer line start.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ppu/render/mode7_render.h"
#include "tests/ppu/render_scene.h"

namespace {

// Map: tile 2 at (0, 0), tile 1 elsewhere. Tile 1 pixel (px, py) has
// colour 1 + px + 8 py, tile 2 100 + px + 8 py, tile 0 200 + px + 8 py.
// CGRAM[i] = i, so every index shows as its own colour.
void mode7_scene(render_scene& s) {
    // Each VRAM word's low byte is a map entry and its high byte one pixel of tile data. Tile t's
    // 64 pixels sit in the high bytes of words t * 64 to t * 64 + 63.
    ppu* p = s.p;
    p->regs.bgmode = 7;
    p->regs.tm = 0x01;
    p->regs.m7a = 256;
    p->regs.m7d = 256;
    s.hide_sprites();
    // Sets every one of the 16,384 map entries to tile 1, then map cell 0 to tile 2.
    for (int w = 0; w < 16384; w++) p->vram[w] = 1;
    p->vram[0] = 2;
    for (int i = 0; i < 64; i++) {
        // The mask keeps the map entry already in the low byte.
        p->vram[0 * 64 + i] = static_cast<uint16_t>((p->vram[0 * 64 + i] & 0xFF) | (200 + i) << 8);
        p->vram[1 * 64 + i] = static_cast<uint16_t>((p->vram[1 * 64 + i] & 0xFF) | (1 + i) << 8);
        p->vram[2 * 64 + i] = static_cast<uint16_t>((p->vram[2 * 64 + i] & 0xFF) | (100 + i) << 8);
    }
    for (int i = 0; i < 256; i++) p->cgram[i] = static_cast<uint16_t>(i);
}

// Colour index of map pixel (mx, my) of the scene, wrapped to the map.
int map_colour(int mx, int my) {
    // Wraps to the 1,024-pixel map, so -1 becomes 1023. Tile 2 covers only map pixels 0-7 in both
    // directions.
    mx &= 1023;
    my &= 1023;
    // For example, (mx 10, my 3) gives fine 3 * 8 + 2 = 26 in tile 1, so colour 27.
    const int fine = (my & 7) * 8 + (mx & 7);
    return (mx < 8 && my < 8 ? 100 : 1) + fine;
}

// The parameter picks the renderer: true is the span renderer, false the per-pixel one.
class Mode7Scene : public ::testing::TestWithParam<bool> {};

TEST_P(Mode7Scene, IdentityShowsTheMapShiftedByOneLine) {
    render_scene s(0, GetParam());
    mode7_scene(s);
    s.render_all();
    for (int line : {1, 7, 8, 100, 224})
        for (int x = 0; x < 256; x++) ASSERT_EQ(s.at(line, x), bgr_out(map_colour(x, line))) << line << "," << x;
}

// m7sel bit 0 maps screen x to map x 255 - x, including the margin, so x -64 reads map x 319.
TEST_P(Mode7Scene, HorizontalFlipAcrossTheMargin) {
    render_scene s(64, GetParam());
    mode7_scene(s);
    s.p->regs.m7sel = 0x01;
    s.render(3);
    for (int x = -64; x < 320; x++) ASSERT_EQ(s.at(3, x), bgr_out(map_colour(255 - x, 3))) << x;
    EXPECT_EQ(s.at(3, -64), bgr_out(map_colour(319, 3)));
}

TEST_P(Mode7Scene, VerticalFlip) {
    render_scene s(0, GetParam());
    mode7_scene(s);
    s.p->regs.m7sel = 0x02;
    s.render(1);
    for (int x = 0; x < 256; x++) ASSERT_EQ(s.at(1, x), bgr_out(map_colour(x, 254))) << x;
}

TEST_P(Mode7Scene, OutsideTheMapWrapsIsTransparentOrRepeatsTileZero) {
    // The top two bits of m7sel choose what lies outside the map. With 0x00 the map wraps to x
    // 1023. With 0x80 the pixel is transparent and the backdrop at CGRAM 0 shows. With 0xC0, tile
    // 0 repeats, so pixel (7, 2) of tile 0 gives 200 + 16 + 7.
    for (uint8_t m7sel : {0x00, 0x80, 0xC0}) {
        SCOPED_TRACE(int(m7sel));
        render_scene s(16, GetParam());
        mode7_scene(s);
        s.p->regs.m7sel = m7sel;
        s.p->cgram[0] = bgr(3, 3, 3);
        s.render(2);
        // x = -1 reads map x -1: outside the 1,024-pixel map.
        const uint32_t expect = m7sel == 0x00   ? bgr_out(map_colour(-1, 2))
                                : m7sel == 0x80 ? bgr_out(bgr(3, 3, 3))
                                                : bgr_out(200 + 2 * 8 + 7);
        EXPECT_EQ(s.at(2, -1), expect);
        EXPECT_EQ(s.at(2, 0), bgr_out(map_colour(0, 2)));
    }
}

// Only the priority bits of the two sprites differ: the priority-1 sprite at x 40 covers the
// plane, while the priority-0 one at x 80 does not.
TEST_P(Mode7Scene, SpritesOfPriorityOneAndAboveAreInFront) {
    render_scene s(0, GetParam());
    mode7_scene(s);
    ppu* p = s.p;
    p->regs.tm = 0x11;
    p->regs.obsel = 0x03;  // sprites at $6000, away from the Mode 7 data
    p->cgram[129] = bgr(0, 0, 31);
    s.solid_tile(0x6010, 4, 1);
    s.sprite(0, 40, 0, 0x1001);  // priority 1
    s.sprite(1, 80, 0, 0x0001);  // priority 0
    s.render(1);
    EXPECT_EQ(s.at(1, 40), bgr_out(bgr(0, 0, 31)));
    EXPECT_EQ(s.at(1, 80), bgr_out(map_colour(80, 1)));
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, Mode7Scene, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "span" : "per_pixel"; });

// Random registers from a fixed seed, so failures repeat. The double start, times 256, must lie
// within 192 of the integer start, which is three quarters of a map pixel. The steps must match
// exactly.
TEST(Mode7Affine, DoublePrecisionStartMatchesTheIntegerStart) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; round++) {
        ppu_regs r{};
        r.m7a = static_cast<int16_t>(rng());
        r.m7b = static_cast<int16_t>(rng());
        r.m7c = static_cast<int16_t>(rng());
        r.m7d = static_cast<int16_t>(rng());
        r.m7x = rng() & 0x1FFF;
        r.m7y = rng() & 0x1FFF;
        r.m7hofs = rng() & 0x1FFF;
        r.m7vofs = rng() & 0x1FFF;
        r.m7sel = rng() & 3;
        const int line = 1 + rng() % 224;
        const ppu_mode7_start start = ppu_mode7_line_start(r, line);
        ppu_mode7_params params;
        ppu_mode7_affine(&params, r, r.m7sel, line);
        // Screen x = 0 is x' = 255 under the horizontal flip.
        const double x0 = (r.m7sel & 1) ? start.x0 + 255.0 * r.m7a : start.x0;
        const double y0 = (r.m7sel & 1) ? start.y0 + 255.0 * r.m7c : start.y0;
        ASSERT_NEAR(params.start_x * 256, x0, 3 * 64) << round;
        ASSERT_NEAR(params.start_y * 256, y0, 3 * 64) << round;
        // Under the horizontal flip the x step is negated.
        ASSERT_EQ(params.step_x, ((r.m7sel & 1) ? -r.m7a : r.m7a) / 256.0);
        ASSERT_EQ(params.line_y, ((r.m7sel & 2) ? -r.m7d : r.m7d) / 256.0);
    }
}

}  // namespace

namespace {

struct hires_buffer {
    std::vector<uint32_t> pixels;
    uint32_t width, scale;
    hires_buffer(render_scene& s, uint32_t scale_) : width(uint32_t(s.width)), scale(scale_) {
        pixels.assign(size_t(width) * scale * 224 * scale, 0xDEADBEEF);
        EXPECT_TRUE(ppu_set_mode7_hires_output(s.p, pixels.data(), width * scale * 4, width, 224 * scale, scale));
    }
    uint32_t at(int line, int i, int x, int j, int margin) const {
        return pixels[size_t((line - 1) * scale + i) * width * scale + size_t(x + margin) * scale + j];
    }
};

// m7a = m7d = 128 halves the step, so each map pixel spans two screen pixels. Sub-sample j sits j
// / scale of a pixel to the right: x 3 with j 1 reads map x floor(3.5 * 0.5) = 1.
TEST(Mode7Hires, ZoomedPlaneIsResampledBetweenPixels) {
    render_scene s(8, true);
    mode7_scene(s);
    s.p->regs.m7a = 128;  // two screen pixels per map pixel
    s.p->regs.m7d = 128;
    hires_buffer h(s, 2);
    s.render(5);
    for (int x = -8; x < 264; x++)
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 2; j++) {
                const int mx = static_cast<int>(std::floor((x + j / 2.0) * 0.5));
                const int my = static_cast<int>(std::floor((5 + i / 2.0) * 0.5));
                ASSERT_EQ(h.at(5, i, x, j, 8), bgr_out(map_colour(mx, my))) << x << " " << i << " " << j;
            }
}

// Under identity, EXTBG or forced blank, every sub-pixel copies the native pixel.
TEST(Mode7Hires, IdentityAndUnsupportedLinesRepeatTheNativeRow) {
    for (int variant = 0; variant < 3; variant++) {
        render_scene s(0, true);
        mode7_scene(s);
        if (variant == 1) s.p->regs.setini = 0x40;  // EXTBG: native pixels only
        if (variant == 2) s.p->regs.inidisp = 0x8F;
        hires_buffer h(s, 3);
        s.render(7);
        for (int x = 0; x < 256; x++)
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) ASSERT_EQ(h.at(7, i, x, j, 0), s.at(7, x)) << variant << " " << x;
    }
}

// A 256-pixel row at scale 2 needs a stride of at least 2048 bytes. Scale must lie within 1-16,
// and width and rows must be nonzero. A refused call binds nothing, and a null buffer unbinds.
TEST(Mode7Hires, SetterRefusesBadGeometryAndUnbinds) {
    render_scene s(0, true);
    std::vector<uint32_t> pixels(256 * 2 * 448);
    EXPECT_FALSE(ppu_set_mode7_hires_output(s.p, pixels.data(), 2044, 256, 448, 2)) << "stride";
    EXPECT_FALSE(ppu_set_mode7_hires_output(s.p, pixels.data(), 2048, 256, 448, 0)) << "scale";
    // This stride is large enough, so only the scale is wrong.
    EXPECT_FALSE(ppu_set_mode7_hires_output(s.p, pixels.data(), 1u << 20, 256, 448, 17)) << "scale";
    EXPECT_FALSE(ppu_set_mode7_hires_output(s.p, pixels.data(), 2048, 0, 448, 2)) << "width";
    EXPECT_FALSE(ppu_set_mode7_hires_output(s.p, pixels.data(), 2048, 256, 0, 2)) << "rows";
    EXPECT_EQ(s.p->hires_output.pixels, nullptr);
    EXPECT_TRUE(ppu_set_mode7_hires_output(s.p, pixels.data(), 2048, 256, 448, 2));
    EXPECT_EQ(s.p->hires_output.scale, 2u);
    EXPECT_TRUE(ppu_set_mode7_hires_output(s.p, nullptr, 0, 0, 0, 0));
    EXPECT_EQ(s.p->hires_output.pixels, nullptr);
}

TEST(Mode7Hires, MismatchedBufferIsClearedAndLinesPastItsEndAreLeftAlone) {
    render_scene s(0, true);
    mode7_scene(s);
    hires_buffer h(s, 2);
    s.p->hires_output.width = 300;  // not the native row's width
    s.render(1);
    EXPECT_EQ(h.at(1, 0, 0, 0, 0), 0u);
    EXPECT_EQ(h.at(1, 1, 100, 1, 0), 0u);
    s.p->hires_output.width = 256;
    s.p->hires_output.lines = 20;  // room for ten lines
    s.render(11);
    EXPECT_EQ(h.at(11, 0, 0, 0, 0), 0xDEADBEEFu);
}

}  // namespace
