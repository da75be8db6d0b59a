// The overlays' per-frame costs against one emulated frame of the same
// cartridge, timed frame by frame in the same run (counter frame_fraction).
// Goals: the HUD composite of a presented frame within 1% of a frame; a
// rewind capture within 2% of a frame; one browser pump at 512 x 448 within
// 25% of its 8 ms period (counter period_fraction); the rewind ring's peak
// memory within its bound (counter bound_fraction at most 1).
#include <benchmark/benchmark.h>

#include "bench/frame_yardstick.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/video/present.h"
#include "persist/overlay/hud.h"
#include "persist/overlay/overlay_draw.h"
#include "persist/rewind/rewind_ring.h"
#include "persist/overlay/statemenu.h"
#include "platform/clock.h"
#include "ppu/ppu.h"
#include "runtime/bus/bus.h"
#include "runtime/system/frame_driver.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint64_t frozen_clock() { return 1000; }

// Toast, frame-rate label and volume bar composited onto a presented frame
// as the host does it: the 256 x 224 picture, the HUD at half size. The
// clock stands still so that nothing expires while timing. Argument 1 changes
// a pixel under each HUD image after every frame is drawn, so the composite
// finds nothing to reuse (argument 0: the picture as the cartridge draws it).
void hud_composite(benchmark::State& state) {
    if (!start_machine(state)) return;
    const bool changing = state.range(0) != 0;
    // The frame is drawn into the surface the HUD then covers, as in the host
    // (with its default renderer).
    std::vector<uint32_t> surface(256 * 224, 0xFF000000u);
    ppu_set_output(snes_sys->ppu, surface.data(), 256 * 4, ppu_output_span_renderer);
    platform_clock_override(frozen_clock, 1000);
    hud_reset();
    hud_fps_set(1);
    hud_toast("Slot 1 saved", 100000);
    hud_volume_show(50);
    uint32_t tick = 0;
    after_each_frame(state, [&] {
        if (changing) {
            tick += 1;
            surface[5 * 256 + 5] ^= tick;      // under the toast box
            surface[112 * 256 + 240] ^= tick;  // under the volume bar
        }
        compose_overlays(surface.data(), 256 * 4, 256, 224, 2);
        benchmark::DoNotOptimize(surface.data());
    });
    hud_reset();
    platform_clock_override(nullptr, 0);
    ppu_set_output(snes_sys->ppu, nullptr, 0, 0);
}

// What the host adds to every drawn frame for rewind: the thumbnail of the
// frame, then rewind_capture, which takes a snapshot every interval frames.
// Argument: the interval (6 is the default; 1 times one snapshot on its own).
void rewind_capture_cost(benchmark::State& state) {
    if (!start_machine(state)) return;
    const int interval = int(state.range(0));
    rewind_free();
    rewind_configure(1, 60, interval);
    rewind_init();
    // The thumbnail is taken from the frame just drawn, as in the host.
    std::vector<uint32_t> picture(256 * 224, 0xFF102030u);
    ppu_set_output(snes_sys->ppu, picture.data(), 256 * 4, ppu_output_span_renderer);
    for (int i = 0; i < 60 * interval; i++) rewind_capture();  // every slot allocated once
    after_each_frame(state, [&] {
        rewind_capture_thumb(picture.data(), 256, 224);
        rewind_capture();
    });
    rewind_free();
    ppu_set_output(snes_sys->ppu, nullptr, 0, 0);
}

// Bytes the allocator has handed out and not taken back.
double heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The ring's peak memory over 3 * depth * interval frames at the default 60
// slots every 6 frames, sampled after every frame, against the bound
// depth * (1.125 * snapshot + 4,096 + slot record) + 2 MiB (counter
// bound_fraction). The 2 MiB measuring buffer lives only inside the first
// snapshot and is freed before the first slot buffer is taken.
void rewind_ring_memory(benchmark::State& state) {
    if (!start_machine(state)) return;
    std::vector<uint32_t> picture(256 * 224, 0xFF102030u);
    for (auto _ : state) {
        rewind_free();
        rewind_configure(1, 60, 6);
        const double before = heap_in_use();
        rewind_init();
        double peak = 0;
        for (int frame = 0; frame < 3 * 60 * 6; frame++) {
            plain_step();
            rewind_capture_thumb(picture.data(), 256, 224);
            rewind_capture();
            peak = std::max(peak, heap_in_use() - before);
        }
        const rewind_ring& ring = rewind_state();
        const double bound =
            ring.depth * (1.125 * double(ring.snapshot_size) + 4096 + double(sizeof(rewind_slot))) + 2097152;
        state.counters["peak_bytes"] = peak;
        state.counters["bound_bytes"] = bound;
        state.counters["bound_fraction"] = peak / bound;
        rewind_free();
    }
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

BENCHMARK(hud_composite)->Arg(0)->Arg(1)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(rewind_capture_cost)->Arg(6)->Arg(1)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(rewind_ring_memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(overlay_pump_draw)->Unit(benchmark::kMicrosecond);
