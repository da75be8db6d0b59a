// Priming, fades, ratio and shortage handling of the resampler, the audio
// settings, and the order of the audio pull.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "apu/output/audio_pull.h"
#include "apu/output/audio_stats.h"
#include "apu/output/resampler.h"
#include "apu/output/sample_voices.h"
#include "apu/sdsp/sdsp.h"
#include "platform/host_lock.h"
#include "runtime/apu/apu.h"
#include "runtime/system/snes_system.h"

namespace {

// Each test gets a fresh S-DSP over its own 64 KiB RAM, and SetUp resets the resampler globals
// (last frame, priming state, counters) so no state carries over between tests. Output rate 32040
// gives a nominal ratio of 1, which the steady-fill test relies on to consume exactly what it
// outputs.
class Resampler : public ::testing::Test {
protected:
    void SetUp() override {
        dsp = sdsp_create(ram.data());
        ASSERT_NE(dsp, nullptr);
        audio_set_output_rate(32040);
        // The fade-out that follows a reset starts from this last frame, so zeroing it first makes
        // the start-up fade silent, as the one-frame-short test expects.
        audio_resample_last[0] = audio_resample_last[1] = 0;
        audio_resample_reset();
        audio_stats = audio_stats_counters{};
    }
    void TearDown() override { sdsp_free(dsp); }

    // Appends frames with left = value, right = -value.
    void fill(uint32_t frames, int16_t value) {
        // ring_write keeps counting and is masked only on access, so the ring wraps on its own;
        // callers must not write more than the ring holds beyond what has been read.
        for (uint32_t i = 0; i < frames; ++i) {
            sdsp_frame& f = dsp->ring[dsp->ring_write & sdsp_ring_mask];
            f.left = value;
            f.right = int16_t(-value);
            dsp->ring_write += 1;
        }
    }
    // Runs resampler pulls until the start-up fade-out is over, without
    // taking frames from the ring.
    void finish_startup_fade() {
        std::vector<int16_t> block(2 * audio_fade_frames);
        // ring_write is recorded to show that the fade-out runs without consuming frames from the
        // ring.
        const uint32_t keep = dsp->ring_write;
        audio_fade_out(block.data(), audio_fade_frames);
        ASSERT_EQ(dsp->ring_write, keep);
    }
    std::vector<int16_t> pull(int frames) {
        // The output is prefilled with 12345 so that any frame the resampler left unwritten would
        // show up as a non-zero sample.
        std::vector<int16_t> out(2 * size_t(frames), 12345);
        audio_resample(dsp, out.data(), frames);
        return out;
    }

    std::vector<uint8_t> ram = std::vector<uint8_t>(65536);
    sdsp* dsp = nullptr;
};

// One frame below the target keeps the resampler priming: it reads nothing from the ring and plays
// only the fade from the zeroed last frame.
TEST_F(Resampler, OneFrameShortOfTheTargetKeepsPrimingAndOutputsTheFade) {
    fill(audio_resample_target_fill - 1, 1000);
    const std::vector<int16_t> out = pull(256);
    for (int16_t s : out) EXPECT_EQ(s, 0);  // the last frame after a reset is silence
    EXPECT_EQ(audio_resample_priming, 1);
    EXPECT_EQ(sdsp_ring_available(dsp), audio_resample_target_fill - 1);
    EXPECT_EQ(audio_stats.priming, 1u);
}

// The fade-in scales frame j by j/64, so frame 0 is silent, frame 32 is 3200, and frame 64 is at
// full level, with the right channel mirrored.
TEST_F(Resampler, AtTheTargetItStartsWithASilentFirstFrameAndFadesIn) {
    finish_startup_fade();
    fill(audio_resample_target_fill, 6400);
    const std::vector<int16_t> out = pull(100);
    EXPECT_EQ(audio_resample_priming, 0);
    for (int j = 0; j < 64; ++j) {
        EXPECT_EQ(out[2 * j], 6400 * j / 64) << "frame " << j;
        EXPECT_EQ(out[2 * j + 1], -6400 * j / 64) << "frame " << j;
    }
    EXPECT_EQ(out[2 * 64], 6400);
    EXPECT_EQ(audio_fade_in.active, 0);
}

TEST_F(Resampler, SteadyFillAtTheNominalRateConsumesWhatItOutputs) {
    finish_startup_fade();
    fill(audio_resample_target_fill, 100);
    // At 32040 with the fill at the target, each 534-frame pull reads 534 frames; refilling 534
    // keeps the fill exactly at the target.
    for (int block = 0; block < 20; ++block) {
        const uint32_t before = dsp->ring_read;
        pull(534);
        EXPECT_EQ(dsp->ring_read - before, 534u);
        fill(534, 100);
        EXPECT_EQ(sdsp_ring_available(dsp), audio_resample_target_fill);
    }
    EXPECT_DOUBLE_EQ(audio_resample_fill, audio_resample_target_fill);
}

TEST_F(Resampler, TwiceTheTargetFillCapsTheRatio) {
    audio_set_output_rate(48000);
    finish_startup_fade();
    fill(2 * audio_resample_target_fill, 100);
    const uint32_t before = dsp->ring_read;
    pull(1000);
    // The cap is +0.5% on the nominal ratio: 1.005 x 32040 / 48000 = 0.6708375, so 1000 output
    // frames read 670 whole frames and keep 0.8375 as phase.
    const double r = 1.005 * 32040.0 / 48000.0;
    EXPECT_EQ(dsp->ring_read - before, uint32_t(1000 * r));
    EXPECT_NEAR(audio_resample_phase, 1000 * r - uint32_t(1000 * r), 1e-9);
}

TEST_F(Resampler, ShortageFadesTheLastFrameOutAndPrimesAgain) {
    finish_startup_fade();
    fill(audio_resample_target_fill, 6400);
    // The ratio varies with the fill, so the exact amount left is asserted before the shortage
    // pull.
    pull(2000);  // past the fade-in; 136 frames remain
    ASSERT_EQ(sdsp_ring_available(dsp), 136u);
    const std::vector<int16_t> out = pull(400);
    // The fill fell, so r < 1: 136 frames give 135 output frames.
    const int n = 135;
    // Frame n-1 is the last real frame. The fade then starts one step down from it: step 0 is 6400
    // x 63 / 64 = 6300, and step 63 reaches 0.
    EXPECT_EQ(out[2 * (n - 1)], 6400);
    for (int d = 0; d < 64; ++d) EXPECT_EQ(out[2 * (n + d)], 6400 * (63 - d) / 64) << "fade step " << d;
    for (int j = n + 64; j < 400; ++j) EXPECT_EQ(out[2 * j], 0);
    EXPECT_EQ(audio_resample_priming, 1);
    EXPECT_EQ(audio_stats.underflows, 1u);
    // The missing count is every output frame without ring data, 400 - 135 = 265, including the
    // fade frames.
    EXPECT_EQ(audio_stats.missing_frames, uint64_t(400 - n));
    EXPECT_EQ(audio_resample_last[0], 0);  // a later fade-out is silence
    EXPECT_DOUBLE_EQ(audio_resample_phase, 0.0);

    fill(audio_resample_target_fill, 6400);
    const std::vector<int16_t> next = pull(10);
    // After the shortage the resampler primes again and fades in from silence, so frame 1 is 6400
    // / 64 = 100.
    EXPECT_EQ(next[0], 0);  // running again, fade-in from silence
    EXPECT_EQ(next[2], 100);
}

TEST_F(Resampler, FadeOutTakesSixtyFourFramesAndForgetsTheLastFrame) {
    audio_resample_last[0] = 6400;
    audio_resample_last[1] = -640;
    // Setting the counter to a full fade starts a fade-out from the given last frame without any
    // ring data.
    audio_fade_out_count = audio_fade_frames;
    std::vector<int16_t> out(2 * 70);
    audio_fade_out(out.data(), 70);
    // Step 0 is last x 63 / 64: 6400 gives 6300 and -640 gives -630.
    EXPECT_EQ(out[0], 6300);
    EXPECT_EQ(out[1], -630);
    EXPECT_EQ(out[2 * 63], 0);
    EXPECT_EQ(audio_fade_out_count, 0);
    EXPECT_EQ(audio_resample_last[0], 0);
    EXPECT_EQ(audio_resample_last[1], 0);
}

TEST(AudioSettings, OutputRateKeepsOnlyUsableRates) {
    audio_set_output_rate(44100);
    // Rates outside 8,000 to 192,000 Hz, including zero and negative values, are rejected and
    // leave the previous rate in place. Both bounds are accepted.
    for (double hz : {7999.0, 192001.0, 0.0, -48000.0}) {
        audio_set_output_rate(hz);
        EXPECT_EQ(audio_output_rate(), 44100.0) << hz;
    }
    audio_set_output_rate(192000);
    EXPECT_EQ(audio_output_rate(), 192000.0);
    audio_set_output_rate(8000);
    EXPECT_EQ(audio_output_rate(), 8000.0);
    // The rate is global, so it is restored for the tests that run after this one.
    audio_set_output_rate(32040);
}

// The counter is at file scope because the callback is a captureless lambda.
int deferred_runs = 0;

TEST(AudioSettings, DeferredCallbackSkipsWhileAudioIsSuppressed) {
    deferred_runs = 0;
    audio_set_deferred_callback([] { deferred_runs++; });
    audio_set_suppressed(1);
    audio_deferred_callback_run();
    EXPECT_EQ(deferred_runs, 0);
    audio_set_suppressed(0);
    audio_deferred_callback_run();
    EXPECT_EQ(deferred_runs, 1);
    // Once the callback is cleared, a run does nothing.
    audio_set_deferred_callback(nullptr);
    audio_deferred_callback_run();
    EXPECT_EQ(deferred_runs, 1);
}

// The S-DSP part is the base; the sample voices are added on top and clamped.
TEST_F(Resampler, PullMixesTheVoicesOnTopOfTheResampledRing) {
    auto apu = std::make_unique<snes_apu>();
    // audio_pull reaches the ring through the global snes_sys, its apu and that apu's dsp, so this
    // stack system is wired to the fixture's ring and swapped in. The saved pointer is put back at
    // the end.
    apu->dsp = dsp;
    snes_system sys{};
    sys.apu = apu.get();
    snes_system* saved = snes_sys;
    snes_sys = &sys;

    static const int16_t loud[4] = {32700, 32700, 32700, 32700};
    // A mono, four-frame loud slot at 32040 Hz, played by voice 0 on slot 1 at volume 100 and
    // pitch 1024, which is one source frame per output frame at equal rates.
    sample_slots[0] = sample_slot{loud, 4, 32040, 1};
    sample_voices[0] = sample_voice{1, 0, 100, 1024, 0, 0, 0};
    finish_startup_fade();
    fill(audio_resample_target_fill, 6400);
    std::vector<int16_t> block(2 * 4);
    audio_pull(block.data(), 4, 2);
    // Frame 0 of the fade-in is silent, so only the voice's 32700 is heard.
    EXPECT_EQ(block[0], 32700);  // fade-in frame 0 is silent
    // Frame 1 of the ring is 6400 / 64 = 100 on the left and -100 on the right. Adding 32700 gives
    // 32800, which clamps to 32767 on the left and 32600 on the right.
    EXPECT_EQ(block[2], 32767);  // 100 + 32700 clamped
    EXPECT_EQ(block[3], -100 + 32700);

    snes_sys = saved;
    // Voices and slots are global, so they are cleared so that later tests do not mix this voice.
    sample_voices_stop_all();
    sample_slots[0] = sample_slot{};
}

}  // namespace
