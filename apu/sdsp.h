// Minimal form of the S-DSP entry points until the S-DSP is built.
#pragma once
#include <cstdint>

struct state_stream;

constexpr uint32_t sdsp_ring_frames = 8192;
constexpr uint32_t sdsp_chunk_size = 33664;

struct sdsp {
    uint8_t* ram;                          // the audio RAM it is bound to
    uint8_t regs[128];
    int16_t ring[sdsp_ring_frames][2];     // stereo output frames
    uint32_t ring_write;                   // free-running
    uint32_t ring_read;
};

sdsp* sdsp_create(uint8_t* ram);
void sdsp_free(sdsp* dsp);
void sdsp_reset(sdsp* dsp);
uint8_t sdsp_read(sdsp* dsp, uint8_t reg);
void sdsp_write(sdsp* dsp, uint8_t reg, uint8_t value);
// Produces one output frame into the ring.
void sdsp_run_sample(sdsp* dsp);
void sdsp_serialize(sdsp* dsp, state_stream* stream);
