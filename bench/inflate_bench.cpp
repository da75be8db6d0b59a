// Raw DEFLATE decoding of mod archives: inflate_raw against zlib's inflate on
// the same 16 MiB corpora (mixed text and binary, incompressible,
// repetitive), compressed once by zlib at its default level. Goal: within 3x
// of zlib's time (counter time_vs_zlib at most 3.0).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "mods/archive/inflate.h"

namespace {

// 16u << 20 is 16 × 1,048,576 = 16,777,216 bytes per corpus. The decoders pass sizes through
// zlib's uInt, and this size fits in it.
constexpr size_t corpus_size = 16u << 20;

// These values are also the benchmark argument: DenseRange(0, 2) runs one case per kind, and
// corpus_of uses them as an index into its three-entry array.
enum corpus_kind { mixed = 0, incompressible = 1, repetitive = 2 };

// The seed is kind + 1, so each kind has its own fixed byte sequence and every run sees the same
// corpus. A repetitive pass can add up to 64 + 4095 = 4,159 bytes at once, so the loop may
// overshoot corpus_size.
std::vector<uint8_t> make_corpus(int kind) {
    static const char* const words[] = {"sprite ", "palette ", "tile ", "layer ", "scroll ", "mode ", "\n"};
    std::mt19937 random(uint32_t(kind) + 1);
    std::vector<uint8_t> out;
    out.reserve(corpus_size);
    while (out.size() < corpus_size) {
        if (kind == incompressible) {
            out.push_back(uint8_t(random()));
        } else if (kind == repetitive) {
            const uint8_t value = uint8_t(random() % 3);
            for (size_t i = 0, run = 64 + random() % 4096; i < run; ++i) out.push_back(value);
        } else if (random() % 4 == 0) {
            for (int i = 0; i < 64; ++i) out.push_back(uint8_t(random() % 16));  // tile-like bytes
        } else {
            for (const char* w = words[random() % 7]; *w; ++w) out.push_back(uint8_t(*w));
        }
    }
    // Cuts the last pass's overshoot, so each kind is exactly corpus_size bytes.
    out.resize(corpus_size);
    return out;
}

// windowBits -15 makes zlib write a raw DEFLATE stream with no header or checksum, which is the
// form inflate_raw reads. deflateBound sizes the output so that a single Z_FINISH call can finish;
// any result other than Z_STREAM_END throws.
std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    // total_out is the compressed length, so the vector shrinks to just the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct corpus {
    std::vector<uint8_t> plain;
    std::vector<uint8_t> packed;
};

// Builds each corpus on first request and keeps it in a function-local static, so compression
// happens once per process. An empty plain vector marks a slot that is not yet built. kind must be
// 0..2.
const corpus& corpus_of(int kind) {
    static corpus corpora[3];
    corpus& c = corpora[kind];
    if (c.plain.empty()) {
        c.plain = make_corpus(kind);
        c.packed = deflate_raw(c.plain);
    }
    return c;
}

// The output is pre-sized to the known plain length and inflateInit2 is given the same -15 raw
// window, so one Z_FINISH call decodes the whole stream.
void zlib_inflate(const corpus& c, std::vector<uint8_t>* out) {
    out->resize(c.plain.size());
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(c.packed.data());
    z.avail_in = uInt(c.packed.size());
    z.next_out = out->data();
    z.avail_out = uInt(out->size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib inflate");
    inflateEnd(&z);
}

// Passes the expected plain length to inflate_raw and throws on a false return.
void own_inflate(const corpus& c, std::vector<uint8_t>* out) {
    if (!inflate_raw(c.packed.data(), c.packed.size(), c.plain.size(), out)) throw std::runtime_error("inflate_raw");
}

template <typename F>
double seconds_of(F run) {
    auto begin = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Each iteration times both decoders back to back on the same stream, so the
// ratio is paired; bytes_per_second is inflate_raw's output rate.
void BM_inflate_raw(benchmark::State& state) {
    // Each iteration runs inflate_raw first and then zlib on the same stream. Only inflate_raw's
    // seconds go to SetIterationTime, so under UseManualTime the reported time leaves out zlib's
    // run.
    const corpus& c = corpus_of(int(state.range(0)));
    std::vector<uint8_t> out, zlib_out;
    double own = 0, zlib = 0;
    for (auto _ : state) {
        const double seconds = seconds_of([&] { own_inflate(c, &out); });
        zlib += seconds_of([&] { zlib_inflate(c, &zlib_out); });
        own += seconds;
        state.SetIterationTime(seconds);
    }
    // Compares only the last iteration's output with the corpus. A mismatch marks the whole run as
    // errored.
    if (out != c.plain) state.SkipWithError("inflate_raw output differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.plain.size()));
    // For example, 0.06 s of inflate_raw against 0.03 s of zlib gives 2.0, inside the 3.0 goal.
    // With no zlib time the counter is 0.
    state.counters["time_vs_zlib"] = zlib > 0 ? own / zlib : 0;
    // For example, 10 iterations × 16,777,216 bytes in 0.5 s of zlib time gives about 335.5 MB/s.
    state.counters["zlib_MB_per_s"] = zlib > 0 ? double(state.iterations()) * double(c.plain.size()) / zlib / 1e6 : 0;
}

void BM_zlib_inflate(benchmark::State& state) {
    const corpus& c = corpus_of(int(state.range(0)));
    std::vector<uint8_t> out;
    for (auto _ : state) zlib_inflate(c, &out);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.plain.size()));
}

}  // namespace

BENCHMARK(BM_inflate_raw)->ArgName("corpus")->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlib_inflate)->ArgName("corpus")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
