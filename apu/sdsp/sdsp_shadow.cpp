// The S-DSP shadow mixer: a cubic, unclamped float re-mix of the voices that
// is trusted only while its loudness envelope follows the hardware mix.
#include "apu/sdsp/sdsp_shadow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apu/sdsp/sdsp.h"
#include "platform/env.h"

namespace {

// This is a one-pole follower: each frame moves every envelope 0.75% of the way toward the
// absolute input.
constexpr float envelope_follow = 0.0075f;
// One history sample is taken every 64 frames. With 1024 history entries, a verdict comes once
// every 65536 frames.
constexpr uint32_t decimation_period = 64;
// Lag is counted in history samples and tried in steps of 2, giving lags 0, 2, …, 56, which is 29
// lags.
constexpr int max_lag = 56;
constexpr int lag_step = 2;
constexpr double quiet_level = 0.002;
constexpr uint32_t calibration_limit = 6;
constexpr uint32_t divergence_fail_count = 3;
constexpr uint32_t max_required_streak = 16;

// made is false when the hardware is too quiet to judge. ratio is the mean of the shadow envelope
// over the mean of the hardware envelope.
struct verdict {
    bool made;
    double correlation;
    double ratio;
};

// The window compares the newest 968 hardware entries (indices 56 to 1023) with shadow entries
// shifted back by lag. The result is NAN when either window is nearly flat.
double pearson(const float (*hw)[2], const float (*shadow)[2], int side, int lag) {
    const int count = sdsp_shadow_history_size - max_lag;
    double mean_h = 0.0, mean_s = 0.0;
    for (int i = 0; i < count; ++i) {
        mean_h += hw[max_lag + i][side];
        mean_s += shadow[max_lag - lag + i][side];
    }
    mean_h /= count;
    mean_s /= count;
    double cov = 0.0, var_h = 0.0, var_s = 0.0;
    for (int i = 0; i < count; ++i) {
        const double dh = hw[max_lag + i][side] - mean_h;
        const double ds = shadow[max_lag - lag + i][side] - mean_s;
        cov += dh * ds;
        var_h += dh * dh;
        var_s += ds * ds;
    }
    if (var_h / count <= 1e-12 || var_s / count <= 1e-12) return NAN;
    return cov / std::sqrt(var_h * var_s);
}

verdict judge(const sdsp_shadow& s) {
    // This runs only when history_index has just wrapped to 0, so index 0 is the oldest entry and
    // index 1023 the newest.
    const int n = sdsp_shadow_history_size;
    double mean_hw[2] = {0, 0}, mean_sh[2] = {0, 0};
    for (int i = 0; i < n; ++i)
        for (int side = 0; side < 2; ++side) {
            mean_hw[side] += s.history_hw[i][side];
            mean_sh[side] += s.history_shadow[i][side];
        }
    for (int side = 0; side < 2; ++side) {
        mean_hw[side] /= n;
        mean_sh[side] /= n;
    }
    const double h = (mean_hw[0] + mean_hw[1]) / 2.0;
    // Below 0.002 of full scale, averaged over both sides, no verdict is made.
    if (h < quiet_level) return {false, 0.0, 0.0};
    const double m = (mean_sh[0] + mean_sh[1]) / 2.0 / h;

    double deviation = 0.0;
    for (int i = 0; i < n; ++i)
        for (int side = 0; side < 2; ++side) {
            const double d = s.history_hw[i][side] - mean_hw[side];
            deviation += d * d;
        }
    // A flat hardware envelope has no defined correlation, so it counts as a full match.
    if (deviation / n <= 1e-10) return {true, 1.0, m};

    double best = 0.0;
    bool any = false;
    for (int lag = 0; lag <= max_lag; lag += lag_step) {
        double sum = 0.0;
        int sides = 0;
        for (int side = 0; side < 2; ++side) {
            const double r = pearson(s.history_hw, s.history_shadow, side, lag);
            if (std::isnan(r)) continue;
            sum += r;
            sides += 1;
        }
        if (sides == 0) continue;
        const double value = sum / sides;
        // The best lag wins. If no lag yields a value, the correlation reported is 0.
        if (!any || value > best) best = value;
        any = true;
    }
    return {true, any ? best : 0.0, m};
}

// Records a level ratio while the mix is clearly off in level but well
// correlated; true when the ratio was taken (no verdict then).
bool calibrate(sdsp_shadow& s, const verdict& v) {
    // At most six ratios are looked at, and none once calibrated. A ratio is taken only with
    // correlation of at least 0.7 and a ratio outside 0.85–1.15 but within 0.2–5.
    if (s.calibrated || s.calibration_seen >= calibration_limit) return false;
    const double m = v.ratio;
    if (v.correlation < 0.7 || (m >= 0.85 && m <= 1.15) || m < 0.2 || m > 5.0) return false;
    s.calibration_ratios[0] = s.calibration_ratios[1];
    s.calibration_ratios[1] = s.calibration_ratios[2];
    s.calibration_ratios[2] = float(m);
    s.calibration_seen += 1;
    // Once three ratios are in, and all lie within 10% of their mean, the gain is divided by that
    // mean. For example, ratios 2.0, 2.1 and 1.9 have mean 2.0, so a gain of 1 becomes 0.5, kept
    // within 0.25–4.
    if (s.calibration_seen >= 3) {
        const double mean = (double(s.calibration_ratios[0]) + s.calibration_ratios[1] + s.calibration_ratios[2]) / 3.0;
        bool steady = true;
        for (float r : s.calibration_ratios) steady = steady && std::fabs(r - mean) <= 0.1 * mean;
        if (steady) {
            s.gain = std::clamp(float(s.gain / mean), 0.25f, 4.0f);
            s.calibrated = 1;
            s.fail_count = 0;
        }
    }
    // The verdict is skipped whenever a ratio was recorded, even if the three were not steady.
    return true;
}

void apply_verdict(sdsp_shadow& s, const verdict& v) {
    const bool good = v.correlation >= 0.5 && v.ratio >= 0.55 && v.ratio <= 1.6;
    if (s.active) {
        if (good) {
            if (s.fail_count > 0) s.fail_count -= 1;
            return;
        }
        // While active, each good verdict pays back one failure. Three net failures, such as bad,
        // bad, bad, switch the shadow off.
        s.fail_count += 1;
        if (s.fail_count < divergence_fail_count) return;
        std::snprintf(s.message, sizeof s.message,
                      "shadow/canon correlation %.2f, level ratio %.2f (driver variant or unsupported feature)",
                      v.correlation, v.ratio);
        s.active = 0;
        s.good_streak = 0;
        s.fail_count = 0;
        // Each switch-off doubles the streak needed to come back: 1, 2, 4, 8, then 16 at most.
        s.required_streak = std::min(2 * s.required_streak, max_required_streak);
        return;
    }
    if (!good) {
        s.good_streak = 0;
        return;
    }
    s.good_streak += 1;
    // While inactive, required_streak good verdicts in a row are needed, and any bad verdict
    // restarts the count.
    if (s.good_streak >= s.required_streak) {
        s.active = 1;
        s.fail_count = 0;
    }
}

float cubic_sample(const sdsp_voice& v) {
    // Bits 12–15 of the counter pick the sample index, and bits 4–11 give the fraction in 256ths.
    const int q = v.counter >> 12;
    const float t = float((v.counter >> 4) & 255) / 256.0f;
    const float p1 = v.buffer[q + 1];
    const float p2 = v.buffer[q + 2];
    const float p3 = v.buffer[q + 3];
    // At t=0 the result is 0.5·p2 and at t=1 it is 0.5·p3, so the curve runs from p2 to p3 at half
    // scale, as the Gaussian path's final >>1 does.
    return 0.25f * (2.0f * p2 + (p3 - p1) * t + (2.0f * p1 - 5.0f * p2 + 3.0f * p3) * t * t +
                    (-p1 + 3.0f * p2 - 2.0f * p3) * t * t * t);
}

// The float is truncated toward zero through int64 before the clamp.
int32_t clamp16(float v) { return int32_t(std::clamp<int64_t>(int64_t(v), -32768, 32767)); }

}  // namespace

sdsp_shadow* sdsp_shadow_create_from(const char* switch_value) {
    // Null or "0" gives no shadow, and any other string arms it.
    if (switch_value == nullptr || std::strcmp(switch_value, "0") == 0) return nullptr;
    // calloc zeroes every field, so active starts at 0 and the hardware mix is used until the
    // first good streak.
    sdsp_shadow* s = static_cast<sdsp_shadow*>(std::calloc(1, sizeof(sdsp_shadow)));
    if (s == nullptr) return nullptr;
    s->armed = 1;
    s->gain = 1.0f;
    s->required_streak = 1;
    std::fputs("[audio] SNES S-DSP shadow mixer ARMED (verified-enhancement; reverts to hardware mix on divergence)\n",
               stderr);
    return s;
}

sdsp_shadow* sdsp_shadow_create() {
    // The static reads the environment once per process.
    static const char* switch_value = platform_getenv("OSTREL_AUDIO_SHADOW");
    return sdsp_shadow_create_from(switch_value);
}

void sdsp_shadow_free(sdsp_shadow* shadow) { std::free(shadow); }

void sdsp_shadow_mix(const sdsp_shadow* shadow, const sdsp* dsp, float* left, float* right) {
    float sum_left = 0.0f, sum_right = 0.0f;
    for (const sdsp_voice& v : dsp->voice) {
        const float value = v.noise ? float(dsp->noise_value) : cubic_sample(v);
        // The float divisors match the integer mix's shifts: /2048 for level (>>11) and /64 for
        // voice volume (>>6).
        const float voiced = float(v.level) / 2048.0f * value;
        sum_left += voiced * (float(v.vol_left) / 64.0f);
        sum_right += voiced * (float(v.vol_right) / 64.0f);
    }
    *left = sum_left * (float(dsp->mvol_left) / 128.0f) * shadow->gain;
    *right = sum_right * (float(dsp->mvol_right) / 128.0f) * shadow->gain;
}

void sdsp_shadow_compare(sdsp_shadow* s, float hw_left, float hw_right, float shadow_left, float shadow_right) {
    const float inputs[4] = {hw_left, hw_right, shadow_left, shadow_right};
    // All four envelopes move on every frame, but only every 64th frame stores them.
    for (int i = 0; i < 4; ++i) s->envelope[i] += (std::fabs(inputs[i]) - s->envelope[i]) * envelope_follow;
    s->decimation += 1;
    if (s->decimation < decimation_period) return;
    s->decimation = 0;
    s->history_hw[s->history_index][0] = s->envelope[0];
    s->history_hw[s->history_index][1] = s->envelope[1];
    s->history_shadow[s->history_index][0] = s->envelope[2];
    s->history_shadow[s->history_index][1] = s->envelope[3];
    s->history_index += 1;
    if (s->history_index < uint32_t(sdsp_shadow_history_size)) return;
    s->history_index = 0;

    const verdict v = judge(*s);
    // Nothing is applied when the output was too quiet or a calibration ratio was taken.
    if (!v.made || calibrate(*s, v)) return;
    apply_verdict(*s, v);
}

void sdsp_shadow_process(sdsp_shadow* shadow, const sdsp* dsp, int32_t left, int32_t right, int32_t* left_out,
                         int32_t* right_out) {
    *left_out = left;
    *right_out = right;
    if (shadow == nullptr || !shadow->armed) return;
    float shadow_left, shadow_right;
    sdsp_shadow_mix(shadow, dsp, &shadow_left, &shadow_right);
    sdsp_shadow_compare(shadow, float(left) / 32768.0f, float(right) / 32768.0f, shadow_left / 32768.0f,
                        shadow_right / 32768.0f);
    // The divergence message is printed once and then cleared.
    if (shadow->message[0] != '\0') {
        std::fprintf(stderr, "[audio] SNES S-DSP shadow DEGRADED: %s\n", shadow->message);
        shadow->message[0] = '\0';
    }
    // Only while active does the shadow frame replace the hardware frame set above.
    if (shadow->active) {
        *left_out = clamp16(shadow_left);
        *right_out = clamp16(shadow_right);
    }
}
