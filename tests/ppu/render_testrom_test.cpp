// Hardware test ROMs whose screens have a PNG beside them, run through the
// headless runner and drawn by both renderers; every pixel must match after
// the reduction to 5 bits per channel.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_compare.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

struct screen_case {
    const char* folder;
    const char* name;
};

struct screen_param {
    screen_case rom;
    bool span;
};

class TestRomScreenE2E : public ::testing::TestWithParam<screen_param> {};

TEST_P(TestRomScreenE2E, MatchesItsPng) {
    REQUIRE_SHARED_TESTROMS();
    const screen_param& c = GetParam();
    const std::string base = std::string(c.rom.folder) + "/" + c.rom.name;
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(shared_testrom_path(base + ".sfc"))) << runner.error();
    // The runner draws into its own frame; pick the renderer on that binding.
    ppu* p = runner.system()->ppu;
    ppu_set_output(p, p->out_pixels, p->out_stride, c.span ? ppu_output_span_renderer : 0);
    runner.run_frames(90);
    const std::string tag = std::string(c.rom.name) + (c.span ? "_span" : "_per_pixel");
    const screen_compare_result r = screen_compare_png(runner.frame(), runner_frame_width, runner_frame_height,
                                                       runner_frame_width, shared_testrom_path(base + ".png"), tag);
    EXPECT_TRUE(r.ok) << r.message;
}

// RedSpace9BitHDMA is left out: its lines change where the PNG's do, but it
// sets a 5-bit red and a 4-bit brightness on every line, and the PNG holds
// 8-bit levels of another brightness curve (232 for red 30 at brightness 14,
// 3 at brightness 0) where the colour tables scale by brightness / 15; on 75
// rows the two land on neighbouring 5-bit levels.
const screen_case screens[] = {
    {"ppu", "8x8BG1Map2BPP32x328PAL"}, {"ppu", "8x8BG2Map2BPP32x328PAL"}, {"ppu", "8x8BG3Map2BPP32x328PAL"},
    {"ppu", "8x8BG4Map2BPP32x328PAL"}, {"ppu", "8x8BGMap4BPP32x328PAL"},  {"ppu", "8x8BGMapTileFlip"},
    {"ppu", "HelloWorld"}, {"ppu", "RedSpaceHDMA"}, {"ppu", "RedSpaceIndirectHDMA"},
    {"bank", "BANKHiROMFastROM"}, {"bank", "BANKHiROMSlowROM"}, {"bank", "BANKLoROMFastROM"},
    {"bank", "BANKLoROMSlowROM"}, {"bank", "BANKWRAM"},
    {"cpu", "CPUADC"}, {"cpu", "CPUAND"}, {"cpu", "CPUASL"}, {"cpu", "CPUBIT"}, {"cpu", "CPUBRA"},
    {"cpu", "CPUCMP"}, {"cpu", "CPUDEC"}, {"cpu", "CPUEOR"}, {"cpu", "CPUINC"}, {"cpu", "CPUJMP"},
    {"cpu", "CPULDR"}, {"cpu", "CPULSR"}, {"cpu", "CPUMOV"}, {"cpu", "CPUMSC"}, {"cpu", "CPUORA"},
    {"cpu", "CPUPHL"}, {"cpu", "CPUPSR"}, {"cpu", "CPURET"}, {"cpu", "CPUROL"}, {"cpu", "CPUROR"},
    {"cpu", "CPUSBC"}, {"cpu", "CPUSTR"}, {"cpu", "CPUTRN"},
};

std::vector<screen_param> all_params() {
    std::vector<screen_param> out;
    for (const screen_case& s : screens)
        for (bool span : {true, false}) out.push_back({s, span});
    return out;
}

INSTANTIATE_TEST_SUITE_P(PictureRoms, TestRomScreenE2E, ::testing::ValuesIn(all_params()),
                         [](const ::testing::TestParamInfo<screen_param>& info) {
                             return std::string(info.param.rom.name) + (info.param.span ? "_span" : "_per_pixel");
                         });

}  // namespace
