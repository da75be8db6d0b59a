// What the host's audio callback pulls: the resampled S-DSP output with the
// MSU-1 track and the sample voices mixed on top, and the small audio
// settings the host and run-ahead change.
#pragma once
#include <cstdint>

extern uint8_t audio_suppressed;  // run-ahead's hidden frames: no audio output

// Fills `frames` interleaved frames (the host passes 2 channels) under the
// host lock. Called only from the audio callback.
void audio_pull(int16_t* buffer, int frames, int channels);

// Stored when 8,000 <= hz <= 192,000; other values are ignored.
void audio_set_output_rate(double hz);
double audio_output_rate();

// Sets the suppress flag (and the S-DSP's, under the host lock, when the
// system's APU exists).
void audio_set_suppressed(uint8_t flag);

// The callback the host lock's outermost unlock runs (the back-pressure
// wait); null clears it.
using audio_deferred_fn = void (*)();
void audio_set_deferred_callback(audio_deferred_fn fn);
// Runs it once, unless none is registered, audio is suppressed, or this
// thread is already inside it.
void audio_deferred_callback_run();
