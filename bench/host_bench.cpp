// Host overhead per emulated frame: presentation through the SDL software
// renderer, the event pump with the gamepad handler, and one frame's worth
// of audio callback, each reported as a percentage of the emulated frame's
// time (1 / 60.0988 s). The emulation itself is measured by frame_bench.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "apu/sdsp/sdsp.h"
#include "host/audio/audio_output.h"
#include "host/input/gamepad.h"
#include "host/config/host_config.h"
#include "platform/host_lock.h"
#include "host/video/present.h"
#include "host/video/sdl_renderer.h"
#include "runtime/apu/apu.h"
#include "runtime/system/snes_system.h"

namespace {

constexpr double emulated_frame_seconds = 1.0 / 60.0988;

// Wall time of the timed loop, for the share of the emulated frame.
struct loop_clock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // Percent of one emulated frame spent per iteration.
    double percent_of_frame(const benchmark::State& state) const {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return state.iterations() ? 100.0 * seconds / double(state.iterations()) / emulated_frame_seconds
                                  : 0.0;
    }
};

void present_sdl_software(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 640, 480, 0);
    g_config.output_method = 1;
    g_config.renderer[0] = 0;
    present_backend_select();
    if (!window || !present_backend_init(window)) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    present_set_window(window);
    for (int i = 0; i < 256 * 224; ++i) host_frame_buffer[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    const loop_clock clock;
    for (auto _ : state) {
        ++host_frames_done;
        present_frame();
    }
    state.counters["percent_of_frame"] = clock.percent_of_frame(state);
    host_present_ops.destroy();
    present_set_window(nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void event_pump_with_pads(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        state.SkipWithError("no SDL events");
        return;
    }
    const loop_clock clock;
    for (auto _ : state) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) pad_handle_event(event);
    }
    state.counters["percent_of_frame"] = clock.percent_of_frame(state);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

void audio_callback_one_frame(benchmark::State& state) {
    host_lock_create();
    std::vector<uint8_t> aram(65536);
    sdsp* dsp = sdsp_create(aram.data());
    auto apu = std::make_unique<snes_apu>();
    apu->dsp = dsp;
    snes_system sys{};
    sys.apu = apu.get();
    snes_sys = &sys;
    audio_output_prepare(48000);
    const int frames = 48000 / 60;
    std::vector<int16_t> out(2 * size_t(frames));
    const loop_clock clock;
    for (auto _ : state) {
        // Keep the ring at its working level, as the S-DSP would.
        while (sdsp_ring_available(dsp) < 3000) {
            sdsp_frame& f = dsp->ring[dsp->ring_write & sdsp_ring_mask];
            f.left = int16_t(dsp->ring_write * 37);
            f.right = int16_t(-f.left);
            dsp->ring_write += 1;
        }
        audio_stream_callback(nullptr, reinterpret_cast<uint8_t*>(out.data()), frames * 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["percent_of_frame"] = clock.percent_of_frame(state);
    audio_output_release();
    snes_sys = nullptr;
    sdsp_free(dsp);
}

}  // namespace

BENCHMARK(present_sdl_software)->Unit(benchmark::kMicrosecond);
BENCHMARK(event_pump_with_pads)->Unit(benchmark::kMicrosecond);
BENCHMARK(audio_callback_one_frame)->Unit(benchmark::kMicrosecond);
