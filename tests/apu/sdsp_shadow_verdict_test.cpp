// The S-DSP shadow mixer: its switch, the cubic re-mix, and the verdicts
// that calibrate it, activate it and make it fall back to the hardware mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apu/sdsp/sdsp.h"
#include "apu/sdsp/sdsp_shadow.h"

namespace {

// One verdict window covers 64 frames for each history slot.
constexpr int frames_per_verdict = 64 * sdsp_shadow_history_size;

using shadow_ptr = std::unique_ptr<sdsp_shadow, void (*)(sdsp_shadow*)>;

// "1" arms the mixer. Stderr is captured only to swallow the ARMED line that creation prints.
shadow_ptr make_shadow() {
    testing::internal::CaptureStderr();
    shadow_ptr s(sdsp_shadow_create_from("1"), sdsp_shadow_free);
    testing::internal::GetCapturedStderr();
    return s;
}

// A loudness that rises and falls once per verdict window.
float level(uint64_t n) { return 0.3f + 0.2f * float(std::sin(2.0 * M_PI * double(n) / frames_per_verdict)); }

// n carries across calls to window(), so the sine goes on without a jump and each window spans
// exactly one period of it.
class ShadowVerdicts : public ::testing::Test {
protected:
    // Feeds one verdict window; the shadow level is hw level x `ratio`
    // (x gain, as the mix applies it), or mirrored when `mirrored`.
    void window(sdsp_shadow* s, float ratio, bool mirrored = false) {
        for (int i = 0; i < frames_per_verdict; ++i, ++n) {
            const float hw = level(n);
            // The level swings between 0.1 and 0.5 around 0.3, so 0.6 - hw moves against the
            // hardware level. Multiplying by s->gain means that after calibration the ratio 1.3
            // times a gain near 1/1.3 brings the shadow back to about the hardware level.
            const float shadow = (mirrored ? 0.6f - hw : hw) * ratio * s->gain;
            sdsp_shadow_compare(s, hw, -hw, shadow, -shadow);
        }
    }
    uint64_t n = 0;
};

// Only null and "0" give no mixer; "00" and the empty string arm it too. A new shadow starts
// armed, inactive, at gain 1 and needing a streak of 1.
TEST(ShadowSwitch, OnlyUnsetOrZeroLeavesTheMixerOff) {
    EXPECT_EQ(sdsp_shadow_create_from(nullptr), nullptr);
    EXPECT_EQ(sdsp_shadow_create_from("0"), nullptr);
    for (const char* on : {"00", "1", ""}) {
        testing::internal::CaptureStderr();
        shadow_ptr s(sdsp_shadow_create_from(on), sdsp_shadow_free);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(s, nullptr) << on;
        EXPECT_TRUE(s->armed);
        EXPECT_FALSE(s->active);
        EXPECT_EQ(s->gain, 1.0f);
        EXPECT_EQ(s->required_streak, 1u);
        EXPECT_EQ(err, "[audio] SNES S-DSP shadow mixer ARMED (verified-enhancement; reverts to hardware mix on "
                       "divergence)\n");
    }
}

// The expected values trace as follows. Level 2048 scales by 1 and 1024 by 0.5; voice volume
// divides by 64 and master volume by 128. Left: voice 0 adds the cubic value times 1; voice 5 adds
// -1000 x 0.5 x 1 = -500; the sum is multiplied by master 64/128 = 0.5. Right: the cubic value x
// 32/64 x -128/128, and voice 5, whose right volume is 0, adds nothing.
TEST(ShadowMix, CubicThroughTheBufferWithVolumesAndNoise) {
    std::vector<uint8_t> ram(65536);
    std::unique_ptr<sdsp, void (*)(sdsp*)> dsp(sdsp_create(ram.data()), sdsp_free);
    ASSERT_NE(dsp, nullptr);
    shadow_ptr s = make_shadow();
    dsp->mvol_left = 64;
    dsp->mvol_right = -128;
    sdsp_voice& v = dsp->voice[0];
    v.buffer[1] = 0;
    v.buffer[2] = 100;
    v.buffer[3] = 200;
    v.counter = 0x0800;  // q = 0, t = 0.5
    v.level = 2048;
    v.vol_left = 64;
    v.vol_right = 32;
    sdsp_voice& noisy = dsp->voice[5];
    noisy.noise = 1;
    noisy.level = 1024;
    noisy.vol_left = 64;
    dsp->noise_value = -1000;
    float left = 0, right = 0;
    sdsp_shadow_mix(s.get(), dsp.get(), &left, &right);
    const float cubic = 0.25f * (200.0f + 100.0f + 25.0f - 12.5f);  // 78.125
    EXPECT_FLOAT_EQ(left, (cubic - 500.0f) * 0.5f);
    EXPECT_FLOAT_EQ(right, cubic * 0.5f * -1.0f);

    // Armed but not yet trusted: the hardware frame goes out unchanged.
    int32_t out_left = 0, out_right = 0;
    // Until active is set, the hardware frame passes through. Once it is set, the output is the
    // shadow mix truncated to an integer.
    sdsp_shadow_process(s.get(), dsp.get(), 1234, -1234, &out_left, &out_right);
    EXPECT_EQ(out_left, 1234);
    EXPECT_EQ(out_right, -1234);
    s->active = 1;
    sdsp_shadow_process(s.get(), dsp.get(), 1234, -1234, &out_left, &out_right);
    EXPECT_EQ(out_left, int32_t(left));
    EXPECT_EQ(out_right, int32_t(right));
}

// At a level of 0.001 no verdict is reached, so the streak and the calibration count stay at 0
// even though the shadow is far off.
TEST_F(ShadowVerdicts, SilenceGivesNoVerdict) {
    shadow_ptr s = make_shadow();
    for (int i = 0; i < frames_per_verdict; ++i) sdsp_shadow_compare(s.get(), 0.001f, 0.001f, 0.5f, 0.5f);
    EXPECT_FALSE(s->active);
    EXPECT_EQ(s->good_streak, 0u);
    EXPECT_EQ(s->calibration_seen, 0u);
}

// Because required_streak starts at 1, a single agreeing window makes the mixer active, and no
// calibration is needed.
TEST_F(ShadowVerdicts, AgreeingMixBecomesActiveAfterOneWindow) {
    shadow_ptr s = make_shadow();
    window(s.get(), 1.0f);
    EXPECT_TRUE(s->active);
    EXPECT_FALSE(s->calibrated);
}

// A steady 1.3 ratio gives no verdict through three windows and is calibrated to a gain near
// 1/1.3. The fourth window, scaled by that gain, agrees and makes the mixer active without
// changing the gain again.
TEST_F(ShadowVerdicts, ConsistentlyLouderMixIsCalibratedOnce) {
    shadow_ptr s = make_shadow();
    for (int w = 0; w < 3; ++w) {
        window(s.get(), 1.3f);
        EXPECT_FALSE(s->active) << "a recorded ratio gives no verdict";
    }
    EXPECT_TRUE(s->calibrated);
    EXPECT_NEAR(s->gain, 1.0 / 1.3, 0.01);
    window(s.get(), 1.3f);  // now judged with the corrected level
    EXPECT_TRUE(s->active);
    EXPECT_NEAR(s->gain, 1.0 / 1.3, 0.01);
}

// It takes three bad windows in a row to fall back. Each fallback doubles required_streak (1 to 2,
// then 2 to 4) and leaves the correlation text in message. After the first fallback, two good
// windows are needed before the mixer is active again.
TEST_F(ShadowVerdicts, DivergenceFallsBackAndDoublesTheStreakNeeded) {
    shadow_ptr s = make_shadow();
    window(s.get(), 1.0f);
    ASSERT_TRUE(s->active);
    window(s.get(), 1.0f, true);
    window(s.get(), 1.0f, true);
    EXPECT_TRUE(s->active);  // two bad verdicts are not yet a divergence
    window(s.get(), 1.0f, true);
    EXPECT_FALSE(s->active);
    EXPECT_EQ(s->required_streak, 2u);
    EXPECT_EQ(std::strncmp(s->message, "shadow/canon correlation -", 26), 0) << s->message;

    window(s.get(), 1.0f);
    EXPECT_FALSE(s->active);  // one good verdict is not enough now
    window(s.get(), 1.0f);
    EXPECT_TRUE(s->active);

    for (int w = 0; w < 3; ++w) window(s.get(), 1.0f, true);
    EXPECT_FALSE(s->active);
    EXPECT_EQ(s->required_streak, 4u);
}

// A message is set and process runs twice, but stderr must hold the DEGRADED line only once.
TEST_F(ShadowVerdicts, DegradedLineIsPrintedOnceByTheFrameStep) {
    std::vector<uint8_t> ram(65536);
    std::unique_ptr<sdsp, void (*)(sdsp*)> dsp(sdsp_create(ram.data()), sdsp_free);
    shadow_ptr s = make_shadow();
    std::snprintf(s->message, sizeof s->message, "test divergence");
    int32_t l, r;
    testing::internal::CaptureStderr();
    sdsp_shadow_process(s.get(), dsp.get(), 0, 0, &l, &r);
    sdsp_shadow_process(s.get(), dsp.get(), 0, 0, &l, &r);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] SNES S-DSP shadow DEGRADED: test divergence\n");
}

}  // namespace
