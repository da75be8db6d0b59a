// Save and load of a state, and a run-ahead step, against one emulated frame
// of the same cartridge timed in the same run (counter frame_fraction).
// Goals: a save or a load within 2% of a frame; a run-ahead step of depth N
// within 1.1 x (1 + N) plain steps.
#include <benchmark/benchmark.h>

#include "bench/frame_yardstick.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "persist/rewind/runahead.h"
#include "persist/states/state_format.h"
#include "runtime/bus/bus.h"
#include "runtime/system/frame_driver.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

namespace {

void state_save(benchmark::State& state) {
    if (!start_machine(state)) return;
    const double frame = plain_step_seconds();
    std::vector<uint8_t> buffer(state_save_buffer(nullptr, 0));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(state_save_buffer(buffer.data(), buffer.size()));
    report(state, frame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["bytes"] = double(buffer.size());
}

void state_load(benchmark::State& state) {
    if (!start_machine(state)) return;
    const double frame = plain_step_seconds();
    std::vector<uint8_t> buffer(state_save_buffer(nullptr, 0));
    state_save_buffer(buffer.data(), buffer.size());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(state_load_buffer(buffer.data(), buffer.size()));
    report(state, frame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void capture(void*, int) { frame_driver_render_lines(); }

// frame_fraction here is the step's cost in plain steps; the goal is
// 1.1 x (1 + depth).
void runahead_step(benchmark::State& state) {
    if (!start_machine(state)) return;
    const int depth = int(state.range(0));
    runahead_set_capture(capture, nullptr);
    runahead_set_frames(depth);
    runahead_frame(0);  // allocates the snapshot buffer
    const double frame = plain_step_seconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) runahead_frame(0);
    report(state, frame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["goal"] = 1.1 * (1 + depth);
    runahead_set_frames(0);
    runahead_free();
}

}  // namespace

BENCHMARK(state_save)->Unit(benchmark::kMicrosecond);
BENCHMARK(state_load)->Unit(benchmark::kMicrosecond);
BENCHMARK(runahead_step)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
