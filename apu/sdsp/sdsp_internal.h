// Steps of the S-DSP frame shared between its source files.
#pragma once
#include <cstdint>

#include "apu/sdsp/sdsp.h"

inline int32_t sdsp_clamp16(int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// Little-endian word of the audio RAM; addresses wrap at 16 bits.
inline uint16_t sdsp_ram_word(const sdsp* dsp, uint16_t address) {
    return uint16_t(dsp->ram[address] | dsp->ram[uint16_t(address + 1)] << 8);
}

// Decodes the voice's next BRR block into its sample buffer.
void sdsp_brr_decode_block(sdsp* dsp, int x);
// Envelope timing of one frame: release every frame, direct gain, or the
// period of the current rate.
void sdsp_envelope_tick(sdsp_voice* v);
// Pitch, block decode, interpolation, keys and envelope of voice x for one frame.
void sdsp_voice_step(sdsp* dsp, int x);
// Every voice's step, mixed with the voice volumes.
void sdsp_voices_mix(sdsp* dsp, int32_t* left, int32_t* right);
// Adds the filtered echo to the frame and writes the echo buffer.
void sdsp_echo_run(sdsp* dsp, int32_t* left, int32_t* right);
