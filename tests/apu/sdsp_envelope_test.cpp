// Envelopes: ADSR and GAIN timelines per rate, direct gain and release.
#include <gtest/gtest.h>

#include "apu/sdsp/sdsp_internal.h"
#include "tests/apu/sdsp_test_support.h"

namespace {

// Frames (envelope ticks) until the predicate holds, at most `limit`.
template <typename Done>
int ticks_until(sdsp_voice& v, Done done, int limit = 200000) {
    int n = 0;
    while (!done(v) && n < limit) {
        sdsp_envelope_tick(&v);
        ++n;
    }
    return n;
}

TEST(SdspEnvelope, AttackReachesDecayAfterSixtyThreeStepsOfItsPeriod) {
    for (int rate = 0; rate < 15; ++rate) {
        dsp_bench b;
        b.write(0x05, uint8_t(0x80 | rate));  // ADSR on, attack rate, decay 0
        sdsp_voice& v = b.voice(0);
        const int period = sdsp_rate_period[rate * 2 + 1];
        // 63 steps of 32 reach $7E0.
        const int n = ticks_until(v, [](const sdsp_voice& w) { return w.env_mode != sdsp_env_attack; });
        EXPECT_EQ(n, 63 * period) << "attack rate " << rate;
        EXPECT_EQ(v.level, 0x7E0);
    }
}

TEST(SdspEnvelope, AttackRateFifteenTakesTwoSteps) {
    dsp_bench b;
    b.write(0x05, 0x8F);
    sdsp_voice& v = b.voice(0);
    sdsp_envelope_tick(&v);
    EXPECT_EQ(v.level, 1024);
    EXPECT_EQ(v.env_mode, sdsp_env_attack);
    sdsp_envelope_tick(&v);
    EXPECT_EQ(v.level, 2047);
    EXPECT_EQ(v.env_mode, sdsp_env_decay);
}

TEST(SdspEnvelope, DecayFallsExponentiallyToTheSustainBoundary) {
    dsp_bench b;
    b.write(0x05, 0x8F | (3 << 4));  // decay rate 3: period of entry 22 = 16 frames
    b.write(0x06, 0x40);             // sustain level 2: boundary 768, sustain rate 0
    sdsp_voice& v = b.voice(0);
    v.level = 2047;
    v.env_mode = sdsp_env_decay;
    // Each step: level -= ((level - 1) >> 8) + 1.
    for (int k = 0; k < 16; ++k) sdsp_envelope_tick(&v);
    EXPECT_EQ(v.level, 2039);
    int steps = 1;
    while (v.env_mode == sdsp_env_decay) {
        for (int k = 0; k < 16; ++k) sdsp_envelope_tick(&v);
        ++steps;
    }
    // Worked out with the recurrence: 2047 falls below 768 after 130 steps.
    int level = 2047, expected = 0;
    while (level >= 768) {
        level -= ((level - 1) >> 8) + 1;
        ++expected;
    }
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(v.level, level);
    EXPECT_EQ(v.env_mode, sdsp_env_sustain);
    // Sustain rate 0 never steps.
    for (int k = 0; k < 5000; ++k) sdsp_envelope_tick(&v);
    EXPECT_EQ(v.level, level);
}

TEST(SdspEnvelope, GainModesAtRateThirtyOne) {
    struct gain_case {
        uint8_t gain;
        uint16_t start;
        uint16_t after_one;
        int steps_to_end;
        uint16_t end;
    };
    const gain_case cases[] = {
        {0x9F, 2047, 2015, 64, 0},      // linear down: -32, 2047 / 32 -> 64 steps
        {0xBF, 2047, 2039, -1, 0},      // exponential down
        {0xDF, 0, 32, 64, 2047},        // linear up: 63 x 32 = 2016, then clamped
        {0xFF, 0, 32, 48 + 64, 2047},   // bent up: 48 steps to $600, then +8
    };
    for (const gain_case& c : cases) {
        dsp_bench b;
        b.write(0x05, 0x00);  // GAIN in use
        b.write(0x07, c.gain);
        sdsp_voice& v = b.voice(0);
        v.env_mode = sdsp_env_sustain;  // keep the attack switch out of the way
        v.level = c.start;
        sdsp_envelope_tick(&v);
        EXPECT_EQ(v.level, c.after_one) << std::hex << int(c.gain);
        if (c.steps_to_end < 0) continue;
        v.level = c.start;
        const uint16_t end = c.end;
        EXPECT_EQ(ticks_until(v, [end](const sdsp_voice& w) { return w.level == end; }), c.steps_to_end)
            << std::hex << int(c.gain);
    }
}

TEST(SdspEnvelope, GainPeriodCountsFrames) {
    dsp_bench b;
    b.write(0x05, 0x00);
    b.write(0x07, 0xC0 | 12);  // linear up at rate 12: every 160 frames
    sdsp_voice& v = b.voice(0);
    v.env_mode = sdsp_env_sustain;
    for (int k = 0; k < 159; ++k) sdsp_envelope_tick(&v);
    EXPECT_EQ(v.level, 0);
    sdsp_envelope_tick(&v);
    EXPECT_EQ(v.level, 32);
}

TEST(SdspEnvelope, DirectGainSetsTheLevelAtOnce) {
    dsp_bench b;
    b.write(0x05, 0x00);
    b.write(0x07, 0x40);
    sdsp_voice& v = b.voice(0);
    sdsp_envelope_tick(&v);
    EXPECT_EQ(v.level, 0x40 * 16);
    b.write(0x05, 0x80);  // ADSR in use: direct gain no longer applies
    v.level = 0;
    sdsp_envelope_tick(&v);
    EXPECT_EQ(v.level, 0);
}

TEST(SdspEnvelope, ReleaseStepsEveryFrame) {
    dsp_bench b;
    sdsp_voice& v = b.voice(0);
    v.env_mode = sdsp_env_release;
    v.level = 2047;
    EXPECT_EQ(ticks_until(v, [](const sdsp_voice& w) { return w.level == 0; }), 256);
}

TEST(SdspEnvelope, EnvxTimelineThroughTheVoiceAfterKeyOn) {
    dsp_bench b;
    b.directory_entry(0, 0x1000, 0x1000);
    b.write(0x05, 0xFF);  // attack 15, decay 7 (period 2)
    b.write(0x06, 0xE0);  // sustain level 7: boundary 2048, sustain rate 0
    b.write(0x6C, 0x20);  // out of soft reset and mute, echo writes off
    b.write(0x4C, 0x01);  // key on voice 0
    b.run();              // parity 0: keys not looked at
    EXPECT_EQ(b.voice(0).key_on, 1);
    std::vector<int> envx;
    for (int k = 0; k < 5; ++k) {
        b.run();
        envx.push_back(b.read(0x08));
    }
    // Key-on frame: 1,024; then 2,047 (decay); decay steps every 2 frames to
    // 2,039, below the boundary: sustain, which never steps.
    EXPECT_EQ(envx, (std::vector<int>{64, 127, 127, 127, 127}));
    EXPECT_EQ(b.voice(0).level, 2039);
    EXPECT_EQ(b.voice(0).env_mode, sdsp_env_sustain);
}

TEST(SdspEnvelope, KeyOffReleasesAndSoftResetSilences) {
    dsp_bench b;
    b.write(0x6C, 0x20);
    sdsp_voice& v = b.voice(2);
    v.level = 800;
    v.env_mode = sdsp_env_sustain;
    b.write(0x5C, 0x04);
    b.run();  // parity 0: not yet
    EXPECT_EQ(v.env_mode, sdsp_env_sustain);
    b.run();
    EXPECT_EQ(v.env_mode, sdsp_env_release);
    EXPECT_EQ(v.level, 792);
    b.write(0x6C, 0xA0);  // soft reset
    b.run();
    EXPECT_EQ(v.level, 0);
}

}  // namespace
