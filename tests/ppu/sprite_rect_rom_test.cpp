// Rectangular sprite sizes on assembled cartridges (tests/roms/lorom/obj_rect*):
// OBSEL sizes 6 and 7 draw 16 x 32 small sprites and 32 x 64 or 32 x 32 large
// ones, with the vertical flip mirroring each square half in place. Both
// renderers, through the headless runner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ppu/render_scene.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

// Sprite palette 0 of the cartridge: colour k is entry k - 1.
const uint16_t palette[8] = {0x001F, 0x03E0, 0x7C00, 0x03FF, 0x7FE0, 0x7C1F, 0x7FFF, 0x4210};

struct rect_sprite {
    int x;
    int width;
    std::vector<int> bands;  // colour of each band of eight rows, top down
};

struct rect_rom_case {
    const char* name;
    std::vector<rect_sprite> sprites;
};

struct rect_rom_param {
    const rect_rom_case* rom;
    bool span;
};

const rect_rom_case size6{"obj_rect_size6",
                          {{16, 16, {1, 2, 3, 4}},
                           {48, 16, {2, 1, 4, 3}},
                           {96, 32, {1, 2, 3, 4, 5, 6, 7, 8}},
                           {160, 32, {4, 3, 2, 1, 8, 7, 6, 5}}}};
const rect_rom_case size7{"obj_rect_size7",
                          {{16, 16, {1, 2, 3, 4}},
                           {48, 16, {2, 1, 4, 3}},
                           {96, 32, {1, 2, 3, 4}},
                           {160, 32, {4, 3, 2, 1}}}};

class SpriteRectRomE2E : public ::testing::TestWithParam<rect_rom_param> {};

TEST_P(SpriteRectRomE2E, TallSpritesShowEveryRowAndFlipEachSquareInPlace) {
    const rect_rom_param& c = GetParam();
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", c.rom->name))) << runner.error();
    ppu* p = runner.system()->ppu;
    ppu_set_output(p, p->out_pixels, p->out_stride, c.span ? ppu_output_span_renderer : 0);
    runner.run_frames(3);
    const uint32_t* frame = runner.frame();
    auto at = [&](int row, int x) { return frame[row * runner_frame_width + x]; };
    constexpr int top = 16;  // sprite y: row 0 on output row 16
    for (size_t n = 0; n < c.rom->sprites.size(); n++) {
        const rect_sprite& s = c.rom->sprites[n];
        const int height = int(s.bands.size()) * 8;
        for (int r = 0; r < height; r++) {
            const uint32_t want = bgr_out(palette[s.bands[r / 8] - 1]);
            EXPECT_EQ(at(top + r, s.x), want) << "sprite " << n << " row " << r;
            EXPECT_EQ(at(top + r, s.x + s.width - 1), want) << "sprite " << n << " row " << r;
            EXPECT_EQ(at(top + r, s.x + s.width), 0u) << "sprite " << n << " row " << r << ": wider than it is";
        }
        EXPECT_EQ(at(top + height, s.x), 0u) << "sprite " << n << ": taller than it is";
        EXPECT_EQ(at(top - 1, s.x), 0u) << "sprite " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(SizesAndRenderers, SpriteRectRomE2E,
                         ::testing::Values(rect_rom_param{&size6, true}, rect_rom_param{&size6, false},
                                           rect_rom_param{&size7, true}, rect_rom_param{&size7, false}),
                         [](const auto& info) {
                             return std::string(info.param.rom->name) + (info.param.span ? "_span" : "_per_pixel");
                         });

}  // namespace
