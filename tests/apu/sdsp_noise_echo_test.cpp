// The noise generator and the echo unit.
#include <gtest/gtest.h>

#include <set>

#include "tests/apu/sdsp_test_support.h"

namespace {

TEST(SdspNoise, SequenceFromTheResetValue) {
    dsp_bench b;
    b.write(0x6C, 0x3F);  // noise every frame
    std::vector<int> values;
    for (int k = 0; k < 16; ++k) {
        b.run();
        values.push_back(b.d()->noise_value);
    }
    // $4000 (15 bits) shifts down to 2, then bit 0 ^ bit 1 feeds bit 14:
    // $4001 -> sign-extended $C001; then $C001 >> 1 with feedback 1: $E000.
    const std::vector<int> expected = {0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100, 0x0080, 0x0040,
                                       0x0020, 0x0010, 0x0008, 0x0004, 0x0002, int16_t(0xC001),
                                       int16_t(0xE000), 0x3000};
    EXPECT_EQ(values, expected);
}

TEST(SdspNoise, FullLengthSequenceSignExtendedFromBitFourteen) {
    dsp_bench b;
    b.write(0x6C, 0x3F);
    std::set<int> seen;
    const int16_t start = b.d()->noise_value;
    int period = 0;
    do {
        b.run();
        ++period;
        const int16_t v = b.d()->noise_value;
        ASSERT_EQ((v >> 15) & 1, (v >> 14) & 1);
        seen.insert(v);
    } while (b.d()->noise_value != start && period < 40000);
    EXPECT_EQ(period, 32767);
    EXPECT_EQ(seen.size(), 32767u);
}

TEST(SdspNoise, PeriodCountsFramesAndZeroStopsIt) {
    dsp_bench b;
    b.write(0x6C, 0x20 | 0x10);  // rate 16: every 64 frames
    b.run(63);
    EXPECT_EQ(b.d()->noise_value, int16_t(0xC000));
    b.run();
    EXPECT_EQ(b.d()->noise_value, 0x2000);
    b.write(0x6C, 0x20);
    b.run(5000);
    EXPECT_EQ(b.d()->noise_value, 0x2000);
}

// Echo with a one-frame buffer at $4000 holding an impulse of $4000 per side.
dsp_bench& impulse_setup(dsp_bench& b, uint8_t flg) {
    b.write(0x6D, 0x40);  // ESA $4000
    b.write(0x7D, 0x00);  // EDL 0: one frame
    b.write(0x2C, 64);    // EVOL L
    b.write(0x3C, 0xC0);  // EVOL R = -64
    const int8_t coef[8] = {1, 2, 3, 4, 5, 6, 7, -8};
    for (int t = 0; t < 8; ++t) b.write(uint8_t(t << 4 | 0x0F), uint8_t(coef[t]));
    b.poke16(0x4000, 0x4000);
    b.poke16(0x4002, 0x4000);
    b.write(0x6C, flg);
    return b;
}

TEST(SdspEcho, FirImpulseResponseRunsFromC7BackToC0) {
    dsp_bench b;
    impulse_setup(b, 0x00);  // echo writes on, EFB 0, no echo voices: the buffer is cleared after the read
    std::vector<int> left, right;
    for (int k = 0; k < 9; ++k) {
        b.run();
        left.push_back(b.newest().left);
        right.push_back(b.newest().right);
    }
    // History sample $4000 >> 1 = 8192; tap c gives c x 8192 >> 6 = 128c;
    // x EVOL 64 >> 7 = 64c, newest sample on C7 first.
    EXPECT_EQ(left, (std::vector<int>{-512, 448, 384, 320, 256, 192, 128, 64, 0}));
    EXPECT_EQ(right, (std::vector<int>{512, -448, -384, -320, -256, -192, -128, -64, 0}));
    EXPECT_EQ(b.ram[0x4000], 0);
    EXPECT_EQ(b.ram[0x4001], 0);
}

TEST(SdspEcho, WritesOffReadsAndFiltersButLeavesTheBuffer) {
    dsp_bench b;
    impulse_setup(b, 0x20);
    b.run(8);
    // Every tap now holds 8192: 64 x (1 + 2 + ... + 7 - 8) = 1280.
    EXPECT_EQ(b.newest().left, 1280);
    EXPECT_EQ(b.ram[0x4001], 0x40);
    EXPECT_EQ(b.ram[0x4003], 0x40);
}

TEST(SdspEcho, FeedbackWritesTheFilteredEchoBack) {
    dsp_bench b;
    b.write(0x6D, 0x40);
    b.write(0x7F, 64);    // C7 only
    b.write(0x0D, 64);    // EFB 64
    b.write(0x2C, 64);
    b.poke16(0x4000, 0x4000);
    b.write(0x6C, 0x00);
    // fir = 64 x (x >> 1) >> 6 = x / 2; feedback 64 x fir >> 7 = x / 4.
    std::vector<int> buffer, out;
    for (int k = 0; k < 4; ++k) {
        b.run();
        buffer.push_back(int16_t(b.ram[0x4000] | b.ram[0x4001] << 8));
        out.push_back(b.newest().left);
    }
    EXPECT_EQ(buffer, (std::vector<int>{0x1000, 0x0400, 0x0100, 0x0040}));
    EXPECT_EQ(out, (std::vector<int>{0x1000, 0x0400, 0x0100, 0x0040}));
}

TEST(SdspEcho, VoicesWithEchoFeedTheBuffer) {
    dsp_bench b;
    b.write(0x6D, 0x40);
    b.write(0x05, 0x00);
    b.write(0x07, 0x7F);  // direct gain 2032
    b.write(0x00, 0x40);  // VOLL 64
    b.write(0x01, 0x20);  // VOLR 32
    b.write(0x4D, 0x01);  // echo on voice 0
    b.write(0x6C, 0x00);
    for (int16_t& s : b.voice(0).buffer) s = 1000;
    b.run();
    // Voice output 992: left 992 x 64 >> 6 = 992, right 992 x 32 >> 6 = 496.
    EXPECT_EQ(int16_t(b.ram[0x4000] | b.ram[0x4001] << 8), 992);
    EXPECT_EQ(int16_t(b.ram[0x4002] | b.ram[0x4003] << 8), 496);
}

TEST(SdspEcho, LengthTakesEffectWhenTheCountdownExpires) {
    dsp_bench b;
    b.write(0x7D, 0x01);  // 512 frames
    b.write(0x6C, 0x20);
    b.run();  // the reset countdown of 1 expires now
    EXPECT_EQ(b.d()->echo_offset, 0);
    EXPECT_EQ(b.d()->echo_countdown, 512);
    b.run(511);
    EXPECT_EQ(b.d()->echo_offset, 511);
    b.run();
    EXPECT_EQ(b.d()->echo_offset, 0);
    EXPECT_EQ(b.d()->fir_index, (513 & 7));
}

}  // namespace
