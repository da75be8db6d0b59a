// Voices: register effects, the key-on delay, interpolation, pitch modulation.
#include <gtest/gtest.h>

#include "apu/sdsp/sdsp_internal.h"
#include "tests/apu/sdsp_test_support.h"

namespace {

// The worked values below: PITCHH keeps 6 bits ($FF to $3F) and a PITCHL write replaces only the
// low byte. ADSR1 $3A gives attack rate 10 x 2 + 1 = 21 and decay rate 3 x 2 + 16 = 22. Sustain
// level 3 gives (3 + 1) x 256 = 1024. GAIN $A7 selects mode 1 at rate 7. EDL 3 gives 3 x 512
// frames.
TEST(SdspVoice, RegisterWritesSetTheDerivedState) {
    dsp_bench b;
    b.write(0x32, 0xCD);  // voice 3 PITCHL
    b.write(0x33, 0xFF);  // PITCHH: 14 bits kept
    EXPECT_EQ(b.voice(3).pitch, 0x3FCD);
    b.write(0x32, 0x01);
    EXPECT_EQ(b.voice(3).pitch, 0x3F01);
    b.write(0x30, 0x80);
    b.write(0x31, 0x7F);
    EXPECT_EQ(b.voice(3).vol_left, -128);
    EXPECT_EQ(b.voice(3).vol_right, 127);
    b.write(0x35, 0x3A);  // GAIN in use, attack 10, decay 3
    EXPECT_EQ(b.voice(3).gain_in_use, 1);
    EXPECT_EQ(b.voice(3).attack_period, sdsp_rate_period[21]);
    EXPECT_EQ(b.voice(3).decay_period, sdsp_rate_period[22]);
    b.write(0x36, 0x65);  // sustain level 3, sustain rate 5
    EXPECT_EQ(b.voice(3).sustain_boundary, 1024);
    EXPECT_EQ(b.voice(3).sustain_period, sdsp_rate_period[5]);
    b.write(0x37, 0xA7);
    EXPECT_EQ(b.voice(3).direct_gain, 0);
    EXPECT_EQ(b.voice(3).gain_mode, 1);
    EXPECT_EQ(b.voice(3).gain_period, sdsp_rate_period[7]);
    b.write(0x5D, 0x12);
    b.write(0x6D, 0x34);
    b.write(0x7D, 0x03);
    EXPECT_EQ(b.d()->dir_base, 0x1200);
    EXPECT_EQ(b.d()->esa_base, 0x3400);
    EXPECT_EQ(b.d()->echo_length, 1536);
    // FLG $5E: soft reset off, mute on, echo writes on (bit 5 clear), noise rate $1E.
    b.write(0x6C, 0x5E);
    EXPECT_EQ(b.d()->soft_reset, 0);
    EXPECT_EQ(b.d()->mute, 1);
    EXPECT_EQ(b.d()->echo_writes, 1);
    EXPECT_EQ(b.d()->noise_period, sdsp_rate_period[0x1E]);
    b.write(0x3D, 0x81);
    EXPECT_EQ(b.voice(0).noise, 1);
    EXPECT_EQ(b.voice(7).noise, 1);
    EXPECT_EQ(b.voice(1).noise, 0);
    b.write(0x6F, 0x90);
    // $90 is stored as the signed coefficient -112, but the register reads back the raw byte.
    EXPECT_EQ(b.d()->fir_coef[6], -112);
    EXPECT_EQ(b.read(0x6F), 0x90);
}

// After reset ENDX reads $FF and FLG reads 0, yet mute and soft reset are set inside. Echo length
// 1 is the countdown of one frame. A single frame under soft reset drops a level of 2000 to 0.
TEST(SdspVoice, ResetStateIsSilentUntilFlgIsWritten) {
    dsp_bench b;
    EXPECT_EQ(b.read(0x7C), 0xFF);
    EXPECT_EQ(b.read(0x6C), 0x00);
    EXPECT_EQ(b.d()->mute, 1);
    EXPECT_EQ(b.d()->soft_reset, 1);
    EXPECT_EQ(b.d()->noise_value, int16_t(0xC000));
    EXPECT_EQ(b.d()->echo_length, 1);
    b.voice(0).level = 2000;
    b.run();
    EXPECT_EQ(b.voice(0).level, 0);
    EXPECT_EQ(b.newest().left, 0);
}

// At pitch $1000 the counter gains $1000 each frame: 16 frames carry from 0 past $FFFF, and 1
// frame carries from $FF00.
TEST(SdspVoice, KeyOnWaitsForTheCounterToOverflow) {
    struct delay_case {
        uint16_t counter;
        int frames_to_decode;
    };
    // With pitch $1000: from counter 0, the 16th frame carries past $FFFF;
    // from $FF00 the next frame does.
    for (const delay_case& c : {delay_case{0x0000, 16}, delay_case{0xFF00, 1}}) {
        dsp_bench b;
        b.directory_entry(0, 0x1000, 0x1000);
        b.block(0x1000, 0xC0, {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77});
        b.write(0x02, 0x00);
        b.write(0x03, 0x10);
        b.write(0x07, 0x7F);
        b.write(0x05, 0x00);
        b.write(0x6C, 0x20);
        b.write(0x4C, 0x01);
        // The key-on is taken only on a parity-1 frame, so two frames are needed before the
        // counter can be set.
        b.run(2);  // the key-on is taken on the parity-1 frame
        sdsp_voice& v = b.voice(0);
        ASSERT_EQ(v.key_on, 0);
        EXPECT_EQ(v.brr_addr, 0x1000);
        v.counter = c.counter;
        int frames = 0;
        while (v.brr_addr == 0x1000 && frames < 100) {
            EXPECT_EQ(v.output, 0) << "silent before the first block";
            b.run();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames_to_decode) << std::hex << c.counter;
        // 14336 is 7 << 12 >> 1, the first nibble decoded at the header's shift.
        EXPECT_EQ(v.buffer[3], 14336);
    }
}

// A key-on sets attack and fetches the start address but keeps the ENDX bits, the pitch counter,
// the rate counter and the decode history.
TEST(SdspVoice, KeyOnLeavesEndxAndTheCountersAlone) {
    dsp_bench b;
    b.directory_entry(0, 0x1000, 0x1000);
    b.write(0x6C, 0x20);
    b.voice(1).counter = 0x1234;
    b.voice(1).rate_counter = 7;
    b.voice(1).hist1 = 99;
    b.write(0x4C, 0x02);
    b.run(2);
    EXPECT_EQ(b.read(0x7C), 0xFF);
    EXPECT_EQ(b.voice(1).counter, 0x1234);
    EXPECT_EQ(b.voice(1).hist1, 99);
    EXPECT_EQ(b.voice(1).env_mode, sdsp_env_attack);
}

// Voice 0 keyed on with pitch $1000 (one block per 16 frames), direct gain.
void key_on_voice0(dsp_bench& b, uint8_t header) {
    b.directory_entry(0, 0x1000, 0x1000);
    b.block(0x1000, header, {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77});
    b.write(0x03, 0x10);
    b.write(0x05, 0x00);
    b.write(0x07, 0x7F);
    b.write(0x6C, 0x20);
    b.write(0x7C, 0x00);
    b.write(0x4C, 0x01);
    b.run(2);
}

// Header $C3 ends the block and loops. ENDX bit 0 is set when the end is reached, and ENVX stays
// nonzero. Writing any value ($5A) clears ENDX, and one block later (16 frames at pitch $1000) it
// is set again.
TEST(SdspVoice, EndxIsSetAtEachLoopAndClearedByAnyWrite) {
    dsp_bench b;
    key_on_voice0(b, 0xC3);  // end with loop
    int frames = 0;
    while (b.read(0x7C) == 0 && frames < 100) {
        b.run();
        ++frames;
    }
    EXPECT_EQ(b.read(0x7C), 0x01);
    EXPECT_GT(b.read(0x08), 0) << "a looping voice keeps playing";
    b.write(0x7C, 0x5A);
    EXPECT_EQ(b.read(0x7C), 0x00);
    b.run(16);
    EXPECT_EQ(b.read(0x7C), 0x01) << "the next block end sets it again";
}

// Header $C1 ends without a loop. The voice plays at ENVX 2032 >> 4 = 127 until the end, then goes
// to release at level 0 with output 0.
TEST(SdspVoice, EndWithoutLoopReleasesTheVoiceAtLevelZero) {
    dsp_bench b;
    key_on_voice0(b, 0xC1);
    b.run(10);
    EXPECT_EQ(b.read(0x08), 2032 >> 4) << "the block plays out";
    while (b.read(0x7C) == 0) b.run();
    EXPECT_EQ(b.voice(0).env_mode, sdsp_env_release);
    EXPECT_EQ(b.read(0x08), 0);
    EXPECT_EQ(b.voice(0).output, 0);
}

// Level 0 only silences the voice: it still decodes from the loop address and still sets ENDX. The
// loop waits for sound again and is capped by ring_write, which counts one per frame.
TEST(SdspVoice, ASilentReleasedVoiceKeepsDecodingAndCanBeKeyedOnAgain) {
    dsp_bench b;
    key_on_voice0(b, 0xC1);
    while (b.read(0x7C) == 0) b.run();
    sdsp_voice& v = b.voice(0);
    ASSERT_EQ(v.level, 0);
    ASSERT_EQ(v.env_mode, sdsp_env_release);
    // Silent, it still walks its blocks (from the loop address on) and marks their ends.
    b.write(0x7C, 0x00);
    b.d()->regs[0x08] = 0x55;  // stray ENVX/OUTX values are overwritten each frame
    b.d()->regs[0x09] = 0x66;
    b.run(16);
    EXPECT_EQ(b.read(0x7C), 0x01);
    EXPECT_EQ(b.read(0x08), 0);
    EXPECT_EQ(b.read(0x09), 0);
    EXPECT_EQ(v.output, 0);
    b.write(0x4C, 0x01);
    b.run(2);
    EXPECT_EQ(v.env_mode, sdsp_env_attack) << "a key-on still starts it";
    while (v.output == 0 && b.d()->ring_write < 200) b.run();
    EXPECT_EQ(b.read(0x08), 2032 >> 4);
}

// One frame rewrites voice 3's ENVX and OUTX with 0. A key-on with pitch 0 still reaches attack
// and loads the directory's start address.
TEST(SdspVoice, AfterResetEnvxAndOutxReadZeroAndAKeyOnStillStartsAVoice) {
    dsp_bench b;
    b.d()->regs[0x38] = 0x55;  // stray ENVX/OUTX values are overwritten each frame
    b.d()->regs[0x39] = 0x66;
    b.run();
    EXPECT_EQ(b.read(0x38), 0);
    EXPECT_EQ(b.read(0x39), 0);
    b.directory_entry(0, 0x1000, 0x1000);
    b.write(0x6C, 0x20);
    b.write(0x34, 0x00);
    b.write(0x4C, 0x08);  // voice 3, pitch still 0
    b.run(2);
    EXPECT_EQ(b.voice(3).env_mode, sdsp_env_attack);
    EXPECT_EQ(b.voice(3).brr_addr, 0x1000);
}

TEST(SdspVoice, GaussianInterpolationOfAFlatSignal) {
    dsp_bench b;
    b.write(0x05, 0x00);
    b.write(0x07, 0x7F);  // direct gain level 2032
    b.write(0x6C, 0x20);
    sdsp_voice& v = b.voice(0);
    for (int16_t& s : v.buffer) s = 1000;
    // Fraction 0: 1000 x (370 + 1305 + 374) / 1024 per product, floored:
    // 361 + 1274 + 365 = 2000, >> 1 = 1000. Output 2032 x 1000 >> 11 = 992.
    sdsp_voice_step(b.d(), 0);
    EXPECT_EQ(v.output, 992);
    // ENVX is 2032 >> 4 = 127 and OUTX is 992 >> 7 = 7.
    EXPECT_EQ(b.read(0x08), 127);
    EXPECT_EQ(b.read(0x09), 7);
}

// On a parity-1 step the key-on is taken. The output uses the buffer from before the clear at the
// new level, and then the buffer is zeroed, so the next step outputs 0.
TEST(SdspVoice, KeyOnFramePlaysTheSampleTakenBeforeTheBufferIsCleared) {
    dsp_bench b;
    b.write(0x05, 0x00);
    b.write(0x07, 0x7F);  // direct gain: level 2032 in the key-on frame itself
    b.write(0x6C, 0x20);
    sdsp_voice& v = b.voice(0);
    for (int16_t& s : v.buffer) s = 1000;
    b.write(0x4C, 0x01);
    b.d()->parity = 1;
    sdsp_voice_step(b.d(), 0);
    EXPECT_EQ(v.output, 992) << "the old buffer's sample, at the new level";
    EXPECT_EQ(v.buffer[3], 0);
    b.d()->parity = 0;
    sdsp_voice_step(b.d(), 0);
    EXPECT_EQ(v.output, 0) << "the cleared buffer";
}

TEST(SdspVoice, FullScaleSamplesWrapInTheFirstThreeProducts) {
    dsp_bench b;
    b.write(0x05, 0x00);
    b.write(0x07, 0x7F);
    b.write(0x6C, 0x20);
    sdsp_voice& v = b.voice(0);
    for (int16_t& s : v.buffer) s = 16383;
    // 5919 + 20878 + 5983 = 32780 wraps to -32756; >> 1 = -16378.
    sdsp_voice_step(b.d(), 0);
    // 2032 x -16378 >> 11, floored, gives -16251.
    EXPECT_EQ(v.output, (2032 * -16378) >> 11);
}

// With NON bit 0 set, the reset noise value $C000 (-16384) replaces the interpolated sample: 2032
// x -16384 >> 11 = -16256.
TEST(SdspVoice, NoiseReplacesTheSample) {
    dsp_bench b;
    b.write(0x05, 0x00);
    b.write(0x07, 0x7F);
    b.write(0x6C, 0x20);
    b.write(0x3D, 0x01);
    sdsp_voice_step(b.d(), 0);
    EXPECT_EQ(b.voice(0).output, (2032 * -16384) >> 11);
}

TEST(SdspVoice, PitchModulationScalesByThePreviousVoice) {
    dsp_bench b;
    b.write(0x2D, 0x03);  // voices 0 and 1
    b.write(0x03, 0x10);  // voice 0 pitch $1000
    b.write(0x13, 0x10);  // voice 1 pitch $1000
    b.write(0x6C, 0x20);
    b.voice(0).output = 16384;  // as if voice 0 were louder than it is
    // Voice 0 has no previous voice: its bit is ignored.
    sdsp_voice_step(b.d(), 0);
    // PMON bit 0 is ignored, so the counter grows by the bare pitch: 0 + $1000.
    EXPECT_EQ(b.voice(0).counter, 0x1000);
    // Voice 1 reads voice 0's output of this frame.
    b.voice(0).output = 16384;
    sdsp_voice_step(b.d(), 1);
    // $1000 x ((16384 >> 4) + 1024) >> 10 = $2000.
    EXPECT_EQ(b.voice(1).counter, 0x2000);
    b.voice(0).output = -16384;
    sdsp_voice_step(b.d(), 1);
    // (16384 >> 4) = -1024: factor 0.
    EXPECT_EQ(b.voice(1).counter, 0x2000);
}

TEST(SdspVoice, MixAppliesVoiceAndMasterVolumes) {
    dsp_bench b;
    b.write(0x05, 0x00);
    b.write(0x07, 0x7F);
    b.write(0x00, 0x40);  // VOLL 64
    b.write(0x01, 0xC0);  // VOLR -64
    b.write(0x0C, 0x40);  // MVOL L 64
    b.write(0x1C, 0x7F);  // MVOL R 127
    b.write(0x6C, 0x20);
    for (int16_t& s : b.voice(0).buffer) s = 1000;
    b.run();
    // Voice output 992: left 992 x 64 >> 6 = 992, x 64 >> 7 = 496;
    // right -992 x 127 >> 7 = -985 (floored).
    EXPECT_EQ(b.newest().left, 496);
    EXPECT_EQ(b.newest().right, -985);
    // $60 sets the mute bit ($40) and keeps echo writes off ($20). Both sides of the mix then come
    // out 0.
    b.write(0x6C, 0x60);  // mute
    b.run();
    EXPECT_EQ(b.newest().left, 0);
    EXPECT_EQ(b.newest().right, 0);
}

}  // namespace
