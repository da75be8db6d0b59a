// Bus speed against the plain host operations it stands for: a work-RAM byte
// read through snes_read8 against an array read, and a full-bank general DMA
// against memcpy. Compare the two times of each pair for the ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/bus.h"
#include "runtime/cpu_context.h"
#include "runtime/dma.h"
#include "runtime/snes_system.h"

namespace {

snes_system* bench_system() {
    static snes_system* sys = [] {
        snes_system* created = snes_system_init(wram);
        snes_sys = created;
        snes_cpu_context_init(&main_cpu_context, wram);
        snes_system_reset(created, true);
        return created;
    }();
    return sys;
}

void wram_read_through_bus(benchmark::State& state) {
    bench_system();
    uint16_t address = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += snes_read8(&main_cpu_context, 0x7E, address);
        address = uint16_t(address + 97);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(wram_read_through_bus);

void wram_read_plain_array(benchmark::State& state) {
    std::vector<uint8_t> plain(65536, 1);
    volatile const uint8_t* memory = plain.data();
    uint16_t address = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += memory[address];
        address = uint16_t(address + 97);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(wram_read_plain_array);

// Bank $7F into bank $7E through WMDATA, started by the MDMAEN write.
void general_dma_65536(benchmark::State& state) {
    snes_system* sys = bench_system();
    for (auto _ : state) {
        snes_write(sys, 0x002181, 0);
        snes_write(sys, 0x002182, 0);
        snes_write(sys, 0x002183, 0);
        snes_write(sys, 0x004300, 0x00);
        snes_write(sys, 0x004301, 0x80);
        snes_write(sys, 0x004302, 0x00);
        snes_write(sys, 0x004303, 0x00);
        snes_write(sys, 0x004304, 0x7F);
        snes_write(sys, 0x004305, 0x00);
        snes_write(sys, 0x004306, 0x00);
        snes_write(sys, 0x00420B, 0x01);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 65536);
}
BENCHMARK(general_dma_65536);

void memcpy_65536(benchmark::State& state) {
    std::vector<uint8_t> source(65536, 3);
    std::vector<uint8_t> destination(65536);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), 65536);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 65536);
}
BENCHMARK(memcpy_65536);

}  // namespace
