// The span renderer and the per-pixel renderer draw identical rows on random
// register, VRAM, CGRAM and OAM states of Modes 0-3 and 7, away from the
// differences the two keep on purpose: mosaic, offset-per-tile, direct
// colour, EXTBG, interlaced BG rows, sprites among the layers of Modes 2
// and 3, and windows stretched into the margins from the screen edges.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/ppu/render_scene.h"

namespace {

void randomize_for_mode(render_scene& s, std::mt19937& rng, int mode) {
    ppu* p = s.p;
    auto byte = [&] { return static_cast<uint8_t>(rng()); };
    for (uint16_t& w : p->vram) w = static_cast<uint16_t>(rng());
    for (uint16_t& c : p->cgram) c = static_cast<uint16_t>(rng());
    for (uint16_t& w : p->oam) w = static_cast<uint16_t>(rng());
    for (uint8_t& b : p->oam_high) b = byte();

    ppu_regs& r = p->regs;
    r.inidisp = static_cast<uint8_t>((rng() % 40 == 0 ? 0x80 : 0) | (rng() % 4 == 0 ? rng() & 15 : 15));
    r.bgmode = static_cast<uint8_t>(mode | (byte() & 0xF8));
    r.mosaic = 0;
    r.obsel = byte();
    r.oamaddl = byte();
    r.oamaddh = byte();
    for (uint8_t& sc : r.bgsc) sc = byte();
    r.bgnba = static_cast<uint16_t>(rng());
    for (int i = 0; i < 4; i++) {
        r.hofs[i] = rng() & 1023;
        r.vofs[i] = rng() & 1023;
    }
    r.m7sel = byte() & 0xC3;
    r.setini = byte() & 0x0A;  // OBJ interlace and pseudo-hires only
    r.m7a = static_cast<int16_t>(rng() % 3 == 0 ? 256 : rng());
    r.m7b = static_cast<int16_t>(rng() % 3 == 0 ? 0 : rng());
    r.m7c = static_cast<int16_t>(rng() % 3 == 0 ? 0 : rng());
    r.m7d = static_cast<int16_t>(rng() % 3 == 0 ? 256 : rng());
    r.m7x = rng() & 0x1FFF;
    r.m7y = rng() & 0x1FFF;
    r.m7hofs = rng() & 0x1FFF;
    r.m7vofs = rng() & 0x1FFF;
    r.fixed_colour = rng() & 0x7FFF;
    r.window_select = rng() & 0xFFFFFF;
    for (uint8_t& edge : r.wh) {
        edge = byte();
        // Edges at the screen border stretch into the margins only in the
        // span renderer.
        if (s.margin > 0 && edge == 0) edge = 1;
        if (s.margin > 0 && edge == 255) edge = 254;
    }
    r.window_logic = rng() & 0x0FFF;
    r.tm = byte() & 0x1F;
    r.ts = byte() & 0x1F;
    r.tmw = byte() & 0x1F;
    r.tsw = byte() & 0x1F;
    r.cgwsel = byte() & 0xFE;  // no direct colour
    r.cgadsub = byte();
    if (mode == 2 || mode == 3) {
        r.tm &= 0x0F;
        r.ts &= 0x0F;
    }
    if (mode == 2) {
        // No offset-per-tile entry applies.
        const uint32_t base = (r.bgsc[2] >> 2) * 1024u;
        for (uint32_t i = 0; i < 4096; i++) p->vram[(base + i) & 0x7FFF] &= 0x9FFF;
    }
    p->field = rng() & 1;
}

TEST(RenderDifferential, SpanAndPerPixelRowsAgreeOnRandomStates) {
    std::mt19937 rng(20261214);
    const int modes[] = {0, 1, 2, 3, 7};
    const int margins[] = {0, 0, 16, 64, 272};
    int states = 0, rows = 0;
    for (int round = 0; round < 1250; round++) {
        const int mode = modes[round % 5];
        render_scene s(margins[rng() % 5], true);
        randomize_for_mode(s, rng, mode);
        ppu_mosaic_table_update(s.p);
        states++;
        for (int k = 0; k < 3; k++) {
            const int line = 1 + rng() % ppu_visible_lines;
            s.use_span_renderer(true);
            ppu_render_line(s.p, line, true, false);
            const std::vector<uint32_t> span(s.pixels.begin() + size_t(line - 1) * s.width,
                                             s.pixels.begin() + size_t(line) * s.width);
            s.use_span_renderer(false);
            ppu_render_line(s.p, line, true, false);
            for (int i = 0; i < s.width; i++)
                ASSERT_EQ(span[i], s.pixels[size_t(line - 1) * s.width + i])
                    << "round " << round << " mode " << mode << " margin " << s.margin << " line " << line << " x "
                    << i - s.margin;
            rows++;
        }
    }
    EXPECT_GE(states, 1000);
    EXPECT_GE(rows, 3000);
}

}  // namespace
