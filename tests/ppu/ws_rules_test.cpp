// The widescreen rule area through its setters: the sprite edge rule and its
// switch, the sprite wrap rule, the layer margin rule, the per-pixel filter.
#include <gtest/gtest.h>

#include "platform/env.h"
#include "ppu/widescreen/ws_rules.h"
#include "tests/ppu/render_scene.h"

namespace {

constexpr const char* edge_switch = "OSTREL_WS_OBJ_EDGE_CLIP";

// Solid 8x8 sprites at $6000 in blue, only sprites on the main screen.
void blue_sprite_scene(render_scene& s) {
    ppu* p = s.p;
    p->regs.obsel = 0x03;
    p->regs.tm = 0x10;
    p->cgram[129] = blue;
    s.solid_tile(0x6000, 4, 1);
    s.hide_sprites();
}

// Sets the switch for one test and removes it afterwards.
struct switch_value {
    explicit switch_value(const char* value) { platform_setenv(edge_switch, value); }
    ~switch_value() { platform_setenv(edge_switch, nullptr); }
};

// Sprite 0 wholly left of x = 0 at -16, sprite 1 across it at -4, sprite 2
// (exempt when asked) wholly left at -40; margin 64.
struct edge_case {
    const char* name;
    const char* switch_setting;  // null: unset
    bool rule;
    bool moving;  // sprite 0 and 1 moved by a few pixels last frame
    bool left_listed, across_clipped;
};

TEST(WsObjEdgeRule, StillSpritesLeftOfTheScreenAreDroppedOrClipped) {
    const edge_case cases[] = {
        {"rule off", nullptr, false, false, true, false},
        {"rule on, switch unset", nullptr, true, false, false, true},
        {"rule on, switch empty", "", true, false, false, true},
        {"rule on, switch 1", "1", true, false, false, true},
        {"rule on, switch 0", "0", true, false, false, false},
        {"rule on, moving sprites", nullptr, true, true, true, false},
    };
    for (const edge_case& c : cases) {
        switch_value setting(c.switch_setting);
        render_scene s(64);
        blue_sprite_scene(s);
        ppu* p = s.p;
        const uint32_t exempt[4] = {1u << 2, 0, 0, 0};
        ppu_set_ws_obj_edge_rule(p, c.rule, exempt);
        s.sprite(0, -16 & 511, 0, 0);
        s.sprite(1, -4 & 511, 0, 0);
        s.sprite(2, -40 & 511, 0, 0);
        if (c.moving) p->sprites.motion[0] = p->sprites.motion[1] = 4;
        s.render(1);
        EXPECT_EQ(p->ws_rules.active, c.rule ? 1 : 0) << c.name;
        EXPECT_EQ(s.at(1, -16), c.left_listed ? bgr_out(blue) : 0u) << c.name;
        EXPECT_EQ(s.at(1, -4), c.across_clipped ? 0u : bgr_out(blue)) << c.name;
        EXPECT_EQ(s.at(1, -1), c.across_clipped ? 0u : bgr_out(blue)) << c.name;
        EXPECT_EQ(s.at(1, 0), bgr_out(blue)) << c.name;
        EXPECT_EQ(s.at(1, -40), bgr_out(blue)) << c.name << ": exempt";
    }
}

// The switch is read once after the rule is set; setting the rule again
// reads it anew.
TEST(WsObjEdgeRule, SwitchIsReadAtTheFirstColumnAfterTheRuleIsSet) {
    render_scene s(64);
    blue_sprite_scene(s);
    ppu* p = s.p;
    s.sprite(1, -4 & 511, 0, 0);
    {
        switch_value off("0");
        ppu_set_ws_obj_edge_rule(p, true, nullptr);
        s.render(1);
        EXPECT_EQ(s.at(1, -4), bgr_out(blue));
    }
    s.render(1);
    EXPECT_EQ(s.at(1, -4), bgr_out(blue)) << "still the value read first";
    ppu_set_ws_obj_edge_rule(p, true, nullptr);
    s.render(1);
    EXPECT_EQ(s.at(1, -4), 0u) << "unset now: on";
}

TEST(WsObjEdgeRule, SwitchValues) {
    EXPECT_TRUE(ppu_ws_switch_on(nullptr));
    EXPECT_TRUE(ppu_ws_switch_on(""));
    EXPECT_TRUE(ppu_ws_switch_on("1"));
    EXPECT_TRUE(ppu_ws_switch_on("off"));
    EXPECT_FALSE(ppu_ws_switch_on("0"));
    EXPECT_FALSE(ppu_ws_switch_on("0x1"));
}

// x9 = 300 with a 272-pixel margin sits in the right margin; named by the
// wrap rule it is placed at -212 instead.
TEST(WsObjWrapRule, NamedSpritesPastTheRightEdgeCountAsNegative) {
    render_scene s(272);
    blue_sprite_scene(s);
    ppu* p = s.p;
    s.sprite(5, 300, 0, 0);
    s.sprite(70, 400, 0, 0);
    const uint32_t named[4] = {1u << 5, 0, 0, 0};
    ppu_set_ws_obj_wrap_rule(p, true, named);
    s.render(1);
    EXPECT_EQ(s.at(1, 300), 0u);
    EXPECT_EQ(s.at(1, -212), bgr_out(blue));
    EXPECT_EQ(s.at(1, 400), bgr_out(blue)) << "not named";
    ppu_set_ws_obj_wrap_rule(p, false, named);
    EXPECT_EQ(p->ws_rules.active, 0);
    s.render(1);
    EXPECT_EQ(s.at(1, 300), bgr_out(blue));
    EXPECT_EQ(s.at(1, -212), 0u);
}

TEST(WsRules, PixelFilterAndRulesAreClearedBySetWidescreen) {
    for (bool span : {true, false}) {
        render_scene s(8, span);
        blue_sprite_scene(s);
        ppu* p = s.p;
        s.sprite(0, 10, 0, 0);
        int calls = 0;
        ppu_set_pixel_filter(p, [](void* user, int, int, uint32_t pixel) {
            ++*static_cast<int*>(user);
            return pixel ^ 0xFFFFFFu;
        }, &calls);
        s.render(1);
        EXPECT_EQ(calls, 256 + 16);
        EXPECT_EQ(s.at(1, 10), bgr_out(blue) ^ 0xFFFFFFu);
        EXPECT_EQ(s.at(1, -8), 0xFFFFFFu);
        ppu_set_ws_obj_edge_rule(p, true, nullptr);
        ppu_set_widescreen(p, 8);
        EXPECT_EQ(p->pixel_filter, nullptr);
        EXPECT_EQ(p->ws_rules.active, 0);
        EXPECT_EQ(p->ws_rules.obj_edge_clip, 0);
        s.render(1);
        EXPECT_EQ(s.at(1, 10), bgr_out(blue));
        ppu_set_pixel_filter(p, [](void*, int, int, uint32_t) { return 1u; }, nullptr);
        ppu_set_pixel_filter(p, nullptr, &calls);
        EXPECT_EQ(p->pixel_filter_user, nullptr);
    }
}

}  // namespace

namespace {

class WsLayerMargins : public ::testing::TestWithParam<bool> {};

// Mode 1: BG1 red over BG2 green everywhere, a blue sprite in the right
// margin at x 264; margin 16. BG1 loses its margins on lines 2-3, the
// sprites on line 3.
TEST_P(WsLayerMargins, LayerKeepsOffTheMarginsOnItsLines) {
    render_scene s(16, GetParam());
    blue_sprite_scene(s);
    ppu* p = s.p;
    p->regs.bgmode = 1;
    p->regs.bgsc[0] = 0x04;
    p->regs.bgsc[1] = 0x08;
    p->regs.bgnba = 0x22;
    p->regs.tm = 0x13;
    p->cgram[1] = red;
    p->cgram[2] = green;
    s.solid_tile(0x2000 + 16, 4, 1);
    s.solid_tile(0x2000 + 32, 4, 2);
    s.fill_map(0, 1);
    s.fill_map(1, 2);
    s.sprite(0, 264, 0, 0x3000);
    s.sprite(1, 264, 1, 0x3000);
    s.sprite(2, 264, 2, 0x3000);
    s.sprite(3, 264, 3, 0x3000);
    // BG1's window 1 on x 10-20 hides it there on the main screen.
    p->regs.wh[0] = 10;
    p->regs.wh[1] = 20;
    p->regs.window_select = 0x02;
    p->regs.tmw = 0x01;
    ASSERT_TRUE(ppu_set_ws_layer_margins_off(p, 0, 2, 3));
    ASSERT_TRUE(ppu_set_ws_layer_margins_off(p, 4, 3, 3));
    EXPECT_EQ(p->ws_rules.active, 1);
    for (int line = 1; line <= 4; line++) s.render(line);
    EXPECT_EQ(s.at(1, -16), bgr_out(red));
    for (int line : {2, 3}) {
        EXPECT_EQ(s.at(line, -16), bgr_out(green)) << line;
        EXPECT_EQ(s.at(line, -1), bgr_out(green)) << line;
        EXPECT_EQ(s.at(line, 0), bgr_out(red)) << line;
        EXPECT_EQ(s.at(line, 15), bgr_out(green)) << line << ": window";
        EXPECT_EQ(s.at(line, 255), bgr_out(red)) << line;
        EXPECT_EQ(s.at(line, 256), bgr_out(green)) << line;
    }
    EXPECT_EQ(s.at(4, -16), bgr_out(red));
    EXPECT_EQ(s.at(2, 264), bgr_out(blue));
    EXPECT_EQ(s.at(3, 264), bgr_out(green)) << "sprites off the margins too";
    EXPECT_EQ(s.at(4, 264), bgr_out(blue));
    // An empty range removes the rule.
    ASSERT_TRUE(ppu_set_ws_layer_margins_off(p, 0, 5, 4));
    ASSERT_TRUE(ppu_set_ws_layer_margins_off(p, 4, 1, 0));
    EXPECT_EQ(p->ws_rules.active, 0);
    s.render(2);
    EXPECT_EQ(s.at(2, -16), bgr_out(red));
    EXPECT_FALSE(ppu_set_ws_layer_margins_off(p, 5, 1, 2));
    EXPECT_FALSE(ppu_set_ws_layer_margins_off(p, -1, 1, 2));
}

INSTANTIATE_TEST_SUITE_P(Renderers, WsLayerMargins, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "span" : "per_pixel"; });

}  // namespace
