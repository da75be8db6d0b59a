// An NMI handler that waits for good against one that returns: the two
// assembled cartridges differ only in that. Emulated frames (run and drawn,
// the sound unit running) alternate between them in every iteration, so both
// see the same load on a shared machine. Counter never_returns_ratio: how
// many times longer a frame of the never-returning handler takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/files/paths.h"
#include "runtime/bus/bus.h"
#include "runtime/system/frame_driver.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

namespace {

constexpr int settle_frames = 10;
// Each never-returning NMI nests one more four-byte frame on the stack: a
// fresh start per iteration keeps it far from the I/O registers.
constexpr int timed_frames = 240;

const game_info bench_game = [] {
    game_info info{};
    info.name = "nmi_return_bench";
    info.init = frame_driver_reset;
    info.run_frame = frame_driver_run;
    info.draw_frame = frame_driver_render_lines;
    return info;
}();

// build/bench/bench_nmi_return_bench -> build/tests/roms/lorom/<name>.sfc
std::vector<uint8_t> read_rom(const char* name) {
    const std::filesystem::path path =
        std::filesystem::path(platform_exe_dir()).parent_path() / "tests/roms/lorom" / (std::string(name) + ".sfc");
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seconds for the timed frames of a fresh start of the cartridge, or -1.
double seconds_per_frame(const std::vector<uint8_t>& rom) {
    snes_set_game_info(&bench_game);
    if (SnesInit(rom.data(), uint32_t(rom.size())) == nullptr) return -1.0;
    // A port write ties the sound unit's clock to the CPU's: every frame runs it.
    apu_port_write(0x2140, 0);
    for (int i = 0; i < settle_frames; i++) snes_run_frame(0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < timed_frames; i++) {
        snes_run_frame(0);
        frame_driver_render_lines();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / timed_frames;
}

void never_returning_nmi(benchmark::State& state) {
    const std::vector<uint8_t> never = read_rom("nmi_no_return");
    const std::vector<uint8_t> returns = read_rom("nmi_returns");
    if (never.empty() || returns.empty()) {
        state.SkipWithError("the assembled test cartridges are missing: build mossel_test_roms");
        return;
    }
    double never_total = 0.0, returns_total = 0.0;
    for (auto _ : state) {
        const double never_frame = seconds_per_frame(never);
        const double returns_frame = seconds_per_frame(returns);
        if (never_frame < 0 || returns_frame < 0) {
            state.SkipWithError("SnesInit refused a test cartridge");
            return;
        }
        never_total += never_frame;
        returns_total += returns_frame;
        state.SetIterationTime(never_frame);
    }
    state.counters["returns_ms_per_frame"] = 1000.0 * returns_total / double(state.iterations());
    state.counters["never_returns_ratio"] = never_total / returns_total;
}

}  // namespace

BENCHMARK(never_returning_nmi)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
