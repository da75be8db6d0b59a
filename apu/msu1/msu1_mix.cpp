// The MSU-1 mixer: resamples the read-ahead track frames to the output rate
// and adds them at the unit's volume. Runs on the audio thread.
#include <algorithm>

#include "apu/output/audio_pull.h"
#include "apu/msu1/msu1.h"
#include "apu/msu1/msu1_feed.h"

msu1_feed_ring msu1_feed{};

void msu1_feed_clear() {
    msu1_feed.write = 0;
    msu1_feed.read = 0;
    msu1_feed.end = 0;
    msu1_feed.position = 0.0;
}

namespace {

// Source frame k of the block; frames not read ahead count as silence.
void source_frame(uint32_t k, uint32_t available, int& left, int& right) {
    if (k >= available) {
        left = right = 0;
        return;
    }
    const int16_t* f = msu1_feed.frames[(msu1_feed.read + k) % msu1_feed_capacity];
    left = f[0];
    right = f[1];
}

int clamp16(int64_t v) { return int(std::clamp<int64_t>(v, -32768, 32767)); }

// Output frames that can be interpolated from `available` frames.
int frames_from(uint32_t available, double step, double p, int frames) {
    int n = 0;
    while (n < frames && uint64_t(n * step + p) + 1 < available) ++n;
    return n;
}

}  // namespace

void msu1_mix(int16_t* out, int frames) {
    // playing is only set while a track is open, and cleared before it closes.
    if (!msu1.enabled || !msu1.base_set || !msu1.playing || frames <= 0) return;
    double rate = audio_output_rate();
    if (rate < 1.0) rate = msu1_track_rate;
    const double step = msu1_track_rate / rate;
    const double p = msu1_feed.position;
    const uint32_t need = uint32_t(uint64_t((frames - 1) * step + p) + 2);
    const uint32_t available = msu1_feed.write - msu1_feed.read;

    // Short of frames: at the track's end the rest is silence and playback
    // stops; otherwise the read-ahead is behind and the block stops early.
    const bool ends = available < need && msu1_feed.end;
    const int n = available >= need || ends ? frames : frames_from(available, step, p, frames);

    if (msu1.volume != 0) {
        for (int i = 0; i < n; ++i) {
            const double q = i * step + p;
            const uint32_t k = std::min(uint32_t(q), need - 1);
            const uint32_t k1 = std::min(k + 1, need - 1);
            const double t = q - k;
            int l0, r0, l1, r1;
            source_frame(k, available, l0, r0);
            source_frame(k1, available, l1, r1);
            const int64_t left = int64_t((l1 - l0) * t + l0);
            const int64_t right = int64_t((r1 - r0) * t + r0);
            out[2 * i] = int16_t(clamp16(out[2 * i] + msu1.volume * left / 255));
            out[2 * i + 1] = int16_t(clamp16(out[2 * i + 1] + msu1.volume * right / 255));
        }
    }

    if (ends) {
        msu1.playing = 0;
        msu1_feed.read = msu1_feed.write;
        msu1_feed.position = 0.0;
        return;
    }
    const double a = n * step + p;
    const uint32_t used = std::min({need, uint32_t(a), available});
    msu1_feed.read += used;
    msu1_feed.position = a - used;
}
