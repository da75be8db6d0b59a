// One emulated frame of the CPUADC cartridge as the yardstick for per-frame
// costs: benchmarks time their work against a plain step measured in the
// same run (counter frame_fraction).
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/bus/bus.h"
#include "runtime/system/frame_driver.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

namespace {

const game_info bench_game = [] {
    game_info info{};
    info.name = "frame_yardstick";
    info.init = frame_driver_reset;
    info.run_frame = frame_driver_run;
    info.draw_frame = frame_driver_render_lines;
    return info;
}();

bool start_machine(benchmark::State& state) {
    const std::filesystem::path path = std::filesystem::path(MOSSEL_SHARED_TESTROMS_DIR) / "cpu/CPUADC.sfc";
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (rom.empty()) {
        state.SkipWithError("../shared/testroms is absent: skipped");
        return false;
    }
    snes_set_game_info(&bench_game);
    if (SnesInit(rom.data(), uint32_t(rom.size())) == nullptr) {
        state.SkipWithError("SnesInit refused CPUADC.sfc");
        return false;
    }
    apu_port_write(0x2140, 0);
    for (int i = 0; i < 30; i++) snes_run_frame(0);
    return true;
}

void plain_step() {
    snes_run_frame(0);
    frame_driver_render_lines();
}

// Seconds of one plain step (frame and draw), measured now.
[[maybe_unused]] double plain_step_seconds() {
    constexpr int frames = 60;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) plain_step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

[[maybe_unused]] void report(benchmark::State& state, double frame_seconds, double loop_seconds) {
    const double per_iteration = loop_seconds / double(state.iterations());
    state.counters["frame_fraction"] = per_iteration / frame_seconds;
}

// Each iteration runs one plain step, then the work that follows a frame,
// each timed, so that both see the same load on a shared machine. With
// UseManualTime the Time column is the work alone; frame_fraction is the
// work's share of a frame.
template <typename Work>
void after_each_frame(benchmark::State& state, Work work) {
    double frames = 0, works = 0;
    for (auto _ : state) {
        const auto frame_start = std::chrono::steady_clock::now();
        plain_step();
        const auto work_start = std::chrono::steady_clock::now();
        work();
        const auto work_end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(work_end - work_start).count();
        frames += std::chrono::duration<double>(work_start - frame_start).count();
        works += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["frame_fraction"] = works / frames;
}

}  // namespace
