// Minimal form of the S-DSP entry points until the S-DSP is built: a plain
// register file, and every output frame is silence.
#include "apu/sdsp.h"

#include <cstdlib>
#include <cstring>

#include "persist/state_stream.h"

sdsp* sdsp_create(uint8_t* ram) {
    sdsp* dsp = static_cast<sdsp*>(std::calloc(1, sizeof(sdsp)));
    if (dsp != nullptr) dsp->ram = ram;
    return dsp;
}

void sdsp_free(sdsp* dsp) { std::free(dsp); }

void sdsp_reset(sdsp* dsp) {
    std::memset(dsp->regs, 0, sizeof dsp->regs);
    dsp->ring_write = 0;
    dsp->ring_read = 0;
}

uint8_t sdsp_read(sdsp* dsp, uint8_t reg) { return dsp->regs[reg & 0x7F]; }
void sdsp_write(sdsp* dsp, uint8_t reg, uint8_t value) { dsp->regs[reg & 0x7F] = value; }

void sdsp_run_sample(sdsp* dsp) {
    if (dsp->ring_write - dsp->ring_read >= sdsp_ring_frames) return;
    int16_t* frame = dsp->ring[dsp->ring_write % sdsp_ring_frames];
    frame[0] = 0;
    frame[1] = 0;
    dsp->ring_write += 1;
}

void sdsp_serialize(sdsp* dsp, state_stream* stream) {
    // The chunk's layout belongs to the S-DSP; this form keeps its size so the
    // save-state body stays in place, and carries the register file first.
    static uint8_t rest[sdsp_chunk_size - sizeof(((sdsp*)nullptr)->regs)];
    state_transfer(stream, dsp->regs, sizeof dsp->regs);
    std::memset(rest, 0, sizeof rest);
    state_transfer(stream, rest, sizeof rest);
}
