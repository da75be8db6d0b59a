/*
 * These tests drive the audio output path with a synthetic producer. The fixture builds an S-DSP
 * over 64 KiB of ARAM, places it in a snes_system, points the global snes_sys at it, and prepares
 * the output for 32040 Hz. fill writes stereo frames into the DSP ring, with the right channel
 * negated so the channels can be told apart. request calls audio_stream_callback as an SDL device
 * thread would, with 4 bytes per frame. The globals these tests change (snes_sys, mix_gain,
 * host_thread_state, g_config and environment variables) are put back in TearDown or at the end of
 * the test that changes them.
 */
#include "host/audio/audio_output.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apu/output/audio_stats.h"
#include "apu/sdsp/sdsp.h"
#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "platform/host_lock.h"
#include "runtime/apu/apu.h"
#include "runtime/system/snes_system.h"
#include "tests/support/test_paths.h"

namespace {

// A system whose S-DSP ring the test fills by hand: the synthetic producer.
class AudioOutput : public ::testing::Test {
protected:
    std::vector<uint8_t> aram = std::vector<uint8_t>(65536);
    sdsp* dsp = nullptr;
    std::unique_ptr<snes_apu> apu = std::make_unique<snes_apu>();
    snes_system sys{};
    snes_system* saved_sys = nullptr;

    void SetUp() override {
        // The host lock is created before anything else, because the tests below take and release
        // it.
        ASSERT_EQ(host_lock_create(), 1);
        dsp = sdsp_create(aram.data());
        ASSERT_NE(dsp, nullptr);
        apu->dsp = dsp;
        sys.apu = apu.get();
        saved_sys = snes_sys;
        // The previous system is kept so that TearDown can restore the global.
        snes_sys = &sys;
        // At 128 the output equals the ring's value (6400 in, 6400 out), and 64 halves it.
        mix_gain = 128;
        audio_output_prepare(32040);
    }
    void TearDown() override {
        audio_output_release();
        snes_sys = saved_sys;
        sdsp_free(dsp);
        host_thread_state() = host_thread_state_t{};
        mix_gain = 128;
    }
    void fill(uint32_t frames, int16_t value) {
        for (uint32_t i = 0; i < frames; ++i) {
            // ring_write keeps counting up; only the masked index wraps within the ring.
            sdsp_frame& f = dsp->ring[dsp->ring_write & sdsp_ring_mask];
            f.left = value;
            f.right = (int16_t)-value;
            dsp->ring_write += 1;
        }
    }
    std::vector<int16_t> request(int frames) {
        // The buffer is prefilled with 7777 so that any sample the callback leaves untouched is
        // visible.
        std::vector<int16_t> out(2 * (size_t)frames, 7777);
        audio_stream_callback(nullptr, (uint8_t*)out.data(), frames * 4);
        return out;
    }
};

TEST_F(AudioOutput, BlockSizeFollowsTheObtainedRate) {
    EXPECT_EQ(audio_frames_per_block(), 534);
    audio_output_prepare(48000);
    // At 48000 Hz this is 48030 * 534 / 32040, which is 800 after integer division.
    EXPECT_EQ(audio_frames_per_block(), (48000 + 30) * 534 / 32040);
}

TEST_F(AudioOutput, WaitsForThePrimingLevelBeforeStreaming) {
    // This is one frame below the priming level, so the callback must output silence and count an
    // underflow.
    fill(audio_prime_frames - 1, 6400);
    const uint64_t underflows = audio_stats.underflows;
    const uint32_t read_before = dsp->ring_read;
    const std::vector<int16_t> silent = request(534 * 3);
    for (int16_t s : silent) ASSERT_EQ(s, 0);
    EXPECT_EQ(dsp->ring_read, read_before) << "nothing taken below the priming level";
    EXPECT_GT(audio_stats.underflows, underflows);

    audio_ring_reset();  // drop the silent block
    fill(1, 6400);
    request(534 * 3);  // the resampler fades in before it takes from the ring
    EXPECT_GT(dsp->ring_read, read_before) << "2,136 frames start the stream";
}

TEST_F(AudioOutput, GainScalesThroughTheMixingPath) {
    // 6000 frames are enough to cover the 1068 frames of fade-in and the measured requests that
    // follow.
    fill(6000, 6400);
    request(534 * 2);  // past the fade-in
    std::vector<int16_t> full = request(100);
    EXPECT_EQ(full[0], 6400);
    EXPECT_EQ(full[1], -6400);
    mix_gain = 64;
    std::vector<int16_t> half = request(100);
    // 6400 * 64 / 128 = 3200, and the right channel stays negated.
    EXPECT_EQ(half[0], 3200);
    EXPECT_EQ(half[1], -3200);
    mix_gain = 0;
    std::vector<int16_t> muted = request(100);
    for (int16_t s : muted) ASSERT_EQ(s, 0);
}

TEST_F(AudioOutput, RequestWithoutWholeFramesIsZeroFilled) {
    // 6 bytes is one and a half 4-byte frames, and every byte is still cleared.
    std::vector<uint8_t> out(6, 0xAA);
    audio_stream_callback(nullptr, out.data(), 6);
    for (uint8_t b : out) EXPECT_EQ(b, 0);
    audio_stream_callback(nullptr, out.data(), 0);  // nothing asked, nothing touched
}

TEST_F(AudioOutput, StalledConsumerIsWaitedForOnceThenSkipped) {
    host_thread_state_t& thread = host_thread_state();
    // With 5000 frames queued, the first wait records the read position and marks the producer
    // stuck.
    thread.frame_carries_audio = 1;
    fill(5000, 100);
    audio_backpressure_wait();
    EXPECT_EQ(thread.stuck, 1);
    EXPECT_EQ(thread.remembered_read_pos, dsp->ring_read);
    audio_backpressure_wait();  // read count unchanged: returns at once, still stuck
    EXPECT_EQ(thread.stuck, 1);
    sdsp_ring_consume(dsp, 2000);
    audio_backpressure_wait();
    // Waiting again after 2000 frames are consumed clears stuck, so the limit lies above 3000
    // queued frames and at or below 5000.
    EXPECT_EQ(thread.stuck, 0) << "3,000 queued frames are below the limit";
}

TEST_F(AudioOutput, NoWaitWithoutAudioInTheFrame) {
    fill(8000, 100);
    // Even with 8000 frames queued, a frame without audio never waits.
    host_thread_state().frame_carries_audio = 0;
    audio_backpressure_wait();
    EXPECT_EQ(host_thread_state().stuck, 0);
}

TEST_F(AudioOutput, DeviceCallsAreRefusedUnderTheHostLock) {
    host_audio_lock();
    // While the lock is held, pause and close return 0; after it is released, pause succeeds.
    EXPECT_EQ(audio_output_set_paused(1), 0);
    EXPECT_EQ(audio_output_close(), 0);
    host_audio_unlock();
    EXPECT_EQ(audio_output_set_paused(1), 1);
}

TEST_F(AudioOutput, NoDeviceRunsSilentInsteadOfFailing) {
    const host_config saved = g_config;
    g_config.enable_audio = 1;
    // The audio subsystem is not started: no device can open.
    EXPECT_EQ(audio_output_open(44100, 1024), 0);
    EXPECT_EQ(audio_output_active(), 0);
    EXPECT_EQ(audio_device_rate(), 0);
    EXPECT_EQ(audio_output_open(44100, 1024), 0) << "a second attempt warns no more";
    g_config.enable_audio = 0;
    // With audio disabled, the open request counts as success.
    EXPECT_EQ(audio_output_open(44100, 1024), 1) << "audio off is no failure";
    g_config = saved;
}

// The disk driver writes what the callback produced: a loud ring must reach
// the file as non-silent samples.
TEST_F(AudioOutput, DiskDriverReceivesTheStream) {
    const std::string path = test_temp_dir("audio_disk") + "/out.raw";
    // These are set before SDL_InitSubSystem, because SDL chooses the audio driver and its options
    // at that point.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    const host_config saved = g_config;
    g_config.enable_audio = 1;
    host_audio_lock();
    // The ring is filled while the host audio lock is held.
    fill(8000, 6400);
    host_audio_unlock();
    ASSERT_EQ(audio_output_open(32040, 512), 1);
    EXPECT_EQ(audio_output_active(), 1);
    // This gives the device thread time to write blocks to the file before it is closed.
    SDL_Delay(200);
    ASSERT_EQ(audio_output_close(), 1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_config = saved;
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    std::string bytes;
    ASSERT_TRUE(read_file_bytes(path, &bytes));
    ASSERT_GE(bytes.size(), 4000u);
    const int16_t* samples = (const int16_t*)bytes.data();
    int loud = 0;
    // Only left-channel samples can equal exactly 6400, because the right channel carries -6400.
    for (size_t i = 0; i < bytes.size() / 2; ++i) loud += samples[i] == 6400;
    EXPECT_GT(loud, 100);
}

}  // namespace
