// The extra-object list through ppu_set_extra_objects: pictures drawn among
// the sprites with their own priorities, free of the sprite limits.
#include <gtest/gtest.h>

#include <vector>

#include "ppu/render/extra_objects.h"
#include "tests/ppu/render_scene.h"

namespace {

const uint16_t bg1_grey = bgr(9, 9, 9);

// Mode 1 with BG1 (high priority tiles) grey on the left half only, OAM
// sprites at $6000 in blue (solid tile 0), sprites and BG1 on the main screen.
void extra_objects_scene(render_scene& s) {
    ppu* p = s.p;
    p->regs.bgmode = 1;
    p->regs.bgsc[0] = 0x04;
    p->regs.bgnba = 0x02;
    p->regs.obsel = 0x03;
    p->regs.tm = 0x11;
    p->cgram[1] = bg1_grey;
    p->cgram[129] = blue;
    p->cgram[200] = yellow;  // palette 4, colour 8
    s.solid_tile(0x2000 + 16, 4, 1);
    s.solid_tile(0x6000, 4, 1);
    for (int row = 0; row < 32; row++)
        for (int column = 0; column < 32; column++) s.map_entry(0, column, row, column < 16 ? 0x2001 : 0);
    s.hide_sprites();
}

uint16_t word(int priority, int index) { return static_cast<uint16_t>(priority << 12 | index); }

class ExtraObjects : public ::testing::TestWithParam<bool> {};

TEST_P(ExtraObjects, DrawnOnTheirRowsAcrossTheMarginWithTheirOwnPriorities) {
    render_scene s(8, GetParam());
    extra_objects_scene(s);
    // Two rows of four: yellow priority 3, transparent, yellow priority 0, yellow priority 3.
    const std::vector<uint16_t> pixels = {word(3, 200), 0, word(0, 200), word(3, 200),
                                          word(3, 200), 0, word(0, 200), word(3, 200)};
    const ppu_extra_object objects[2] = {{-2, 0, 4, 2, pixels.data()}, {200, 1, 4, 2, pixels.data()}};
    ASSERT_TRUE(ppu_set_extra_objects(s.p, objects, 2));
    s.render(1);
    EXPECT_EQ(s.at(1, -2), bgr_out(yellow)) << "in the margin";
    EXPECT_EQ(s.at(1, -1), 0u);
    EXPECT_EQ(s.at(1, 0), bgr_out(bg1_grey)) << "priority 0 behind BG1";
    EXPECT_EQ(s.at(1, 1), bgr_out(yellow)) << "priority 3 in front of BG1";
    EXPECT_EQ(s.at(1, 200), 0u) << "second object starts on row 1";
    s.render(2);
    EXPECT_EQ(s.at(2, 1), bgr_out(yellow));
    EXPECT_EQ(s.at(2, 202), bgr_out(yellow)) << "priority 0 over the backdrop";
    s.render(3);
    EXPECT_EQ(s.at(3, -2), 0u);
    EXPECT_EQ(s.at(3, 1), bgr_out(bg1_grey));
    EXPECT_EQ(s.at(3, 203), bgr_out(yellow));
}

// Against OAM sprites: in front at equal or higher priority, behind at lower;
// still drawn when the sprite limits stopped the OAM sprites.
TEST_P(ExtraObjects, MergeWithOamSpritesByPriorityAndIgnoreTheLimits) {
    render_scene s(0, GetParam());
    extra_objects_scene(s);
    s.p->regs.obsel = 0xA3;  // 32 / 64 sprites
    const std::vector<uint16_t> pixels = {word(1, 200), word(2, 200)};
    const ppu_extra_object object{160, 0, 2, 1, pixels.data()};
    ASSERT_TRUE(ppu_set_extra_objects(s.p, &object, 1));
    s.sprite(0, 160, 0, 0x2000);  // priority 2, 32 wide
    s.render(1);
    EXPECT_EQ(s.at(1, 160), bgr_out(blue));
    EXPECT_EQ(s.at(1, 161), bgr_out(yellow));
    // Nine more 32-pixel sprites: 40 slivers, the line stops early.
    for (int n = 1; n <= 9; n++) s.sprite(n, 128 + 8 * n, 0, 0x2000);
    s.render(1);
    EXPECT_EQ(s.p->time_over, 1);
    EXPECT_EQ(s.at(1, 161), bgr_out(yellow));
}

INSTANTIATE_TEST_SUITE_P(Renderers, ExtraObjects, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "span" : "per_pixel"; });

TEST(ExtraObjectList, SetterRefusesANullListWithACountAndClears) {
    render_scene s(0);
    const uint16_t pixel = word(3, 200);
    const ppu_extra_object object{0, 0, 1, 1, &pixel};
    EXPECT_TRUE(ppu_set_extra_objects(s.p, &object, 1));
    EXPECT_FALSE(ppu_set_extra_objects(s.p, nullptr, 3));
    EXPECT_EQ(s.p->extra_objects, &object);
    EXPECT_EQ(s.p->extra_object_count, 1u);
    EXPECT_FALSE(ppu_set_extra_objects(nullptr, &object, 1));
    ppu_reset(s.p);
    EXPECT_EQ(s.p->extra_objects, &object) << "a binding of the host, like the output";
    EXPECT_TRUE(ppu_set_extra_objects(s.p, nullptr, 0));
    EXPECT_EQ(s.p->extra_object_count, 0u);
    EXPECT_EQ(s.p->extra_objects, nullptr);
}

}  // namespace
