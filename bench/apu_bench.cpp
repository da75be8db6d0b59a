// APU speed: the time one emulated frame of sound (17,088 SPC700 cycles with
// 534 S-DSP frames, through the shell's batched run) takes, as a fraction of
// the 16.64 ms frame period ("frame_fraction", goal <= 0.10), and SPC700
// instructions per host second with their multiple of real time ("x_real").
#include <benchmark/benchmark.h>

#include <cstdint>

#include "apu/sdsp/sdsp.h"
#include "apu/spc700/spc700.h"
#include "runtime/apu/apu.h"

namespace {

constexpr double frame_period_seconds = 0.01664;

// A sound-driver-like loop: port and timer reads, arithmetic, indexed stores
// and a taken branch per pass. Placed at $0200.
const uint8_t driver_loop[] = {
    0xCD, 0x00,  // $0200 MOV X,#0
    0xE4, 0xF4,  // $0202 MOV A,$F4
    0x88, 0x03,  //       ADC A,#3
    0xD4, 0x20,  //       MOV $20+X,A
    0x3D,        //       INC X
    0xE4, 0xFD,  //       MOV A,$FD
    0xC8, 0x40,  //       CMP X,#$40
    0xD0, 0xF3,  //       BNE $0202
    0x2F, 0xEF,  //       BRA $0200
};

// A looping two-block BRR sample at $3000, directory at $2000.
void load_sample(snes_apu* apu) {
    const uint16_t dir = 0x2000, start = 0x3000;
    apu->ram[dir] = uint8_t(start);
    apu->ram[dir + 1] = uint8_t(start >> 8);
    apu->ram[dir + 2] = uint8_t(start);
    apu->ram[dir + 3] = uint8_t(start >> 8);
    const uint8_t headers[2] = {0xB4, 0xB7};  // filter 1; the second block ends and loops
    for (int block = 0; block < 2; ++block) {
        uint8_t* p = &apu->ram[start + block * 9];
        p[0] = headers[block];
        for (int k = 1; k < 9; ++k) p[k] = uint8_t(0x71 * k + block * 0x35);
    }
}

// All eight voices keyed on with ADSR, one on noise, one pitch-modulated,
// echo with a 2 x 512-frame buffer and a FIR filter.
void start_voices(snes_apu* apu) {
    sdsp* dsp = apu->dsp;
    sdsp_write(dsp, 0x5D, 0x20);
    for (int x = 0; x < 8; ++x) {
        const uint8_t base = uint8_t(x << 4);
        sdsp_write(dsp, base | 0x0, 0x50);
        sdsp_write(dsp, base | 0x1, 0x30);
        sdsp_write(dsp, base | 0x2, uint8_t(0x40 * x));
        sdsp_write(dsp, base | 0x3, uint8_t(0x08 + x));
        sdsp_write(dsp, base | 0x4, 0x00);
        sdsp_write(dsp, base | 0x5, 0xFA);
        sdsp_write(dsp, base | 0x6, 0xE0);
        sdsp_write(dsp, base | 0xF, uint8_t(x == 0 ? 0x7F : 0x08));
    }
    sdsp_write(dsp, 0x0C, 0x7F);
    sdsp_write(dsp, 0x1C, 0x7F);
    sdsp_write(dsp, 0x2C, 0x30);
    sdsp_write(dsp, 0x3C, 0x30);
    sdsp_write(dsp, 0x0D, 0x40);
    sdsp_write(dsp, 0x2D, 0x04);
    sdsp_write(dsp, 0x3D, 0x80);
    sdsp_write(dsp, 0x4D, 0xFF);
    sdsp_write(dsp, 0x6D, 0x60);
    sdsp_write(dsp, 0x7D, 0x02);
    sdsp_write(dsp, 0x6C, 0x1A);
    sdsp_write(dsp, 0x4C, 0xFF);
}

snes_apu* make_apu(bool with_voices) {
    snes_apu* apu = apu_create();
    apu_reset(apu);
    for (size_t k = 0; k < sizeof driver_loop; ++k) apu->ram[0x200 + k] = driver_loop[k];
    apu_bus_write(apu, 0xF1, 0x07);  // timers on, IPL ROM off
    apu_bus_write(apu, 0xFA, 0x20);
    apu->spc->pc = 0x0200;
    apu->spc->sp = 0xEF;
    if (with_voices) {
        load_sample(apu);
        start_voices(apu);
    }
    return apu;
}

// One emulated frame per iteration; the consumer keeps the ring from filling.
void BM_ApuFrame(benchmark::State& state) {
    snes_apu* apu = make_apu(state.range(0) != 0);
    uint64_t frames = 0;
    for (auto _ : state) {
        apu_run_cycles(apu, apu_cycles_per_frame);
        sdsp_ring_consume(apu->dsp, sdsp_ring_available(apu->dsp));
        ++frames;
    }
    const double emulated = double(frames) * frame_period_seconds;
    state.counters["x_real"] = benchmark::Counter(emulated, benchmark::Counter::kIsRate);
    state.counters["frame_fraction"] =
        benchmark::Counter(emulated, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    apu_free(apu);
}
BENCHMARK(BM_ApuFrame)->Arg(1)->ArgName("voices")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApuFrame)->Arg(0)->ArgName("voices")->Unit(benchmark::kMicrosecond);

// The S-DSP alone: 534 output frames per iteration.
void BM_SdspFrames(benchmark::State& state) {
    snes_apu* apu = make_apu(true);
    constexpr int per_frame = int(apu_cycles_per_frame / 32);
    for (auto _ : state) {
        for (int k = 0; k < per_frame; ++k) sdsp_run_sample(apu->dsp);
        sdsp_ring_consume(apu->dsp, sdsp_ring_available(apu->dsp));
    }
    state.counters["x_real"] = benchmark::Counter(double(state.iterations()) * frame_period_seconds,
                                                  benchmark::Counter::kIsRate);
    apu_free(apu);
}
BENCHMARK(BM_SdspFrames)->Unit(benchmark::kMicrosecond);

// SPC700 instructions alone, called directly.
void BM_Spc700Instructions(benchmark::State& state) {
    snes_apu* apu = make_apu(false);
    constexpr int steps = 10000;
    uint64_t instructions = 0;
    uint64_t cycles = 0;
    for (auto _ : state) {
        for (int k = 0; k < steps; ++k) cycles += spc_run_opcode(apu->spc);
        instructions += steps;
    }
    const double cycles_per_second = double(apu_cycles_per_frame) / frame_period_seconds;
    state.counters["insn_per_s"] = benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
    state.counters["x_real"] = benchmark::Counter(double(cycles) / cycles_per_second, benchmark::Counter::kIsRate);
    apu_free(apu);
}
BENCHMARK(BM_Spc700Instructions);

}  // namespace
