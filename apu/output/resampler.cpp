// Linear-interpolating resampler with fill-following ratio, priming and fades.
#include "apu/output/resampler.h"

#include <algorithm>

#include "apu/output/audio_pull.h"
#include "apu/output/audio_stats.h"
#include "apu/sdsp/sdsp.h"
#include "platform/host_lock.h"

// Starts in priming, so the first pulls fade the zero last frame (silence) until the ring holds
// the target fill.
uint8_t audio_resample_priming = 1;
double audio_resample_fill = -1.0;
double audio_resample_phase = 0.0;
int16_t audio_resample_last[2] = {0, 0};
audio_fade_in_state audio_fade_in = {1, 0};
// Priming also waits for this count to reach 0, so at least 64 silent output frames pass before
// resampling starts.
int audio_fade_out_count = audio_fade_frames;

namespace {

// Each pull moves the smoothed fill 5% of the way to the measured fill; the ratio leans by 5% of
// the relative fill error, held within ±0.5%.
constexpr double fill_smoothing = 0.05;
constexpr double ratio_swing = 0.05;
constexpr double ratio_min = 0.995;
constexpr double ratio_max = 1.005;

void restart_fade_in() {
    audio_fade_in.active = 1;
    audio_fade_in.count = 0;
}

void apply_fade_in(int& left, int& right) {
    if (!audio_fade_in.active) return;
    // m is read before the count advances, so the first faded frame is silent and the 64th is at
    // 63/64.
    const int m = std::min(audio_fade_in.count, audio_fade_frames);
    audio_fade_in.count += 1;
    left = left * m / audio_fade_frames;
    right = right * m / audio_fade_frames;
    if (audio_fade_in.count >= audio_fade_frames) audio_fade_in.active = 0;
}

// Source frames per output frame for a smoothed fill.
double resample_ratio(double fill) {
    const double target = audio_resample_target_fill;
    // Example: a fill 1% over target (2,157.36) gives drift 1.0005, so a little more source is
    // eaten per output frame; 25% over gives 1.0125, clamped to 1.005.
    const double drift = std::clamp((fill - target) / target * ratio_swing + 1.0, ratio_min, ratio_max);
    return drift * (audio_dsp_rate / audio_output_rate());
}

// How many output frames F ring frames can fill at ratio r and phase p.
int producible_frames(uint32_t available, double r, double p, int frames) {
    // Output frame j reads ring frame floor(j*r+p) and the next one, so F frames need that index
    // for j = F-1 plus 2; F 4, r 0.6675 (32,040/48,000), p 0.5 needs floor(2.5025)+2 = 4.
    const double need = double(int64_t((frames - 1) * r + p) + 2);
    if (double(available) >= need) return frames;
    // Otherwise it counts the j whose position stays at or below available-2, that is
    // floor(room/r)+1, capped at F.
    const double room = (double(available) - 2.0) - p;
    if (available < 2 || room <= 0.0) return 0;
    return int(std::min<int64_t>(int64_t(room / r) + 1, frames));
}

}  // namespace

void audio_fade_out(int16_t* out, int frames) {
    int c = audio_fade_out_count;
    // c drops before each frame, so a count of 64 yields 63/64 of the last frame down to 0; the
    // last frame is then cleared so a later fade starts from silence.
    for (int i = 0; i < frames; ++i) {
        int d = 0;
        if (c > 0) {
            c -= 1;
            d = c;
        }
        out[2 * i] = int16_t(audio_resample_last[0] * d / audio_fade_frames);
        out[2 * i + 1] = int16_t(audio_resample_last[1] * d / audio_fade_frames);
    }
    audio_fade_out_count = c;
    if (c == 0) {
        audio_resample_last[0] = 0;
        audio_resample_last[1] = 0;
    }
}

void audio_resample(sdsp* dsp, int16_t* out, int frames) {
    if (frames <= 0) return;
    const uint32_t available = sdsp_ring_available(dsp);

    if (audio_resample_priming) {
        if (available < audio_resample_target_fill || audio_fade_out_count > 0) {
            audio_fade_out(out, frames);
            audio_stats_priming(available);
            return;
        }
        audio_resample_priming = 0;
        restart_fade_in();
        audio_resample_fill = available;
    }

    if (audio_resample_fill >= 0.0) {
        audio_resample_fill += (available - audio_resample_fill) * fill_smoothing;
    } else {
        audio_resample_fill = available;
    }

    const double r = resample_ratio(audio_resample_fill);
    const double p = audio_resample_phase;
    const int n = producible_frames(available, r, p, frames);

    for (int j = 0; j < n; ++j) {
        const double pos = j * r + p;
        const uint32_t k = uint32_t(pos);
        const double t = pos - k;
        int16_t l0, r0, l1, r1;
        sdsp_ring_peek(dsp, k, &l0, &r0);
        sdsp_ring_peek(dsp, k + 1, &l1, &r1);
        int left = int16_t(int64_t((l1 - l0) * t + l0));
        int right = int16_t(int64_t((r1 - r0) * t + r0));
        apply_fade_in(left, right);
        out[2 * j] = int16_t(left);
        out[2 * j + 1] = int16_t(right);
    }

    if (n > 0) {
        audio_resample_last[0] = out[2 * (n - 1)];
        audio_resample_last[1] = out[2 * (n - 1) + 1];
        // The end position's whole part is consumed and its fraction kept as phase: n 4, r 0.6675,
        // p 0.5 ends at 3.17, consuming 3 and keeping 0.17.
        const double end = n * r + p;
        const uint32_t consumed = uint32_t(end);
        sdsp_ring_consume(dsp, consumed);
        audio_resample_phase = end - consumed;
    }

    // A shortage returns to priming and fills the missing frames with a fade of the last frame
    // produced.
    if (n < frames) {
        audio_resample_phase = 0.0;
        restart_fade_in();
        audio_resample_priming = 1;
        audio_fade_out_count = audio_fade_frames;
        audio_stats_underflow(available, uint32_t(frames - n));
        audio_fade_out(out + 2 * n, frames - n);
    }
}

void audio_resample_reset() {
    host_audio_lock();
    audio_resample_phase = 0.0;
    audio_resample_fill = -1.0;
    audio_resample_priming = 1;
    restart_fade_in();
    audio_fade_out_count = audio_fade_frames;
    host_audio_unlock();
}
