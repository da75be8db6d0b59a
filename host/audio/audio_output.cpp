/*
 * Plays emulated sound through one SDL device. The device thread's callback copies frames out of a
 * fixed mix block under the host lock, refilling it from the sound unit's ring through audio_pull.
 * audio_output_prepare sizes that block from the obtained rate and installs
 * audio_backpressure_wait as the host lock's deferred callback, which holds the emulation while
 * more than audio_queue_limit frames are queued. Streaming starts once the ring holds
 * audio_prime_frames and stops when it nearly drains, with silence in between. Device calls are
 * refused on a thread holding the host lock, keeping the order SDL device lock, then host lock.
 */
#include "host/audio/audio_output.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "apu/output/audio_pull.h"
#include "apu/output/audio_stats.h"
#include "apu/sdsp/sdsp.h"
#include "diagnostics/crash/crash_report.h"
#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "platform/host_lock.h"
#include "platform/clock.h"
#include "runtime/apu/apu.h"
#include "runtime/system/snes_system.h"

namespace {

constexpr int channels = 2;
constexpr int bytes_per_frame = channels * 2;

// device is 0 while none is open. obtained_rate is 0 when audio is off or no device opened.
SDL_AudioDeviceID device;
int obtained_rate;
int frames_per_block;
// The mix block and its read / end positions in frames; guarded by the host lock.
std::vector<int16_t> block;
int block_read, block_end;
// Set once the ring has primed. Cleared when fewer than 4 frames remain after a pull, or by
// audio_ring_reset.
uint8_t audio_streaming;
// Atomic because it is set on the device thread; it ensures the first-callback breadcrumb is
// logged only once.
std::atomic<int> first_callback_seen{0};
bool open_failure_warned;
bool close_at_exit_registered;

// An exit that bypasses the orderly shutdown (the X library's handler of an
// error on a window destroyed from outside, host_fatal) still runs the exit
// handlers and then the static destructors, the mix block's among them: the
// device thread must be stopped first, or its callback writes freed memory.
void close_at_exit() { audio_output_close(); }

sdsp* system_dsp() {
    if (!snes_sys || !snes_sys->apu) return nullptr;
    return snes_sys->apu->dsp;
}

// Runs under the host lock once the callback has used up the block. While streaming, or once the
// ring has primed, it pulls a full block. Otherwise it writes silence and records an underflow.
// Either way the whole block becomes readable from frame 0.
void refill_block() {
    sdsp* dsp = system_dsp();
    const uint32_t available = dsp ? sdsp_ring_available(dsp) : 0;
    if (dsp && (audio_streaming || available >= audio_prime_frames)) {
        audio_streaming = 1;
        audio_pull(block.data(), frames_per_block, channels);
        if (sdsp_ring_available(dsp) < 4) audio_streaming = 0;
    } else {
        std::memset(block.data(), 0, block.size() * sizeof(int16_t));
        audio_stats_underflow(available, (uint32_t)frames_per_block);
    }
    block_read = 0;
    block_end = frames_per_block;
}

// The host lock is never held here: the SDL device lock is taken by SDL
// around the callback, which then takes the host lock, so the main thread
// must take them in the same order.
bool device_call_allowed(const char* what) {
    // A nonzero lock_depth means this thread currently holds the host lock.
    if (host_thread_state().lock_depth == 0) return true;
    breadcrumb_log("audio: %s refused while the host lock is held", what);
    return false;
}

}  // namespace

void audio_output_prepare(int rate) {
    obtained_rate = rate;
    // At 32000 Hz this gives 32030*534/32040 = 533 frames per block; at 48000 Hz it gives 800.
    frames_per_block = (rate + 30) * 534 / 32040;
    if (frames_per_block < 1) frames_per_block = 1;
    block.assign((size_t)frames_per_block * channels, 0);
    block_read = block_end = 0;
    audio_streaming = 0;
    audio_set_output_rate(rate);
    audio_set_deferred_callback(audio_backpressure_wait);
}

void audio_output_release() {
    // The wait is unregistered first. With frames_per_block at 0, the callback's loop never runs
    // and it writes only silence.
    audio_set_deferred_callback(nullptr);
    block.clear();
    block_read = block_end = 0;
    frames_per_block = 0;
    obtained_rate = 0;
    audio_streaming = 0;
}

int audio_output_open(int frequency, int samples) {
    // With audio disabled nothing is opened: the rate stays 0 and the call still reports success.
    if (!g_config.enable_audio) {
        breadcrumb_log("audio disabled in config");
        obtained_rate = 0;
        return 1;
    }
    const int outputs = SDL_GetNumAudioDevices(0);
    breadcrumb_log("audio outputs: %d device(s)", outputs < 0 ? 0 : outputs);
    // Logs at most the first 8 device names.
    for (int i = 0; i < outputs && i < 8; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        breadcrumb_log("audio output[%d]: %s", i, name ? name : "(null)");
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16LSB;
    want.channels = channels;
    want.samples = (Uint16)samples;
    want.callback = audio_stream_callback;
    SDL_AudioSpec have{};
    // Only the frequency may differ from the request, so the block is sized from have.freq rather
    // than from frequency.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        // The game stays playable without sound: say so once and run silent.
        if (!open_failure_warned) {
            open_failure_warned = true;
            breadcrumb_log("audio device open FAILED: %s", SDL_GetError());
            std::printf("Failed to open audio device: %s (continuing without sound)\n",
                        SDL_GetError());
        }
        obtained_rate = 0;
        return 0;
    }
    audio_output_prepare(have.freq);
    // Registered at most once across reopenings, and marked as registered only if atexit succeeds.
    if (!close_at_exit_registered) close_at_exit_registered = std::atexit(close_at_exit) == 0;
    breadcrumb_log("audio device opened: freq=%d (want %d) ch=%d samples=%d frames_per_block=%d",
                   have.freq, frequency, have.channels, samples, frames_per_block);
    // SDL opens devices paused, so the callback cannot start before the block is prepared.
    SDL_PauseAudioDevice(device, 0);
    return 1;
}

int audio_output_close() {
    if (!device_call_allowed("close")) return 0;
    // Closing stops the callback thread before the block is released.
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    audio_output_release();
    return 1;
}

int audio_output_set_paused(int paused) {
    if (!device_call_allowed("pause")) return 0;
    if (device) SDL_PauseAudioDevice(device, paused ? 1 : 0);
    return 1;
}

int audio_output_active() { return device != 0; }
int audio_device_rate() { return obtained_rate; }
int audio_frames_per_block() { return frames_per_block; }

void audio_stream_callback(void*, uint8_t* stream, int length) {
    if (length <= 0) return;
    int expected = 0;
    if (first_callback_seen.compare_exchange_strong(expected, 1))
        breadcrumb_log("first audio callback (len=%d)", length);
    host_lock_mutex_lock();
    const int gain = mix_gain.load(std::memory_order_relaxed);
    int produced = 0;
    // Only whole stereo frames are copied, each pass taking as much of the block as fits. With
    // 533-frame blocks, a 2048-byte request (512 frames) leaves 21 frames, which the next callback
    // takes before refilling.
    while (produced + bytes_per_frame <= length && frames_per_block > 0) {
        if (block_read >= block_end) refill_block();
        const int frames = SDL_min(block_end - block_read, (length - produced) / bytes_per_frame);
        const uint8_t* source = (const uint8_t*)(block.data() + (size_t)block_read * channels);
        const int bytes = frames * bytes_per_frame;
        // At full gain the bytes are copied. Otherwise the destination is zeroed and SDL mixes the
        // block into it at the reduced gain.
        if (gain >= SDL_MIX_MAXVOLUME) {
            std::memcpy(stream + produced, source, (size_t)bytes);
        } else {
            std::memset(stream + produced, 0, (size_t)bytes);
            SDL_MixAudioFormat(stream + produced, source, AUDIO_S16LSB, (Uint32)bytes, gain);
        }
        block_read += frames;
        produced += bytes;
    }
    host_lock_mutex_unlock();
    // Any tail shorter than one frame, or the whole buffer when there is no block, is filled with
    // silence.
    if (produced < length) std::memset(stream + produced, 0, (size_t)(length - produced));
}

// Polls the ring once per millisecond, taking the host lock only to read it, until at most
// audio_queue_limit frames remain or audio_stall_wait_ms pass. On time-out it remembers the
// consumer's read position. Later calls then return at once while that position has not moved.
void audio_backpressure_wait() {
    host_thread_state_t& thread = host_thread_state();
    if (!thread.frame_carries_audio || !system_dsp()) return;
    const uint32_t start = platform_tick_ms();
    for (;;) {
        host_lock_mutex_lock();
        // Raised while the lock is held, so device_call_allowed refuses device calls on this
        // thread during the read.
        ++thread.lock_depth;
        sdsp* dsp = system_dsp();
        const uint32_t available = dsp ? sdsp_ring_available(dsp) : 0;
        const uint32_t read_count = dsp ? dsp->ring_read : 0;
        --thread.lock_depth;
        host_lock_mutex_unlock();
        if (available <= audio_queue_limit) {
            thread.stuck = 0;
            return;
        }
        // A consumer that has not moved since the last give-up is not waited for again.
        if (thread.stuck && read_count == thread.remembered_read_pos) return;
        thread.stuck = 0;
        if (platform_tick_ms() - start >= audio_stall_wait_ms) {
            thread.stuck = 1;
            thread.remembered_read_pos = read_count;
            return;
        }
        platform_sleep_ms(1);
    }
}

void audio_ring_reset() {
    host_lock_mutex_lock();
    audio_streaming = 0;
    // block_end equal to block_read makes the callback refill on its next pass. With streaming
    // cleared, it plays silence until the ring primes again. The wait then runs directly, but only
    // outside the host lock and on a frame that carries audio.
    block_end = block_read;
    host_lock_mutex_unlock();
    host_thread_state_t& thread = host_thread_state();
    if (thread.lock_depth == 0 && thread.frame_carries_audio) audio_deferred_callback_run();
}
