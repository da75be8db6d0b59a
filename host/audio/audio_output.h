// The audio output: an SDL playback device whose callback pulls resampled
// blocks from the sound unit under the host lock, and the back-pressure wait
// that holds the emulation back while too much sound is queued.
#pragma once
#include <cstdint>

#include "apu/output/audio_pull.h"  // audio_output_rate: the rate the resampler produces for

constexpr uint32_t audio_prime_frames = 2136;     // resampler's target fill
constexpr uint32_t audio_queue_limit = 4096;      // back-pressure threshold
constexpr uint32_t audio_stall_wait_ms = 250;

// Opens the default playback device (s16, two channels, `frequency` Hz)
// when EnableAudio is on. Without a device it warns once and the program
// runs silent (returns 0 then; 1 when sound flows or audio is disabled).
int audio_output_open(int frequency, int samples);
// Stops and closes the device. Must not be called while the calling thread
// holds the host lock (the SDL device lock is taken inside the callback
// before the host lock); returns 0 and does nothing then.
int audio_output_close();
// Pauses or resumes the device under the same rule as audio_output_close.
int audio_output_set_paused(int paused);
// True while a device is open.
int audio_output_active();
// The device's obtained rate; 0 without a device (audio off or none found).
int audio_device_rate();
int audio_frames_per_block();

// The SDL callback: fills `length` bytes of s16 stereo.
void audio_stream_callback(void* user, uint8_t* stream, int length);
// Registered as the deferred callback of the host lock.
void audio_backpressure_wait();
// Drops the rest of the current block and stops streaming until the ring
// primes again.
void audio_ring_reset();

// Sets up the mix block without a device (tests and the benchmark drive the
// callback directly). frames_per_block from the rate as the device would.
void audio_output_prepare(int rate);
void audio_output_release();
