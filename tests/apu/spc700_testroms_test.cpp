// The SPC700 instruction test ROMs: each uploads its cases to the sound CPU
// and shows one PASS/FAIL table per instruction form, about a second each
// (the sound program waits on a timer between forms), ending on the table of
// the expected screen. Every table on the way must show only PASS.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/screen_compare.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

constexpr int frames_per_check = 30;  // under half a form's second: every table is seen
constexpr int frame_limit = 1800;

// The "Test" column: four 8-pixel characters at x 200-231, result lines on
// 8-pixel rows from y 62.
constexpr int column_x = 200, column_width = 32;
constexpr int first_line_y = 62, line_height = 8, result_lines = 5;

// Pixels as 5-bit-per-channel RGB, as the screens are compared.
uint32_t reduce(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | (b >> 3); }
uint32_t reduce(uint32_t xrgb) { return reduce(uint8_t(xrgb >> 16), uint8_t(xrgb >> 8), uint8_t(xrgb)); }

using cell = std::vector<uint32_t>;

cell screen_cell(const uint32_t* pixels, int line) {
    cell c;
    for (int y = 0; y < line_height; ++y)
        for (int x = 0; x < column_width; ++x)
            c.push_back(reduce(pixels[(first_line_y + line * line_height + y) * runner_frame_width + column_x + x]));
    return c;
}

// The word PASS as the expected screen's first result line shows it, and the
// background colour around it.
bool expected_pass_cell(const std::string& png, cell* pass, uint32_t* background) {
    int w = 0, h = 0, channels = 0;
    uint8_t* rgb = stbi_load(png.c_str(), &w, &h, &channels, 3);
    if (rgb == nullptr || w != runner_frame_width || h != runner_frame_height) {
        if (rgb != nullptr) stbi_image_free(rgb);
        return false;
    }
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    stbi_image_free(rgb);
    *pass = screen_cell(pixels.data(), 0);
    *background = reduce(pixels[(h - 1) * w]);
    return true;
}

class Spc700TestRomE2E : public testing::TestWithParam<const char*> {};

TEST_P(Spc700TestRomE2E, EveryTableShowsPassAndTheLastMatchesTheScreen) {
    REQUIRE_SHARED_TESTROMS();
    const std::string name = GetParam();
    const std::string png = shared_testrom_path("spc700/" + name + ".png");
    cell pass;
    uint32_t background = 0;
    ASSERT_TRUE(expected_pass_cell(png, &pass, &background)) << png;

    snes_runner runner;
    ASSERT_TRUE(runner.load_file(shared_testrom_path("spc700/" + name + ".sfc"))) << runner.error();
    screen_compare_result r;
    int pass_cells = 0;
    for (int frames = 0; frames < frame_limit && !r.ok; frames += frames_per_check) {
        runner.set_drawing(false);
        runner.run_frames(frames_per_check - 1);
        runner.set_drawing(true);
        runner.run_frames(1);
        for (int line = 0; line < result_lines; ++line) {
            const cell c = screen_cell(runner.frame(), line);
            if (c == pass) {
                ++pass_cells;
                continue;
            }
            bool blank = true;
            for (uint32_t p : c) blank = blank && p == background;
            EXPECT_TRUE(blank) << name << ": result line " << line << " at frame " << frames + frames_per_check
                               << " is neither PASS nor empty";
        }
        r = screen_compare_png(runner.frame(), runner_frame_width, runner_frame_height, runner_frame_width, png,
                               name);
    }
    EXPECT_GT(pass_cells, 0);
    EXPECT_TRUE(r.ok) << r.message << " (" << r.mismatched << " pixels differ; " << r.diff_path << ")";
}

INSTANTIATE_TEST_SUITE_P(Roms, Spc700TestRomE2E,
                         testing::Values("SPC700ADC", "SPC700AND", "SPC700DEC", "SPC700EOR", "SPC700INC",
                                         "SPC700ORA", "SPC700SBC"));

}  // namespace
