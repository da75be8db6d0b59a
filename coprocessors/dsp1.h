// Minimal form of the DSP-1 entry points until the DSP-1 is built.
#pragma once
#include <cstdint>

struct state_stream;

constexpr uint32_t dsp1_chunk_size = 716;

struct dsp1 {
    uint64_t last_clock;             // master clock the chip has run to
    uint8_t chunk[dsp1_chunk_size];  // save-chunk bytes, carried unchanged
};

dsp1* dsp1_create();
void dsp1_free(dsp1* chip);
// 1 when a firmware image was loaded; this form never finds one.
int dsp1_load_firmware(dsp1* chip, const char* rom_path);
void dsp1_reset(dsp1* chip);
void dsp1_sync_clock(dsp1* chip, uint64_t clock);
// select: 0 data register, 1 status register.
uint8_t dsp1_read(dsp1* chip, uint8_t select);
void dsp1_write(dsp1* chip, uint8_t select, uint8_t value);
void dsp1_run(dsp1* chip, uint64_t target);
void dsp1_serialize(dsp1* chip, state_stream* stream);
