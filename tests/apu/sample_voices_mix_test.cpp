// The sample-voice mixer: channel mapping, pitch, loops, volume and freeing.
#include <gtest/gtest.h>

#include <vector>

#include "apu/output/sample_voices.h"

namespace {

// sample_voices and sample_slots are global arrays, so TearDown stops every voice and empties
// every slot after each test.
class SampleVoices : public ::testing::Test {
protected:
    void TearDown() override {
        sample_voices_stop_all();
        for (sample_slot& s : sample_slots) s = sample_slot{};
    }
    // A mono ramp slot: frame i holds value i x 10.
    void ramp_slot(int slot, uint32_t frames, uint32_t rate) {
        ramp.resize(frames);
        for (uint32_t i = 0; i < frames; ++i) ramp[i] = int16_t(i * 10);
        // Slot numbers are 1-based, so slot n is stored at index n - 1. The slot points into the
        // fixture's ramp vector, which must stay alive while voices play it.
        sample_slots[slot - 1] = sample_slot{ramp.data(), frames, rate, 1};
    }
    std::vector<int16_t> ramp;
};

TEST_F(SampleVoices, StereoSlotIntoMonoOutputAveragesBeforeTheVolume) {
    static const int16_t stereo[2] = {1001, 2000};
    sample_slots[0] = sample_slot{stereo, 1, 32000, 2};
    sample_voices[0] = sample_voice{1, 0, 50, 0, 0, 0, 0};
    int16_t out[1] = {10};
    sample_voices_mix(out, 1, 32000, 1);
    // The stereo frame is averaged with integer division, 3001 / 2 = 1500; volume 50 halves it to
    // 750, which is added to the existing 10.
    EXPECT_EQ(out[0], 10 + 1500 * 50 / 100);
}

TEST_F(SampleVoices, DoublePitchAdvancesTwoSourceFramesPerOutputFrame) {
    ramp_slot(1, 100, 32000);
    sample_voices[0] = sample_voice{1, 0, 100, 2048, 0, 0, 0};
    std::vector<int16_t> out(2 * 5, 0);
    sample_voices_mix(out.data(), 5, 32000, 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[2 * i], i * 20);
        EXPECT_EQ(out[2 * i + 1], i * 20);  // a mono slot feeds both sides
    }
    // The position is 32.32 fixed point: the upper 32 bits are the source frame, 5 output frames x
    // 2 = 10.
    EXPECT_EQ(sample_voices[0].position >> 32, 10u);
}

TEST_F(SampleVoices, HalfPitchInterpolatesBetweenFrames) {
    ramp_slot(1, 100, 32000);
    sample_voices[0] = sample_voice{1, 0, 100, 512, 0, 0, 0};
    std::vector<int16_t> out(2 * 3, 0);
    sample_voices_mix(out.data(), 3, 32000, 2);
    EXPECT_EQ(out[0], 0);
    // At pitch 512 the second output frame sits halfway between source frames 0 and 10, so it
    // interpolates to 5.
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(out[4], 10);
}

TEST_F(SampleVoices, LoopWrapsByItsLength) {
    ramp_slot(1, 300, 32000);
    // The fields used here are slot 1, position 195, volume 100, pitch 10240 (ten frames per
    // output frame), looping on, loop start 100 and loop end 200.
    sample_voices[0] = sample_voice{1, uint64_t(195) << 32, 100, 10240, 1, 100, 200};
    int16_t out[2] = {0, 0};
    sample_voices_mix(out, 1, 32000, 2);  // 195 + 10 = 205 -> 105
    EXPECT_EQ(out[0], 1950);
    EXPECT_EQ(sample_voices[0].position >> 32, 105u);
    // Wrapping keeps the voice on its slot, so the loop goes on playing.
    EXPECT_EQ(sample_voices[0].slot, 1);
}

TEST_F(SampleVoices, LoopEndPastTheDataFreesTheVoiceAtTheLastFrame) {
    ramp_slot(1, 50, 32000);
    sample_voices[0] = sample_voice{1, uint64_t(48) << 32, 100, 1024, 1, 10, 500};
    std::vector<int16_t> out(2 * 4, 0);
    sample_voices_mix(out.data(), 4, 32000, 2);
    EXPECT_EQ(out[0], 480);
    EXPECT_EQ(out[2], 490);  // the last frame is used as it is
    EXPECT_EQ(out[4], 0);
    // The loop end lies past the 50 frames of data, so the voice stops at frame 49 and its slot is
    // cleared instead of wrapping.
    EXPECT_EQ(sample_voices[0].slot, 0);
}

TEST_F(SampleVoices, VolumeTwoHundredDoublesAndTheSumClamps) {
    static const int16_t loud[1] = {20000};
    sample_slots[4] = sample_slot{loud, 1, 32000, 1};
    sample_voices[2] = sample_voice{5, 0, 200, 0, 0, 0, 0};
    int16_t out[2] = {-100, -30000};
    sample_voices_mix(out, 1, 32000, 2);
    // Volume 200 turns 20000 into 40000. Added to -100 this gives 39900, which clamps to 32767; on
    // the other side -30000 + 40000 = 10000.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 10000);
    EXPECT_EQ(sample_voices[2].slot, 0);  // one frame, played through
}

TEST_F(SampleVoices, BadSlotsFreeTheVoiceAndBadBlocksChangeNothing) {
    // Slot 65 and the empty slot 3 both free their voice without adding anything to the output.
    sample_voices[0] = sample_voice{65, 0, 100, 0, 0, 0, 0};
    sample_voices[1] = sample_voice{3, 0, 100, 0, 0, 0, 0};  // empty slot
    int16_t out[2] = {7, 8};
    sample_voices_mix(out, 1, 32000, 2);
    EXPECT_EQ(sample_voices[0].slot, 0);
    EXPECT_EQ(sample_voices[1].slot, 0);
    EXPECT_EQ(out[0], 7);

    ramp_slot(1, 10, 32000);
    sample_voices[0] = sample_voice{1, uint64_t(5) << 32, 100, 0, 0, 0, 0};
    struct bad_block {
        int frames, rate, channels;
    };
    // Zero frames, rates outside 8,000 to 192,000 Hz and three channels are each rejected: the
    // block is left untouched and the voice's position stays at frame 5.
    for (bad_block b : {bad_block{0, 32000, 2}, bad_block{1, 7999, 2}, bad_block{1, 192001, 2},
                        bad_block{1, 32000, 3}}) {
        int16_t block[3] = {1, 2, 3};
        sample_voices_mix(block, b.frames, b.rate, b.channels);
        EXPECT_EQ(block[0], 1);
        EXPECT_EQ(sample_voices[0].position >> 32, 5u);
    }
}

}  // namespace
