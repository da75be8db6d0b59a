// Frame blending over a widescreen-sized frame: the vector row kernels against
// the scalar ones. Read the ratio from the scalar/vector time pairs, or from
// the "vector_speedup" counter of the Ratio benchmarks.
#include "host/video/frame_blend.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

// One frame is 800 × 240 = 192000 pixels, stored row after row.
constexpr int kWidth = 800;
constexpr int kHeight = 240;

using push_fn = void (*)(uint32_t*, uint32_t*, int);
using blend_fn = void (*)(uint32_t*, const uint32_t*, int);

// Both buffers are filled by multiplying the index and wrapping to 32 bits. For example, stored[1]
// is 40503 and stored[2] is 81006, so pixels vary rather than being uniform. The buffers persist
// across iterations of a benchmark.
struct frames {
    std::vector<uint32_t> frame = std::vector<uint32_t>(kWidth * kHeight);
    std::vector<uint32_t> stored = std::vector<uint32_t>(kWidth * kHeight);
    frames() {
        for (size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<uint32_t>(i * 2654435761u);
            stored[i] = static_cast<uint32_t>(i * 40503u);
        }
    }
};

// Rows are addressed at offset y * kWidth, kWidth pixels each. The push signature takes both rows
// as writable.
void run_push(frames& f, push_fn fn) {
    for (int y = 0; y < kHeight; ++y) fn(f.frame.data() + y * kWidth, f.stored.data() + y * kWidth, kWidth);
}

// Same row walk as run_push, but the stored row is passed read-only to the blend kernel.
void run_blend(frames& f, blend_fn fn) {
    for (int y = 0; y < kHeight; ++y) fn(f.frame.data() + y * kWidth, f.stored.data() + y * kWidth, kWidth);
}

// Items processed are iterations × 192000, so items per second reads as pixels per second.
// DoNotOptimize on the frame keeps the kernel's output live.
void BM_PushScalar(benchmark::State& state) {
    frames f;
    for (auto _ : state) { run_push(f, frameblend_row_push_scalar); benchmark::DoNotOptimize(f.frame.data()); }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
void BM_PushVector(benchmark::State& state) {
    frames f;
    for (auto _ : state) { run_push(f, frameblend_row_push_vector); benchmark::DoNotOptimize(f.frame.data()); }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
void BM_ReblendScalar(benchmark::State& state) {
    frames f;
    for (auto _ : state) { run_blend(f, frameblend_row_blend_scalar); benchmark::DoNotOptimize(f.frame.data()); }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
void BM_ReblendVector(benchmark::State& state) {
    frames f;
    for (auto _ : state) { run_blend(f, frameblend_row_blend_vector); benchmark::DoNotOptimize(f.frame.data()); }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Times both paths in alternation inside one benchmark and reports
// scalar time / vector time, so the ratio is read directly.
template <typename Run>
double seconds_of(Run run, int repeats) {
    // Wall time of repeats back-to-back calls, in seconds.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times 8 whole frames of the scalar kernel, then 8 of the vector kernel. Both sums
// grow together under the same load. If scalar totals 4 ms and vector 1 ms, vector_speedup is 4.
// It is 0 if the vector side measured no time.
void BM_PushRatio(benchmark::State& state) {
    frames f;
    double scalar = 0, vector = 0;
    for (auto _ : state) {
        scalar += seconds_of([&] { run_push(f, frameblend_row_push_scalar); }, 8);
        vector += seconds_of([&] { run_push(f, frameblend_row_push_vector); }, 8);
        benchmark::DoNotOptimize(f.frame.data());
    }
    state.counters["vector_speedup"] = vector > 0 ? scalar / vector : 0;
}
// Same pairing as BM_PushRatio, over the blend kernels.
void BM_ReblendRatio(benchmark::State& state) {
    frames f;
    double scalar = 0, vector = 0;
    for (auto _ : state) {
        scalar += seconds_of([&] { run_blend(f, frameblend_row_blend_scalar); }, 8);
        vector += seconds_of([&] { run_blend(f, frameblend_row_blend_vector); }, 8);
        benchmark::DoNotOptimize(f.frame.data());
    }
    state.counters["vector_speedup"] = vector > 0 ? scalar / vector : 0;
}

}  // namespace

// The plain pairs report pixels per second for each kernel, while the Ratio benchmarks report only
// the vector_speedup counter.
BENCHMARK(BM_PushScalar);
BENCHMARK(BM_PushVector);
BENCHMARK(BM_ReblendScalar);
BENCHMARK(BM_ReblendVector);
BENCHMARK(BM_PushRatio);
BENCHMARK(BM_ReblendRatio);
