// Sample-voice mixer: up to eight host-side PCM voices mixed on top of the
// emulated sound in every audio block.
#pragma once
#include <cstdint>

constexpr int sample_slot_count = 64;   // slots are numbered 1-64
constexpr int sample_voice_count = 8;

struct sample_slot {
    const int16_t* data;  // interleaved frames; null = empty slot
    uint32_t frames;
    uint32_t rate;        // Hz
    uint32_t channels;    // 1 or 2
};

struct sample_voice {
    int32_t slot;         // 0 = free, 1-64 = the slot played
    uint64_t position;    // source frame, fixed point 32.32
    int32_t volume;       // percent, 100 = unity
    int32_t pitch;        // 1,024 = the slot's own rate; <= 0 counts as 1,024
    int32_t loop;
    uint32_t loop_start;  // frame
    uint32_t loop_end;    // frame, exclusive
};

// Filled under the host lock by whoever provides sounds; index = slot - 1.
extern sample_slot sample_slots[sample_slot_count];
extern sample_voice sample_voices[sample_voice_count];

// Adds the playing voices into `frames` frames of `channels` interleaved
// samples at `rate` Hz. Called by the audio pull under the host lock.
void sample_voices_mix(int16_t* buffer, int frames, int rate, int channels);
// Frees every voice, under the host lock.
void sample_voices_stop_all();
