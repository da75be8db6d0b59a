// Emulated 65816 instructions per host second: on a flat 16 MiB memory (with
// and without the word callbacks) and through the CPU bus with its access
// cycles, as the interpreter bridge uses it: plain pages straight from the
// bus's page map, the rest through the callbacks (also measured alone). "x_real" is the rate
// over a real 65816's ~2.68 M instructions per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runtime/bus/bus.h"
#include "runtime/bus/bus_pages.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/interp/interp.h"

namespace {

constexpr double real_instructions_per_second = 2.68e6;
constexpr int steps_per_iteration = 10000;

// A summing loop with a subroutine call: 16-bit A and X, abs,X and direct
// page data, a taken branch per pass. Placed at $2000 of the code bank.
const uint8_t loop_program[] = {
    0xA2, 0x00, 0x00,  // $2000 LDX #0
    0xBD, 0x00, 0x40,  // $2003 LDA $4000,X
    0x18,              //       CLC
    0x65, 0x10,        //       ADC $10
    0x85, 0x10,        //       STA $10
    0x20, 0x20, 0x20,  //       JSR $2020
    0xE8, 0xE8,        //       INX, INX
    0xE0, 0x00, 0x01,  //       CPX #$0100
    0xD0, 0xEE,        //       BNE $2003
    0x80, 0xE9,        //       BRA $2000
};
const uint8_t loop_subroutine[] = {
    0xA5, 0x12,  // $2020 LDA $12
    0x1A,        //       INC A
    0x85, 0x12,  //       STA $12
    0x60,        //       RTS
};

void start_native(interp_cpu* cpu, uint8_t bank) {
    cpu->pb = cpu->db = bank;
    cpu->pc = 0x2000;
    cpu->sp = 0x1FFF;
    cpu->flag_e = cpu->flag_m = cpu->flag_x = 0;
    cpu->flag_i = 1;
}

void report(benchmark::State& state, uint64_t instructions) {
    state.counters["insn_per_s"] = benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
    state.counters["x_real"] =
        benchmark::Counter(double(instructions) / real_instructions_per_second, benchmark::Counter::kIsRate);
}

// The flat bus: user is the base of 16 MiB.
uint8_t flat_read8(void* user, uint32_t address) { return static_cast<uint8_t*>(user)[address]; }
void flat_write8(void* user, uint32_t address, uint8_t value) { static_cast<uint8_t*>(user)[address] = value; }
bool flat_read16(void* user, uint32_t low, uint32_t high, uint16_t* out) {
    const uint8_t* m = static_cast<uint8_t*>(user);
    *out = uint16_t(m[low] | m[high] << 8);
    return true;
}
bool flat_write16(void* user, uint32_t low, uint32_t high, uint16_t value, uint8_t high_first) {
    uint8_t* m = static_cast<uint8_t*>(user);
    m[low] = uint8_t(value);
    m[high] = uint8_t(value >> 8);
    return true;
}

void run_flat(benchmark::State& state, bool word_callbacks) {
    std::vector<uint8_t> memory(1u << 24, 0);
    memcpy(&memory[0x2000], loop_program, sizeof loop_program);
    memcpy(&memory[0x2020], loop_subroutine, sizeof loop_subroutine);
    interp_cpu cpu{};
    cpu.user = memory.data();
    cpu.read8 = flat_read8;
    cpu.write8 = flat_write8;
    if (word_callbacks) {
        cpu.read16 = flat_read16;
        cpu.write16 = flat_write16;
    }
    start_native(&cpu, 0);
    uint64_t instructions = 0;
    for (auto _ : state) {
        for (int i = 0; i < steps_per_iteration; i++) interp_cpu_step(&cpu);
        instructions += steps_per_iteration;
    }
    benchmark::DoNotOptimize(cpu.a);
    report(state, instructions);
}

void BM_interp_flat_byte_callbacks(benchmark::State& state) { run_flat(state, false); }
void BM_interp_flat_word_callbacks(benchmark::State& state) { run_flat(state, true); }

// Through the CPU bus: work RAM bank $7E, with the access cycles charged to
// the context's master clock.
uint8_t bus_read8(void* user, uint32_t address) {
    snes_cpu_context* ctx = static_cast<snes_cpu_context*>(user);
    ctx->master_clock += snes_access_cycles(address);
    return snes_read8(ctx, uint8_t(address >> 16), uint16_t(address));
}
void bus_write8(void* user, uint32_t address, uint8_t value) {
    snes_cpu_context* ctx = static_cast<snes_cpu_context*>(user);
    ctx->master_clock += snes_access_cycles(address);
    snes_write8(ctx, uint8_t(address >> 16), uint16_t(address), value);
}
bool bus_read16(void* user, uint32_t low, uint32_t high, uint16_t* out) {
    if (high != ((low & 0xFF0000) | ((low + 1) & 0xFFFF))) return false;
    snes_cpu_context* ctx = static_cast<snes_cpu_context*>(user);
    ctx->master_clock += 2 * snes_access_cycles(low);
    *out = snes_read16(ctx, uint8_t(low >> 16), uint16_t(low));
    return true;
}
bool bus_write16(void* user, uint32_t low, uint32_t high, uint16_t value, uint8_t high_first) {
    if (high_first || high != ((low & 0xFF0000) | ((low + 1) & 0xFFFF))) return false;
    snes_cpu_context* ctx = static_cast<snes_cpu_context*>(user);
    ctx->master_clock += 2 * snes_access_cycles(low);
    snes_write16(ctx, uint8_t(low >> 16), uint16_t(low), value);
    return true;
}

void run_cpu_bus(benchmark::State& state, bool page_map) {
    std::vector<uint8_t> wram(0x20000, 0);
    memcpy(&wram[0x2000], loop_program, sizeof loop_program);
    memcpy(&wram[0x2020], loop_subroutine, sizeof loop_subroutine);
    snes_cpu_context ctx;
    snes_cpu_context_init(&ctx, wram.data());
    auto pages = std::make_unique<bus_pages>();
    bus_pages_build(pages.get(), &ctx);
    interp_cpu cpu{};
    cpu.user = &ctx;
    cpu.read8 = bus_read8;
    cpu.write8 = bus_write8;
    cpu.read16 = bus_read16;
    cpu.write16 = bus_write16;
    cpu.pages = page_map ? &pages->map : &interp_no_pages;
    start_native(&cpu, 0x7E);
    uint64_t instructions = 0;
    for (auto _ : state) {
        for (int i = 0; i < steps_per_iteration; i++) {
            interp_cpu_step(&cpu);
            ctx.master_clock += interp_page_cycles(&cpu);
        }
        instructions += steps_per_iteration;
    }
    benchmark::DoNotOptimize(ctx.master_clock);
    report(state, instructions);
}

void BM_interp_cpu_bus(benchmark::State& state) { run_cpu_bus(state, true); }
void BM_interp_cpu_bus_callbacks(benchmark::State& state) { run_cpu_bus(state, false); }

}  // namespace

BENCHMARK(BM_interp_flat_byte_callbacks);
BENCHMARK(BM_interp_flat_word_callbacks);
BENCHMARK(BM_interp_cpu_bus);
BENCHMARK(BM_interp_cpu_bus_callbacks);
