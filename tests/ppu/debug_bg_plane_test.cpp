// Debug BG planes through ppu_set_debug_bg_plane: the named layer's palette
// and colour per pixel, BG1's palettes beside them.
#include <gtest/gtest.h>

#include <vector>

#include "ppu/debug/debug_bg_plane.h"
#include "tests/ppu/render_scene.h"

namespace {

// Mode 1: BG1 (4 bpp) palette 6 colour 1 on map columns 0-3; BG2 (4 bpp)
// palette 3 colour 5 on even columns; BG3 (2 bpp) palette 5 colour 2
// everywhere. Scrolled BG2 by 4 pixels.
void bg_plane_scene(render_scene& s) {
    ppu* p = s.p;
    p->regs.bgmode = 1;
    p->regs.bgsc[0] = 0x04;
    p->regs.bgsc[1] = 0x08;
    p->regs.bgsc[2] = 0x0C;
    p->regs.bgnba = 0x0222;  // characters at $2000
    p->regs.hofs[1] = 4;
    s.solid_tile(0x2000 + 1 * 16, 4, 1);
    s.solid_tile(0x2000 + 2 * 16, 4, 5);
    s.solid_tile(0x2000 + 3 * 8, 2, 2);
    for (int row = 0; row < 32; row++)
        for (int column = 0; column < 32; column++) {
            s.map_entry(0, column, row, column < 4 ? (6 << 10 | 1) : 0);
            s.map_entry(1, column, row, column % 2 == 0 ? (3 << 10 | 2) : 0);
            s.map_entry(2, column, row, 5 << 10 | 3);
        }
}

struct planes {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(2 * ppu_debug_bg_plane_bytes, 0xEE);
    uint8_t named(int line, int x) const { return bytes[size_t(line - 1) * 256 + x]; }
    uint8_t bg1(int line, int x) const { return bytes[ppu_debug_bg_plane_bytes + size_t(line - 1) * 256 + x]; }
};

TEST(DebugBgPlane, NamedLayerAndBg1PalettesPerPixel) {
    for (bool span : {true, false}) {
        render_scene s(16, span);
        bg_plane_scene(s);
        planes out;
        ASSERT_TRUE(ppu_set_debug_bg_plane(s.p, 2, out.bytes.data()));
        s.render(5);
        // BG2 scrolled by 4: screen x 0-3 are the right half of column 0,
        // x 4-11 column 1 (empty), x 12-19 column 2.
        EXPECT_EQ(out.named(5, 0), 0x35);
        EXPECT_EQ(out.named(5, 3), 0x35);
        EXPECT_EQ(out.named(5, 4), 0x00);
        EXPECT_EQ(out.named(5, 12), 0x35);
        EXPECT_EQ(out.bg1(5, 0), 6);
        EXPECT_EQ(out.bg1(5, 31), 6);
        EXPECT_EQ(out.bg1(5, 32), ppu_debug_bg_none);
        EXPECT_EQ(out.named(4, 0), 0xEE) << "only rendered lines are stored";
        // The layer's own pixels, whatever the screens show.
        EXPECT_EQ(s.p->regs.tm, 0);
        // BG3, two bits per pixel.
        ASSERT_TRUE(ppu_set_debug_bg_plane(s.p, 3, out.bytes.data()));
        s.render(6);
        EXPECT_EQ(out.named(6, 100), 0x52);
        // Mode 0 stores nothing.
        s.p->regs.bgmode = 0;
        s.render(7);
        EXPECT_EQ(out.named(7, 0), 0);
        EXPECT_EQ(out.bg1(7, 0), ppu_debug_bg_none);
    }
}

TEST(DebugBgPlane, SetterNamesLayersOneToFourAndSwitchesOff) {
    render_scene s(0);
    bg_plane_scene(s);
    planes out;
    EXPECT_FALSE(ppu_set_debug_bg_plane(s.p, 5, out.bytes.data()));
    EXPECT_FALSE(ppu_set_debug_bg_plane(s.p, -1, out.bytes.data()));
    EXPECT_EQ(s.p->debug_bg_planes, nullptr);
    EXPECT_TRUE(ppu_set_debug_bg_plane(s.p, 1, out.bytes.data()));
    ppu_reset(s.p);
    EXPECT_EQ(s.p->debug_bg_layer, 1) << "a binding of the host, like the output";
    EXPECT_TRUE(ppu_set_debug_bg_plane(s.p, 0, out.bytes.data()));
    EXPECT_EQ(s.p->debug_bg_planes, nullptr);
    bg_plane_scene(s);
    s.p->regs.inidisp = 0x0F;
    s.render(1);
    EXPECT_EQ(out.named(1, 0), 0xEE);
    EXPECT_TRUE(ppu_set_debug_bg_plane(s.p, 1, nullptr));
    EXPECT_EQ(s.p->debug_bg_layer, 0);
}

}  // namespace
