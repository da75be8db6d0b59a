// The line render keeps work from earlier lines (which sprites cover each
// row, CGRAM as output pixels, a sprite buffer known to be clean). A row must
// not depend on that history: after direct changes to OAM, CGRAM, the
// brightness, the sprite sizes and interlace between lines, every row equals
// the row a fresh unit draws from the same state.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/ppu/render_scene.h"

namespace {

void copy_state(const ppu* from, ppu* to) {
    to->regs = from->regs;
    std::memcpy(to->vram, from->vram, sizeof to->vram);
    std::memcpy(to->cgram, from->cgram, sizeof to->cgram);
    std::memcpy(to->oam, from->oam, sizeof to->oam);
    std::memcpy(to->oam_high, from->oam_high, sizeof to->oam_high);
    to->field = from->field;
}

// A Mode 0-3 picture with sprites on and colour math off or on.
void randomize_scene(render_scene& s, std::mt19937& rng) {
    ppu* p = s.p;
    for (uint16_t& w : p->vram) w = static_cast<uint16_t>(rng());
    for (uint16_t& c : p->cgram) c = static_cast<uint16_t>(rng());
    for (uint16_t& w : p->oam) w = static_cast<uint16_t>(rng());
    for (uint8_t& b : p->oam_high) b = static_cast<uint8_t>(rng());
    ppu_regs& r = p->regs;
    r.bgmode = static_cast<uint8_t>(rng() % 4);
    r.obsel = static_cast<uint8_t>(rng());
    for (uint8_t& sc : r.bgsc) sc = static_cast<uint8_t>(rng());
    r.bgnba = static_cast<uint16_t>(rng());
    for (int i = 0; i < 4; i++) {
        r.hofs[i] = rng() & 1023;
        r.vofs[i] = rng() & 1023;
    }
    r.tm = static_cast<uint8_t>(0x10 | (rng() & 0x0F));
    r.ts = static_cast<uint8_t>(rng() & 0x1F);
    r.cgwsel = rng() % 2 ? 0 : 0x02;
    r.cgadsub = rng() % 2 ? 0 : static_cast<uint8_t>(rng());
    r.fixed_colour = rng() & 0x7FFF;
}

// One change between lines of the kind a program makes mid-frame.
void change_between_lines(ppu* p, std::mt19937& rng) {
    switch (rng() % 6) {
        case 0: p->oam[rng() & 255] = static_cast<uint16_t>(rng()); break;
        case 1: p->oam_high[rng() & 31] = static_cast<uint8_t>(rng()); break;
        case 2: p->cgram[rng() & 255] = static_cast<uint16_t>(rng()); break;
        case 3: p->regs.inidisp = static_cast<uint8_t>(rng() & 15); break;
        case 4: p->regs.obsel = static_cast<uint8_t>(rng()); break;
        default: p->regs.setini ^= 2; break;
    }
}

class RenderLineHistory : public testing::TestWithParam<bool> {};

TEST_P(RenderLineHistory, RowsEqualAFreshUnitsAfterChangesBetweenLines) {
    const bool span = GetParam();
    std::mt19937 rng(20261215);
    int compared = 0;
    for (int round = 0; round < 24; round++) {
        render_scene running(round % 3 == 0 ? 32 : 0, span);
        randomize_scene(running, rng);
        ppu_mosaic_table_update(running.p);
        for (int line = 1; line <= ppu_visible_lines; line++) {
            if (rng() % 3 == 0) change_between_lines(running.p, rng);
            ppu_render_line(running.p, line, true, false);
            if (line % 7 != 0) continue;
            render_scene fresh(running.margin, span);
            copy_state(running.p, fresh.p);
            fresh.render(line);
            for (int x = -running.margin; x < 256 + running.margin; x++)
                ASSERT_EQ(running.at(line, x), fresh.at(line, x))
                    << "round " << round << " line " << line << " x " << x << (span ? " span" : " per-pixel");
            compared++;
        }
    }
    EXPECT_GE(compared, 700);
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, RenderLineHistory, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "span" : "per_pixel"; });

}  // namespace
