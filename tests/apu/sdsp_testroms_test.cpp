// The sound test ROMs (a BRR sample, noise, a short tune) played for ten
// emulated seconds: the S-DSP output must be audible and the same on every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "apu/sdsp/sdsp.h"
#include "runtime/apu/apu.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/snes_system.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

constexpr int ten_seconds_of_frames = 601;  // at 60.0988 frames per second

struct played_audio {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over the output frames
    uint64_t frames = 0;
    int peak = 0;
    uint64_t audible_frames = 0;  // frames with either side beyond +-256
    uint64_t master_cycles = 0;   // the machine's clock at the end
};

// Plays the ROM and drains the output ring after every emulated frame.
played_audio play(const std::string& rom) {
    played_audio out;
    snes_runner runner;
    if (!runner.load_file(rom)) {
        ADD_FAILURE() << runner.error();
        return out;
    }
    runner.set_drawing(false);
    for (int f = 0; f < ten_seconds_of_frames; ++f) {
        runner.run_frames(1);
        sdsp* dsp = runner.system()->apu->dsp;
        const uint32_t n = sdsp_ring_available(dsp);
        for (uint32_t k = 0; k < n; ++k) {
            int16_t l = 0, r = 0;
            sdsp_ring_peek(dsp, k, &l, &r);
            for (uint16_t v : {uint16_t(l), uint16_t(r)}) {
                out.hash = (out.hash ^ (v & 0xFF)) * 1099511628211ull;
                out.hash = (out.hash ^ (v >> 8)) * 1099511628211ull;
            }
            const int loudest = std::max(std::abs(int(l)), std::abs(int(r)));
            out.peak = std::max(out.peak, loudest);
            if (loudest > 256) ++out.audible_frames;
        }
        sdsp_ring_consume(dsp, n);
        out.frames += n;
    }
    out.master_cycles = main_cpu_context.master_clock;
    return out;
}

class SoundTestRomE2E : public testing::TestWithParam<const char*> {};

TEST_P(SoundTestRomE2E, PlaysAudiblyAndTheSameOnEveryRun) {
    REQUIRE_SHARED_TESTROMS();
    const std::string rom = shared_testrom_path(std::string("audio/") + GetParam() + ".sfc");
    const played_audio first = play(rom);
    const played_audio second = play(rom);
    // 534 output frames per emulated frame. The APU runs its share of the
    // master clock (17,088 of every 357,368 cycles, an output frame per 32),
    // and the boot frames run longer than 357,368 cycles; the clock mapping
    // made at the first port write may put it up to a frame ahead.
    const uint64_t share = first.master_cycles * apu_cycles_per_frame / apu_master_cycles_per_frame / 32;
    EXPECT_GE(first.frames, uint64_t(ten_seconds_of_frames - 10) * 534);
    EXPECT_LE(first.frames, share + 534);
    EXPECT_GT(first.audible_frames, 32040u / 10) << "at least a tenth of a second of sound";
    EXPECT_GT(first.peak, 1024);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.hash, second.hash);
    RecordProperty("output_frames", std::to_string(first.frames));
    RecordProperty("peak", first.peak);
    RecordProperty("hash", std::to_string(first.hash));
}

INSTANTIATE_TEST_SUITE_P(Roms, SoundTestRomE2E, testing::Values("PlayBRRSample", "PlayNoise", "Twinkle"));

}  // namespace
