// Per-layer side outputs: each layer alone, as the main screen shows it, in
// its own rectangle, the same through both renderers.
#include <gtest/gtest.h>

#include <vector>

#include "ppu/debug/side_output.h"
#include "tests/ppu/render_scene.h"

namespace {

// Mode 1: BG1 red on map columns 0-15 only, BG2 green everywhere, a blue
// 8x8 sprite at x 100, all on the main screen; margin 16.
void layered_scene(render_scene& s) {
    ppu* p = s.p;
    p->regs.bgmode = 1;
    p->regs.bgsc[0] = 0x04;  // map at $0400
    p->regs.bgsc[1] = 0x08;  // map at $0800
    p->regs.bgnba = 0x22;    // characters at $2000
    p->regs.obsel = 0x03;    // sprites at $6000
    p->regs.tm = 0x13;
    p->cgram[1] = red;
    p->cgram[2] = green;
    p->cgram[129] = blue;
    s.solid_tile(0x2000 + 16, 4, 1);
    s.solid_tile(0x2000 + 32, 4, 2);
    s.solid_tile(0x6000, 4, 1);
    for (int row = 0; row < 32; row++)
        for (int column = 0; column < 32; column++) {
            s.map_entry(0, column, row, column < 16 ? 1 : 0);
            s.map_entry(1, column, row, 2);
        }
    s.hide_sprites();
    s.sprite(0, 100, 0, 0x3000);
}

struct side_buffer {
    std::vector<uint32_t> pixels;
    int x, y, width, height;
    side_buffer(int x_, int y_, int width_, int height_)
        : pixels(size_t(width_) * height_, 0xDEADBEEF), x(x_), y(y_), width(width_), height(height_) {}
    bool bind(ppu* p, int layer) { return ppu_set_side_output(p, layer, pixels.data(), width * 4, x, y, width, height); }
    // Pixel at screen x of line (1-based).
    uint32_t at(int line, int sx) const { return pixels[size_t(line - 1 - y) * width + (sx - x)]; }
};

class SideOutput : public ::testing::TestWithParam<bool> {};

TEST_P(SideOutput, EachLayerAloneWithItsOwnColoursAcrossTheMargins) {
    render_scene s(16, GetParam());
    layered_scene(s);
    side_buffer bg1(-16, 0, 288, 2), bg2(-16, 0, 288, 2), obj(90, 1, 20, 1);
    ASSERT_TRUE(bg1.bind(s.p, 0));
    ASSERT_TRUE(bg2.bind(s.p, 1));
    ASSERT_TRUE(obj.bind(s.p, 4));
    s.render(2);
    const uint32_t opaque = ppu_side_output_opaque;
    // The 32-column map repeats across the margins: columns 0-15 are red.
    for (int x : {0, 127, 256, 271}) EXPECT_EQ(bg1.at(2, x), bgr_out(red) | opaque) << x;
    for (int x : {-16, -1, 128, 200}) EXPECT_EQ(bg1.at(2, x), 0u) << x;
    // BG2 whole, even where BG1 and the sprite cover it on the screen.
    for (int x : {-16, 50, 104, 271}) EXPECT_EQ(bg2.at(2, x), bgr_out(green) | opaque) << x;
    EXPECT_EQ(obj.at(2, 99), 0u);
    EXPECT_EQ(obj.at(2, 100), bgr_out(blue) | opaque);
    EXPECT_EQ(obj.at(2, 107), bgr_out(blue) | opaque);
    EXPECT_EQ(obj.at(2, 108), 0u);
    // The main picture is unchanged: the front-most layer at each x.
    EXPECT_EQ(s.at(2, 50), bgr_out(red));
    EXPECT_EQ(s.at(2, 104), bgr_out(blue));
    EXPECT_EQ(s.at(2, 200), bgr_out(green));
    // Row 0 of BG1 and BG2 was not drawn (line 1 never rendered); the
    // sprite output's only row is line 2.
    EXPECT_EQ(bg1.at(1, 0), 0xDEADBEEFu);
}

TEST_P(SideOutput, FollowsTheMainScreenWindowEnableAndBrightness) {
    render_scene s(0, GetParam());
    layered_scene(s);
    ppu* p = s.p;
    side_buffer bg1(0, 0, 256, 224), bg2(0, 0, 256, 224);
    ASSERT_TRUE(bg1.bind(p, 0));
    ASSERT_TRUE(bg2.bind(p, 1));
    p->regs.inidisp = 0x07;
    p->regs.wh[0] = 10;
    p->regs.wh[1] = 20;
    p->regs.window_select = 0x02;  // BG1: window 1
    p->regs.tmw = 0x01;
    p->regs.tm = 0x11;             // BG2 off the main screen
    s.render(3);
    EXPECT_EQ(bg1.at(3, 9), s.at(3, 9) | ppu_side_output_opaque) << "brightness as on the screen";
    EXPECT_NE(bg1.at(3, 9), bgr_out(red) | ppu_side_output_opaque);
    EXPECT_EQ(bg1.at(3, 10), 0u);
    EXPECT_EQ(bg1.at(3, 20), 0u);
    EXPECT_EQ(bg1.at(3, 21), s.at(3, 21) | ppu_side_output_opaque);
    for (int x : {0, 15, 200}) EXPECT_EQ(bg2.at(3, x), 0u) << x;
    p->regs.inidisp = 0x8F;  // forced blank: nothing shown
    s.render(4);
    EXPECT_EQ(bg1.at(4, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Renderers, SideOutput, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "span" : "per_pixel"; });

TEST(SideOutputBinding, RefusesBadRectanglesAndKeepsTheBinding) {
    render_scene s(0);
    std::vector<uint32_t> pixels(256 * 224);
    uint32_t* px = pixels.data();
    EXPECT_TRUE(ppu_set_side_output(s.p, 2, px, 1024, 0, 0, 256, 224));
    EXPECT_FALSE(ppu_set_side_output(s.p, 5, px, 1024, 0, 0, 256, 224)) << "layer";
    EXPECT_FALSE(ppu_set_side_output(s.p, -1, px, 1024, 0, 0, 256, 224)) << "layer";
    EXPECT_FALSE(ppu_set_side_output(s.p, 2, px, 1024, 0, 0, 0, 10)) << "empty";
    EXPECT_FALSE(ppu_set_side_output(s.p, 2, px, 1024, 0, 200, 10, 25)) << "past row 223";
    EXPECT_FALSE(ppu_set_side_output(s.p, 2, px, 1024, -273, 0, 10, 1)) << "left of the margin";
    EXPECT_FALSE(ppu_set_side_output(s.p, 2, px, 1024, 520, 0, 10, 1)) << "right of the margin";
    EXPECT_FALSE(ppu_set_side_output(s.p, 2, px, 1020, 0, 0, 256, 1)) << "stride";
    EXPECT_FALSE(ppu_set_side_output(nullptr, 2, px, 1024, 0, 0, 256, 1));
    EXPECT_EQ(s.p->side_outputs[2].pixels, px);
    EXPECT_EQ(s.p->side_outputs[2].height, 224);
    EXPECT_TRUE(ppu_set_side_output(s.p, 2, nullptr, 0, 0, 0, 0, 0));
    EXPECT_EQ(s.p->side_outputs[2].pixels, nullptr);
}

}  // namespace
