// SA-1 speed: emulated SA-1 cycles per host second while it runs a busy
// program, as a multiple of the real chip's 10.74 MHz ("x_real", goal 2 or
// more), and the cost of one frame of a held SA-1.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "coprocessors/sa1.h"

namespace {

constexpr double real_sa1_hz = 10.738635e6;
constexpr uint64_t frame_master_cycles = 357368;

// Multiplies, accumulates, reads the bit stream, touches I-RAM and BW-RAM
// and copies 16 ROM bytes by DMA each pass.
const uint8_t busy_program[] = {
    0xA9, 0xFF, 0x8D, 0x2A, 0x22,  // LDA #$FF; STA $222A
    0xA9, 0x80, 0x8D, 0x27, 0x22,  // LDA #$80; STA $2227
    0xA9, 0x80, 0x8D, 0x30, 0x22,  // DCNT: DMA on, ROM -> I-RAM
    0xA9, 0x85, 0x8D, 0x58, 0x22,  // VBD: auto, 5 bits
    0xA2, 0x00,                    // loop: LDX #0
    0xE8,                          // inner: INX
    0x8E, 0x51, 0x22,              // STX $2251
    0x8E, 0x53, 0x22,              // STX $2253
    0x9C, 0x54, 0x22,              // STZ $2254
    0xAD, 0x0D, 0x23,              // LDA $230D
    0x9D, 0x00, 0x04,              // STA $0400,X
    0x8F, 0x00, 0x00, 0x40,        // STA $400000
    0xE0, 0x40,                    // CPX #$40
    0xD0, 0xE8,                    // BNE inner
    0xA9, 0x10, 0x8D, 0x38, 0x22,  // DTC = 16
    0x9C, 0x36, 0x22,              // STZ $2236 (runs the DMA)
    0x80, 0xDC,                    // BRA loop
};

struct bench_cart {
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x100000, 0xEA);
    std::vector<uint8_t> bwram = std::vector<uint8_t>(0x10000);
    sa1* chip;
    bench_cart() {
        for (size_t i = 0; i < sizeof busy_program; ++i) rom[i] = busy_program[i];
        chip = sa1_create(rom.data(), uint32_t(rom.size()), bwram.data(), uint32_t(bwram.size()));
        if (chip == nullptr) std::abort();
    }
    ~bench_cart() { sa1_free(chip); }
    void release() {
        sa1_scpu_write(chip, 0, 0x2203, 0x00);
        sa1_scpu_write(chip, 0, 0x2204, 0x80);
        sa1_scpu_write(chip, 0, 0x2200, 0x00);
    }
};

void BM_Sa1Running(benchmark::State& state) {
    bench_cart cart;
    cart.release();
    uint64_t start = cart.chip->clock;
    uint64_t start_insns = cart.chip->insn_count;
    for (auto _ : state) sa1_run(cart.chip, cart.chip->clock + frame_master_cycles);
    double sa1_cycles = double(cart.chip->clock - start) / 2.0;
    state.counters["sa1_hz"] = benchmark::Counter(sa1_cycles, benchmark::Counter::kIsRate);
    state.counters["x_real"] = benchmark::Counter(sa1_cycles / real_sa1_hz, benchmark::Counter::kIsRate);
    state.counters["insns"] =
        benchmark::Counter(double(cart.chip->insn_count - start_insns), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sa1Running)->Unit(benchmark::kMillisecond);

// One frame of a held SA-1 with its timer matching once per line.
void BM_Sa1HeldFrame(benchmark::State& state) {
    bench_cart cart;
    sa1_reg_write(cart.chip, 0x2210, 0x01);
    for (auto _ : state) sa1_run(cart.chip, cart.chip->clock + frame_master_cycles);
}
BENCHMARK(BM_Sa1HeldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
