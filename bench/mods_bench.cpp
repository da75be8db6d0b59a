// The mod hooks the runtime consults on every APU port write and every
// frame, with no plugin registered, against an empty call that cannot be
// inlined. Goal: each within 3x of its empty counterpart.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "mods/game/apu_write_filter.h"
#include "mods/game/mod_runtime.h"

namespace {

[[gnu::noinline]] int32_t empty_call(uint16_t address, uint8_t value) {
    benchmark::ClobberMemory();
    return address == 0 && value == 0 ? 1 : 0;
}

[[gnu::noinline]] void empty_tick() { benchmark::ClobberMemory(); }

void empty_non_inlined_call(benchmark::State& state) {
    uint16_t address = 0x2140;
    for (auto _ : state) {
        benchmark::DoNotOptimize(empty_call(address, 1));
        address = uint16_t(0x2140 + (address + 1) % 4);
    }
}
BENCHMARK(empty_non_inlined_call);

void empty_non_inlined_tick(benchmark::State& state) {
    for (auto _ : state) empty_tick();
}
BENCHMARK(empty_non_inlined_tick);

void mods_apu_write_filter(benchmark::State& state) {
    uint16_t address = 0x2140;
    for (auto _ : state) {
        benchmark::DoNotOptimize(snes_mod_runtime_filter_apu_write_c(address, 1));
        address = uint16_t(0x2140 + (address + 1) % 4);
    }
}
BENCHMARK(mods_apu_write_filter);

void mods_frame_tick(benchmark::State& state) {
    for (auto _ : state) {
        snes_mod_runtime_frame_tick_c();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(mods_frame_tick);

}  // namespace
