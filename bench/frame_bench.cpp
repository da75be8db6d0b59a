// Emulated frames per host second on a shared CPU test ROM with the sound
// unit running, reported as a multiple of real time (60.0988 frames/s).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/bus/bus.h"
#include "runtime/system/frame_driver.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

namespace {

constexpr double console_frames_per_second = 60.0988;

const game_info bench_game = [] {
    game_info info{};
    info.name = "frame_bench";
    info.init = frame_driver_reset;
    info.run_frame = frame_driver_run;
    info.draw_frame = frame_driver_render_lines;
    return info;
}();

std::vector<uint8_t> read_rom() {
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path() / "../../shared/testroms/cpu/CPUADC.sfc";
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void frames_per_second(benchmark::State& state) {
    const std::vector<uint8_t> rom = read_rom();
    if (rom.empty()) {
        state.SkipWithError("../shared/testroms is absent: skipped");
        return;
    }
    snes_set_game_info(&bench_game);
    if (SnesInit(rom.data(), uint32_t(rom.size())) == nullptr) {
        state.SkipWithError("SnesInit refused CPUADC.sfc");
        return;
    }
    // A port write ties the sound unit's clock to the CPU's, as a game that
    // talks to its sound program does; from then on every frame runs it.
    apu_port_write(0x2140, 0);
    for (auto _ : state) {
        snes_run_frame(0);
        frame_driver_render_lines();
    }
    state.counters["realtime_multiple"] =
        benchmark::Counter(double(state.iterations()) / console_frames_per_second, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(frames_per_second)->Unit(benchmark::kMillisecond)->MinTime(3.0);
