// Throughput of CRC-32 and SHA-256 over a ROM-sized buffer, each measured
// against zlib's crc32 on the same buffer. Goal: CRC-32 within 2x of zlib
// (counter time_vs_zlib_crc32 at most 2.0).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/system/hash.h"

namespace {

constexpr size_t buffer_size = 4u << 20;

const std::vector<uint8_t>& rom_sized_buffer() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(buffer_size);
        std::mt19937 random(1);
        for (uint8_t& byte : b) byte = uint8_t(random());
        return b;
    }();
    return bytes;
}

double seconds_of(void (*run)(const std::vector<uint8_t>&), const std::vector<uint8_t>& bytes) {
    auto begin = std::chrono::steady_clock::now();
    run(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void run_zlib_crc32(const std::vector<uint8_t>& bytes) {
    benchmark::DoNotOptimize(::crc32(0L, bytes.data(), uInt(bytes.size())));
}

void run_crc32(const std::vector<uint8_t>& bytes) { benchmark::DoNotOptimize(crc32(bytes.data(), bytes.size())); }

void run_sha256(const std::vector<uint8_t>& bytes) {
    uint8_t digest[32];
    sha256(bytes.data(), bytes.size(), digest);
    benchmark::DoNotOptimize(digest);
}

// Each iteration times the routine and zlib back to back on the same buffer,
// so the ratio is paired and immune to drift between runs.
void measure_against_zlib(benchmark::State& state, void (*run)(const std::vector<uint8_t>&)) {
    const std::vector<uint8_t>& bytes = rom_sized_buffer();
    double own = 0, zlib = 0;
    for (auto _ : state) {
        double seconds = seconds_of(run, bytes);
        zlib += seconds_of(run_zlib_crc32, bytes);
        own += seconds;
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["time_vs_zlib_crc32"] = zlib > 0 ? own / zlib : 0;
}

void BM_crc32(benchmark::State& state) { measure_against_zlib(state, run_crc32); }
void BM_sha256(benchmark::State& state) { measure_against_zlib(state, run_sha256); }

void BM_zlib_crc32(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = rom_sized_buffer();
    for (auto _ : state) run_zlib_crc32(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

}  // namespace

BENCHMARK(BM_crc32)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sha256)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlib_crc32)->Unit(benchmark::kMillisecond);
