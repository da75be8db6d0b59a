// Ten emulated minutes of a producer at the emulated frame rate against a
// 48 kHz consumer: the resampler holds the ring near its priming level and
// never runs short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "apu/output/audio_pull.h"
#include "apu/output/audio_stats.h"
#include "apu/output/resampler.h"
#include "apu/sdsp/sdsp.h"

namespace {

constexpr double emulated_frame_rate = 60.098811862;
constexpr uint32_t frames_per_emulated_frame = 534;  // 17,088 APU cycles / 32

TEST(ResamplerDriftE2E, TenMinutesAt48kHzStayNearThePrimingLevel) {
    std::vector<uint8_t> ram(65536);
    sdsp* dsp = sdsp_create(ram.data());
    ASSERT_NE(dsp, nullptr);
    const int output_rate = 48000;
    audio_set_output_rate(output_rate);
    audio_resample_last[0] = audio_resample_last[1] = 0;
    audio_resample_reset();
    audio_stats = audio_stats_counters{};

    // The host's block size for this rate, as its audio callback uses it.
    const int block = (output_rate + 30) * 534 / 32040;
    std::vector<int16_t> out(2 * size_t(block));
    const double emulated_seconds = 600.0;
    const uint64_t emulated_frames = uint64_t(emulated_seconds * emulated_frame_rate);

    uint64_t produced_frames = 0;  // emulated frames run
    uint64_t pulls = 0;
    bool streaming = false;
    uint64_t silent_blocks = 0;
    double min_smoothed = 1e9, max_smoothed = 0;
    uint32_t min_fill = UINT32_MAX;
    uint64_t priming_after_start = 0;
    double phase = 0.0;  // synthetic tone phase
    double fill_sum = 0.0;
    uint64_t fill_samples = 0;

    while (produced_frames < emulated_frames) {
        const double next_produce = double(produced_frames) / emulated_frame_rate;
        const double next_pull = double(pulls) * block / output_rate;
        if (next_produce <= next_pull) {
            for (uint32_t i = 0; i < frames_per_emulated_frame; ++i) {
                ASSERT_LT(sdsp_ring_available(dsp), sdsp_ring_frames) << "the ring overflowed";
                sdsp_frame& f = dsp->ring[dsp->ring_write & sdsp_ring_mask];
                f.left = f.right = int16_t(8000 * std::sin(phase));
                phase += 2 * M_PI * 440.0 / audio_dsp_rate;
                dsp->ring_write += 1;
            }
            produced_frames += 1;
            continue;
        }
        // The host callback: pulls once the ring reached the priming level,
        // silence before.
        const uint32_t available = sdsp_ring_available(dsp);
        if (streaming || available >= audio_resample_target_fill) {
            streaming = true;
            const uint64_t priming_before = audio_stats.priming;
            audio_resample(dsp, out.data(), block);
            if (pulls > 0 && audio_stats.priming != priming_before && produced_frames > 600) priming_after_start += 1;
            if (sdsp_ring_available(dsp) < 4) streaming = false;
        } else {
            silent_blocks += 1;
        }
        pulls += 1;
        if (produced_frames > 10 * emulated_frame_rate) {  // settled after ten seconds
            fill_sum += available;
            fill_samples += 1;
            min_smoothed = std::min(min_smoothed, audio_resample_fill);
            max_smoothed = std::max(max_smoothed, audio_resample_fill);
            min_fill = std::min(min_fill, available);
        }
    }

    EXPECT_EQ(audio_stats.underflows, 0u);
    EXPECT_EQ(priming_after_start, 0u);
    EXPECT_LE(silent_blocks, 4u);  // only before the first 2,136 frames arrived
    // The producer delivers whole emulated frames (534 frames) at 60.1 Hz and
    // the consumer takes 800-frame blocks at 60 Hz, so the fill seen at a pull
    // beats within one emulated frame's output above the target.
    EXPECT_GT(min_fill, uint32_t(block));
    EXPECT_GE(min_smoothed, audio_resample_target_fill - 1.0);
    EXPECT_LT(max_smoothed, audio_resample_target_fill + frames_per_emulated_frame);
    const double mean_fill = fill_sum / double(fill_samples);
    EXPECT_NEAR(mean_fill, double(audio_resample_target_fill), audio_resample_target_fill * 0.15);
    std::printf("smoothed fill %.1f..%.1f, mean fill at a pull %.1f, lowest %u\n", min_smoothed, max_smoothed,
                mean_fill, min_fill);
    sdsp_free(dsp);
    audio_set_output_rate(32040);
}

}  // namespace
