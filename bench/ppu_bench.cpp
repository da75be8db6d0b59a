// Drawing a Mode 1 frame: span against per-pixel renderer, margin 0 against
// margin 272. "frame_share" is the draw time as a fraction of the 16.64 ms
// frame period.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ppu/ppu.h"

namespace {

constexpr double frame_period_seconds = 0.01664;

// Three layers of random tiles with sensible maps, 64 sprites, sub-screen
// colour math: a busy but ordinary Mode 1 picture.
void mode1_scene(ppu* p) {
    std::mt19937 rng(1);
    for (int i = 0x1000; i < 0x7000; i++) p->vram[i] = static_cast<uint16_t>(rng());
    for (int layer = 0; layer < 3; layer++) {
        const uint32_t map = 0x0800u * layer;  // maps at $0000, $0800, $1000... below the tiles
        for (int i = 0; i < 2048; i++)
            p->vram[(map + i) & 0x7FFF] = static_cast<uint16_t>((rng() & 0xE3FF) | 0x100);
        p->regs.bgsc[layer] = static_cast<uint8_t>((map >> 10) << 2 | 1);
    }
    for (uint16_t& c : p->cgram) c = static_cast<uint16_t>(rng() & 0x7FFF);
    for (int n = 0; n < 128; n++) {
        p->oam[n * 2] = static_cast<uint16_t>(n < 64 ? (rng() & 0xFF) | (rng() % 224) << 8 : 0xE000);
        p->oam[n * 2 + 1] = static_cast<uint16_t>(rng());
    }
    ppu_regs& r = p->regs;
    r.inidisp = 0x0F;
    r.bgmode = 0x01;
    r.bgnba = 0x0222;
    r.obsel = 0x63;  // 16 / 32 sprites at $6000
    for (int i = 0; i < 4; i++) {
        r.hofs[i] = static_cast<uint16_t>(37 * i);
        r.vofs[i] = static_cast<uint16_t>(11 * i);
    }
    r.tm = 0x13;
    r.ts = 0x04;
    r.cgwsel = 0x02;
    r.cgadsub = 0x41;
}

void BM_Mode1Frame(benchmark::State& state) {
    const bool span = state.range(0) != 0;
    const int margin = static_cast<int>(state.range(1));
    ppu* p = ppu_create();
    const int width = 256 + 2 * margin;
    std::vector<uint32_t> pixels(size_t(width) * ppu_visible_lines);
    ppu_set_widescreen(p, static_cast<uint16_t>(margin));
    ppu_set_output(p, pixels.data(), width * 4, span ? ppu_output_span_renderer : 0);
    mode1_scene(p);
    for (auto _ : state) {
        ppu_mosaic_table_update(p);
        for (int line = 1; line <= ppu_visible_lines; line++) ppu_render_line(p, line, true, false);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["frame_share"] = benchmark::Counter(double(state.iterations()) * frame_period_seconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(span ? "span" : "per_pixel") + " margin " + std::to_string(margin));
    ppu_free(p);
}
BENCHMARK(BM_Mode1Frame)->ArgNames({"span", "margin"})->Args({1, 0})->Args({0, 0})->Args({1, 272})->Args({0, 272})
    ->Unit(benchmark::kMillisecond);

}  // namespace
