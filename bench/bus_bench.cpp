// Bus speed against the plain host operations it stands for, as ratios: a
// work-RAM byte read through snes_read8 against an array read, and a
// full-bank general DMA against memcpy. Each benchmark times both sides in
// the same run and reports "ratio" (bus time / plain time).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/snes_system.h"

namespace {

// Each timed sample covers 4096 reads, so the two counter calls around a loop weigh little against
// its work; report divides by iterations times 4096 to give nanoseconds per read.
constexpr int reads_per_batch = 4096;

// The static lambda runs only on the first call, so both benchmarks share one system built on
// wram. It also sets the global snes_sys and main_cpu_context, which snes_read8 and snes_write are
// then called against.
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

// units is the number of operations timed. Ticks become nanoseconds through the perf frequency: at
// 1e9 ticks per second, to_ns is 1. The ratio falls back to 0 when the plain side measured no
// ticks, so it never divides by zero.
void report(benchmark::State& state, uint64_t bus_ticks, uint64_t plain_ticks, double units) {
    const double to_ns = 1e9 / double(platform_perf_frequency());
    state.counters["bus_ns"] = double(bus_ticks) * to_ns / units;
    state.counters["plain_ns"] = double(plain_ticks) * to_ns / units;
    state.counters["ratio"] = plain_ticks != 0 ? double(bus_ticks) / double(plain_ticks) : 0.0;
}

void wram_read_ratio(benchmark::State& state) {
    bench_system();
    std::vector<uint8_t> plain(65536, 1);
    // The volatile pointer makes each plain read a real memory load, so the loop cannot be folded
    // or hoisted away.
    volatile const uint8_t* memory = plain.data();
    uint64_t bus_ticks = 0;
    uint64_t plain_ticks = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        uint64_t t0 = platform_perf_counter();
        uint16_t address = 0;
        for (int i = 0; i < reads_per_batch; i++) {
            sum += snes_read8(&main_cpu_context, 0x7E, address);
            // The stride of 97 wraps through uint16_t. Since 97 is odd, the sequence 0, 97, 194, …
            // visits every one of the 65536 addresses before repeating, so a batch of 4096 reads
            // hits distinct addresses. Both loops walk the same sequence.
            address = uint16_t(address + 97);
        }
        uint64_t t1 = platform_perf_counter();
        address = 0;
        for (int i = 0; i < reads_per_batch; i++) {
            sum += memory[address];
            address = uint16_t(address + 97);
        }
        uint64_t t2 = platform_perf_counter();
        bus_ticks += t1 - t0;
        plain_ticks += t2 - t1;
    }
    // Feeding sum to DoNotOptimize keeps both loops' reads from being discarded as unused.
    benchmark::DoNotOptimize(sum);
    report(state, bus_ticks, plain_ticks, double(state.iterations()) * reads_per_batch);
}
BENCHMARK(wram_read_ratio);

// Bank $7F into bank $7E through WMDATA, started by the MDMAEN write.
void general_dma_ratio(benchmark::State& state) {
    snes_system* sys = bench_system();
    std::vector<uint8_t> source(65536, 3);
    std::vector<uint8_t> destination(65536);
    uint64_t bus_ticks = 0;
    uint64_t plain_ticks = 0;
    for (auto _ : state) {
        uint64_t t0 = platform_perf_counter();
        // $2181–$2183 set the WRAM port address to $7E:0000. Channel 0 is set up as follows: mode
        // 0 into B-bus $2180 (WMDATA), source $7F:0000, and a byte count of 0, which the hardware
        // treats as 65536. Writing 1 to $420B then runs it.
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
        // ClobberMemory keeps the bus writes and the memcpy from being reordered across the
        // counter reads.
        benchmark::ClobberMemory();
        uint64_t t1 = platform_perf_counter();
        std::memcpy(destination.data(), source.data(), 65536);
        benchmark::ClobberMemory();
        uint64_t t2 = platform_perf_counter();
        bus_ticks += t1 - t0;
        plain_ticks += t2 - t1;
    }
    // Here each iteration is one whole 64 KiB bank transfer, so the nanosecond counters are per
    // transfer.
    report(state, bus_ticks, plain_ticks, double(state.iterations()));
}
BENCHMARK(general_dma_ratio);

}  // namespace
