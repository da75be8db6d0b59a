// SA-1 speed: emulated SA-1 cycles per host second while it runs a busy
// program, as a multiple of the real chip's 10.74 MHz ("x_real", goal 2 or
// more), and the cost of one frame of a held SA-1.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "coprocessors/sa1/sa1.h"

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

// Waits on a branch to itself for a timer IRQ at the start of every line;
// the handler counts and clears the flag.
const uint8_t idle_program[] = {
    0xA9, 0xFF, 0x8D, 0x2A, 0x22,  // LDA #$FF; STA $222A
    0xA9, 0x40, 0x8D, 0x0A, 0x22,  // CIE: timer IRQ
    0xA9, 0x01, 0x8D, 0x10, 0x22,  // TMC: H match at HCNT 0
    0x58,                          // CLI
    0x80, 0xFE,                    // BRA *
};
const uint8_t idle_handler[] = {
    0xEE, 0x40, 0x00,              // INC $0040
    0xA9, 0x40, 0x8D, 0x0B, 0x22,  // CIC: timer flag
    0x40,                          // RTI
};

// One frame of an idle SA-1 caught up in pieces of about one S-CPU
// instruction's length each, as the S-CPU's reads of the cartridge do.
void BM_Sa1IdleTimerFrame(benchmark::State& state) {
    bench_cart cart;
    for (size_t i = 0; i < sizeof idle_program; ++i) cart.rom[i] = idle_program[i];
    for (size_t i = 0; i < sizeof idle_handler; ++i) cart.rom[0x100 + i] = idle_handler[i];
    sa1_scpu_write(cart.chip, 0, 0x2207, 0x00);
    sa1_scpu_write(cart.chip, 0, 0x2208, 0x81);
    cart.release();
    constexpr uint64_t piece = 24;
    for (auto _ : state)
        for (uint64_t done = 0; done < frame_master_cycles; done += piece) sa1_run(cart.chip, cart.chip->clock + piece);
}
BENCHMARK(BM_Sa1IdleTimerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
