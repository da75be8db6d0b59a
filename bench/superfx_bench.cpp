// GSU speed: emulated master cycles per host second as a multiple of the
// 21.477 MHz master clock ("x_21mhz", goal >= 2), for a plotting loop run
// from the instruction cache and for the same work run from ROM; and the
// cost of one frame's catch-up of a stopped GSU (should be next to nothing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "coprocessors/superfx/superfx.h"

namespace {

constexpr double master_hz = 21477272.0;
constexpr uint64_t frame_cycles = 357368;

// Fills rows with a changing colour: arithmetic, COLOR, PLOT and LOOP.
//   IWT R13,#loop ; IBT R12,#0 (256 passes) ; loop: FROM R1 ; ADD R3 ;
//   COLOR ; PLOT ; INC R2 ; WITH R4 ; OR R1 ; LOOP ; NOP ; BRA start ; NOP
std::vector<uint8_t> plot_loop(uint16_t base) {
    uint16_t loop = uint16_t(base + 5);
    return {uint8_t(0xFD), uint8_t(loop), uint8_t(loop >> 8), 0xAC, 0x00, 0xB1, 0x53, 0x4E, 0x4C, 0xD2,
            0x24,          0xC1,          0x3C,                0x01, 0x05, 0xF0, 0x01};
}

struct gsu_rig {
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x100000, 0x01);
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x20000, 0);
    superfx* chip = superfx_create(rom.data(), uint32_t(rom.size()), ram.data(), uint32_t(ram.size()));
    uint64_t clock = 0;
    ~gsu_rig() { superfx_free(chip); }

    void start(uint16_t pc) {
        std::vector<uint8_t> code = plot_loop(pc);
        for (size_t i = 0; i < code.size(); i++) rom[(pc & 0x7FFF) + i] = code[i];
        superfx_write(chip, 0x3039, 1);     // 21 MHz
        superfx_write(chip, 0x3037, 0x20);  // fast multiplier
        superfx_write(chip, 0x303A, 0x19);  // 4 planes, RAN and RON
        superfx_write(chip, 0x301E, uint8_t(pc));
        superfx_write(chip, 0x301F, uint8_t(pc >> 8));
    }
};

void run_frames(benchmark::State& state, uint16_t pc) {
    gsu_rig rig;
    rig.start(pc);
    uint64_t cycles = 0;
    for (auto _ : state) {
        rig.clock += frame_cycles;
        superfx_run(rig.chip, rig.clock);
        cycles += frame_cycles;
    }
    state.counters["x_21mhz"] =
        benchmark::Counter(double(cycles) / master_hz, benchmark::Counter::kIsRate);
}

void BM_SuperfxPlotLoopFromCache(benchmark::State& state) { run_frames(state, 0x0000); }
void BM_SuperfxPlotLoopFromRom(benchmark::State& state) { run_frames(state, 0x8000); }

void BM_SuperfxIdleFrame(benchmark::State& state) {
    gsu_rig rig;
    for (auto _ : state) {
        rig.clock += frame_cycles;
        superfx_run(rig.chip, rig.clock);
        benchmark::DoNotOptimize(rig.chip->debt);
    }
}

BENCHMARK(BM_SuperfxPlotLoopFromCache);
BENCHMARK(BM_SuperfxPlotLoopFromRom);
BENCHMARK(BM_SuperfxIdleFrame);

}  // namespace
