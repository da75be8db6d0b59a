// The overlays' per-frame costs against one emulated frame of the same
// cartridge timed in the same run (counter frame_fraction).
// Goals: the HUD composite of a presented frame within 1% of a frame; a
// rewind capture within 2% of a frame; one browser pump at 512 x 448 within
// 25% of its 8 ms period (counter period_fraction).
#include <benchmark/benchmark.h>

#include "bench/frame_yardstick.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/video/present.h"
#include "persist/hud.h"
#include "persist/overlay_draw.h"
#include "persist/rewind_ring.h"
#include "persist/statemenu.h"
#include "runtime/bus.h"
#include "runtime/frame_driver.h"
#include "runtime/snes_init.h"
#include "runtime/snes_system.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Toast, frame-rate label and volume bar drawn onto a 512 x 448 frame.
void hud_composite(benchmark::State& state) {
    if (!start_machine(state)) return;
    const double frame = plain_step_seconds();
    std::vector<uint32_t> surface(512 * 448, 0xFF000000u);
    hud_fps_set(1);
    hud_toast("Slot 1 saved", 100000);
    hud_volume_show(50);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        compose_overlays(surface.data(), 512 * 4, 512, 448, 1);
        benchmark::DoNotOptimize(surface.data());
    }
    report(state, frame, seconds_since(start));
}

// One snapshot into a preallocated slot, with its thumbnail.
void rewind_capture_cost(benchmark::State& state) {
    if (!start_machine(state)) return;
    const double frame = plain_step_seconds();
    rewind_free();
    rewind_configure(1, 60, 1);
    rewind_init();
    std::vector<uint32_t> picture(256 * 224, 0xFF102030u);
    for (int i = 0; i < 60; i++) rewind_capture();  // every slot allocated once
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rewind_capture_thumb(picture.data(), 256, 224);
        rewind_capture();
    }
    report(state, frame, seconds_since(start));
    const rewind_slot* slot = rewind_entry(0);
    state.counters["ring_bytes"] = slot ? 60.0 * double(slot->capacity + sizeof(rewind_slot)) : 0.0;
    rewind_free();
}

// The drawing of one browser pump: the frame doubled, the browser fitted and
// the HUD, at 512 x 448 (presentation itself excluded).
void overlay_pump_draw(benchmark::State& state) {
    std::vector<uint32_t> frame(256 * 224, 0xFF203040u), surface(512 * 448);
    statemenu_pad_open(0);
    statemenu_pad_open(statemenu_open_mask);
    const uint32_t* image;
    int w, h;
    statemenu_image(&image, &w, &h);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        overlay_scale_copy(surface.data(), 512 * 4, 512, 448, frame.data(), 256 * 4, 256, 224);
        statemenu_image(&image, &w, &h);
        overlay_blit_fit(surface.data(), 512 * 4, 512, 448, image, w, h);
        compose_overlays(surface.data(), 512 * 4, 512, 448, 1);
        benchmark::DoNotOptimize(surface.data());
    }
    state.counters["period_fraction"] = seconds_since(start) / double(state.iterations()) / 0.008;
    statemenu_close();
}

}  // namespace

BENCHMARK(hud_composite)->Unit(benchmark::kMicrosecond);
BENCHMARK(rewind_capture_cost)->Unit(benchmark::kMicrosecond);
BENCHMARK(overlay_pump_draw)->Unit(benchmark::kMicrosecond);
