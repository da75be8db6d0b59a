// The S-DSP output ring as its consumers see it: fill, peek, consume, and
// the write position that run-ahead moves back over hidden frames.
#include <cstring>

#include "apu/apu_events.h"
#include "apu/sdsp/sdsp.h"
#include "platform/host_lock.h"
#include "runtime/apu/apu.h"
#include "runtime/system/snes_system.h"

// Read and write are free-running counters that are masked only on access, so their unsigned
// difference stays the frame count even after the 32-bit values wrap.
uint32_t sdsp_ring_available(const sdsp* dsp) { return dsp->ring_write - dsp->ring_read; }

void sdsp_ring_peek(const sdsp* dsp, uint32_t offset, int16_t* left, int16_t* right) {
    // Offset 0 is the oldest unread frame. The offset is not checked against sdsp_ring_available.
    const sdsp_frame& f = dsp->ring[(dsp->ring_read + offset) & sdsp_ring_mask];
    *left = f.left;
    *right = f.right;
}

void sdsp_ring_consume(sdsp* dsp, uint32_t n) {
    const uint32_t available = dsp->ring_write - dsp->ring_read;
    // The request is cut down to what is available, and the stats are told only when at least one
    // frame is consumed.
    const uint32_t k = n < available ? n : available;
    if (k == 0) return;
    dsp->ring_read += k;
    audio_stats_consume(k);
}

uint32_t sdsp_ring_write_pos(const sdsp* dsp) { return dsp != nullptr ? dsp->ring_write : 0; }

void sdsp_ring_set_write_pos(sdsp* dsp, uint32_t w) {
    if (dsp == nullptr) return;
    // A position behind the read counter is pulled up to it. With read at 100 and w at 90, the
    // signed difference is -10, so write becomes 100 and no frames are left to read.
    dsp->ring_write = int32_t(w - dsp->ring_read) < 0 ? dsp->ring_read : w;
}

void sdsp_ring_save(const sdsp* dsp, sdsp_ring_state* state) {
    if (dsp == nullptr || state == nullptr) return;
    // The whole ring is copied with both counters, so a restore brings back the unread frames as
    // well.
    std::memcpy(state->ring, dsp->ring, sizeof state->ring);
    state->ring_write = dsp->ring_write;
    state->ring_read = dsp->ring_read;
}

void sdsp_ring_restore(sdsp* dsp, const sdsp_ring_state* state) {
    if (dsp == nullptr || state == nullptr) return;
    std::memcpy(dsp->ring, state->ring, sizeof dsp->ring);
    dsp->ring_write = state->ring_write;
    dsp->ring_read = state->ring_read;
}

namespace {

sdsp* system_dsp() {
    if (snes_sys == nullptr || snes_sys->apu == nullptr) return nullptr;
    return snes_sys->apu->dsp;
}

}  // namespace

uint32_t audio_ring_write_pos_get() {
    // The host audio lock is held across both the lookup of the system DSP and the access to it.
    host_audio_lock();
    uint32_t w = sdsp_ring_write_pos(system_dsp());
    host_audio_unlock();
    return w;
}

void audio_ring_write_pos_set(uint32_t w) {
    host_audio_lock();
    sdsp_ring_set_write_pos(system_dsp(), w);
    host_audio_unlock();
}
