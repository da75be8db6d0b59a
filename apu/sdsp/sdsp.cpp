// The S-DSP object: creation and reset, the register file and what each
// write changes, one output frame, and the save chunk.
#include "apu/sdsp/sdsp.h"

#include <cstdlib>
#include <cstring>

#include "apu/apu_events.h"
#include "apu/sdsp/sdsp_internal.h"
#include "apu/sdsp/sdsp_shadow.h"
#include "persist/stream/state_stream.h"

namespace {

// x is the voice 0-7 (the register's high nibble), reg its low nibble 0-9.
void write_voice_register(sdsp* dsp, int x, int reg, uint8_t value) {
    sdsp_voice& v = dsp->voice[x];
    switch (reg) {
    case 0x0: v.vol_left = int8_t(value); break;
    case 0x1: v.vol_right = int8_t(value); break;
    // PITCH is 14 bits: a low-byte write keeps bits 8-13, a high-byte write keeps the low byte and
    // drops its own top two bits.
    case 0x2: v.pitch = uint16_t((v.pitch & 0x3F00) | value); break;
    case 0x3: v.pitch = uint16_t(((value << 8) | (v.pitch & 0xFF)) & 0x3FFF); break;
    case 0x4: v.srcn = value; break;
    case 0x5:
        // Attack rate r picks period entry 2r+1 and decay rate r entry 2r+16; bit 7 set selects
        // ADSR, turning GAIN off.
        v.attack_period = sdsp_rate_period[(value & 0x0F) * 2 + 1];
        v.decay_period = sdsp_rate_period[((value >> 4) & 7) * 2 + 16];
        v.gain_in_use = (value & 0x80) ? 0 : 1;
        break;
    case 0x6:
        v.sustain_period = sdsp_rate_period[value & 0x1F];
        // Sustain level s gives boundary (s+1)*256 on the 0-2047 scale: 0 gives 256, 7 gives
        // 2,048.
        v.sustain_boundary = uint16_t(((value >> 5) + 1) * 256);
        break;
    case 0x7:
        // Only the fields of the chosen form change: a direct level (0x7F gives 2,032) or mode and
        // rate.
        v.direct_gain = (value & 0x80) ? 0 : 1;
        if (value & 0x80) {
            v.gain_mode = (value >> 5) & 3;
            v.gain_period = sdsp_rate_period[value & 0x1F];
        } else {
            v.direct_gain_level = uint16_t((value & 0x7F) * 16);
        }
        break;
    default:  // ENVX, OUTX and the unused slots keep only the byte
        break;
    }
}

void write_global_register(sdsp* dsp, uint8_t reg, uint8_t value) {
    switch (reg) {
    case 0x0C: dsp->mvol_left = int8_t(value); break;
    case 0x1C: dsp->mvol_right = int8_t(value); break;
    case 0x2C: dsp->evol_left = int8_t(value); break;
    case 0x3C: dsp->evol_right = int8_t(value); break;
    case 0x4C:
        // Each write sets all eight pending flags, so a 0 bit clears a voice's flag.
        for (int x = 0; x < 8; ++x) dsp->voice[x].key_on = (value >> x) & 1;
        break;
    case 0x5C:
        for (int x = 0; x < 8; ++x) dsp->voice[x].key_off = (value >> x) & 1;
        break;
    case 0x6C:
        dsp->soft_reset = (value >> 7) & 1;
        dsp->mute = (value >> 6) & 1;
        dsp->echo_writes = (value & 0x20) ? 0 : 1;
        dsp->noise_period = sdsp_rate_period[value & 0x1F];
        break;
    case 0x0D: dsp->efb = int8_t(value); break;
    case 0x2D:
        for (int x = 0; x < 8; ++x) dsp->voice[x].pitch_mod = (value >> x) & 1;
        break;
    case 0x3D:
        for (int x = 0; x < 8; ++x) dsp->voice[x].noise = (value >> x) & 1;
        break;
    case 0x4D:
        for (int x = 0; x < 8; ++x) dsp->voice[x].echo = (value >> x) & 1;
        break;
    case 0x5D: dsp->dir_base = uint16_t(value << 8); break;
    case 0x6D: dsp->esa_base = uint16_t(value << 8); break;
    case 0x7D: {
        uint16_t length = uint16_t((value & 15) * 512);
        // EDL steps are 512 frames of 4 bytes; 0 becomes one frame, holding the echo offset at the
        // ESA base.
        dsp->echo_length = length != 0 ? length : 1;
        break;
    }
    default:
        break;
    }
}

void noise_step(sdsp* dsp) {
    if (dsp->noise_period == 0) return;
    dsp->noise_counter = uint16_t(dsp->noise_counter + 1);
    if (dsp->noise_counter < dsp->noise_period) return;
    dsp->noise_counter = 0;
    int32_t v = dsp->noise_value;
    // Feedback (bit 0 xor bit 1) fills bits 14-15 so the value stays a sign-extended 15-bit
    // number.
    int32_t feedback = ((v ^ (v >> 1)) & 1) ? 0xC000 : 0;
    dsp->noise_value = int16_t(feedback | ((v >> 1) & 0x3FFF));
}

void ring_store(sdsp* dsp, int32_t left, int32_t right) {
    // A full ring keeps its unread frames and drops the new one; statistics see every frame either
    // way. Masking works because 8,192 is a power of two.
    const bool dropped = dsp->ring_write - dsp->ring_read >= sdsp_ring_frames;
    if (!dropped) {
        dsp->ring[dsp->ring_write & sdsp_ring_mask] = {int16_t(left), int16_t(right)};
        dsp->ring_write += 1;
    }
    audio_stats_sample(int16_t(left), int16_t(right), dropped, dsp->ring_write - dsp->ring_read);
}

// A loaded chunk may come from a damaged file: keep every index that selects
// memory, and every value the steps assume bounded, inside its range.
void bound_loaded_state(sdsp* dsp) {
    dsp->fir_index &= 7;
    dsp->parity &= 1;
    for (sdsp_voice& v : dsp->voice) {
        v.pitch &= 0x3FFF;
        if (v.level > 2047) v.level = 2047;
        v.gain_mode &= 3;
        v.block_flags &= 3;
        if (v.env_mode != sdsp_env_attack && v.env_mode != sdsp_env_decay && v.env_mode != sdsp_env_sustain)
            v.env_mode = sdsp_env_release;
    }
    // More than 8,192 unread frames cannot be held, so the read position moves up to leave exactly
    // 8,192.
    if (dsp->ring_write - dsp->ring_read > sdsp_ring_frames) dsp->ring_read = dsp->ring_write - sdsp_ring_frames;
}

}  // namespace

sdsp* sdsp_create(uint8_t* ram) {
    sdsp* dsp = static_cast<sdsp*>(std::calloc(1, sizeof(sdsp)));
    if (dsp == nullptr) return nullptr;
    dsp->ram = ram;
    dsp->shadow = sdsp_shadow_create();
    return dsp;
}

void sdsp_free(sdsp* dsp) {
    if (dsp == nullptr) return;
    sdsp_shadow_free(dsp->shadow);
    std::free(dsp);
}

void sdsp_reset(sdsp* dsp) {
    // suppressed, ram and shadow lie before the chunk; the memset clears from regs to its end,
    // ring and counters included.
    dsp->suppressed = 0;
    std::memset(&dsp->regs, 0, sdsp_chunk_size);
    dsp->regs[0x7C] = 0xFF;
    // The state FLG = $E0 describes, although the register byte reads 0: the
    // voices stay silent until the sound program writes FLG.
    dsp->mute = 1;
    dsp->soft_reset = 1;
    // A nonzero seed keeps the noise shifting, since 0 would stay 0. Length and countdown 1 keep
    // the echo at the ESA base until EDL is written.
    dsp->noise_value = int16_t(0xC000);
    dsp->echo_length = 1;
    dsp->echo_countdown = 1;
}

uint8_t sdsp_read(sdsp* dsp, uint8_t reg) { return dsp->regs[reg & 0x7F]; }

void sdsp_write(sdsp* dsp, uint8_t reg, uint8_t value) {
    apu_stats_dsp_write(reg, value);
    // Statistics get the unmasked register; $80-$FF then alias $00-$7F.
    reg &= 0x7F;
    if (reg == 0x7C) {  // ENDX: any write clears it
        dsp->regs[0x7C] = 0;
        return;
    }
    dsp->regs[reg] = value;
    const int low = reg & 0x0F;
    // The byte is stored before decoding: low nibbles 0-9 go to the voice, F to FIR tap reg>>4,
    // the rest to global state.
    if (low <= 0x09) write_voice_register(dsp, reg >> 4, low, value);
    else if (low == 0x0F) dsp->fir_coef[reg >> 4] = int8_t(value);
    else write_global_register(dsp, reg, value);
}

void sdsp_run_sample(sdsp* dsp) {
    int32_t left;
    int32_t right;
    sdsp_voices_mix(dsp, &left, &right);
    // MVOL is a signed fraction of 128: 10,000 at MVOL 64 gives 5,000.
    left = sdsp_clamp16((left * dsp->mvol_left) >> 7);
    right = sdsp_clamp16((right * dsp->mvol_right) >> 7);
    // The shadow mixer sees the post-volume frame; echo then adds its FIR output and may write
    // feedback before mute, which silences only the output.
    if (dsp->shadow != nullptr) sdsp_shadow_process(dsp->shadow, dsp, left, right, &left, &right);
    sdsp_echo_run(dsp, &left, &right);
    if (dsp->mute) left = right = 0;
    noise_step(dsp);
    // Suppressed frames still advance every state but are neither stored nor counted.
    if (!dsp->suppressed) ring_store(dsp, left, right);
    dsp->parity = uint8_t(1 - dsp->parity);
}

void sdsp_serialize(sdsp* dsp, state_stream* stream) {
    state_transfer(stream, &dsp->regs, sdsp_chunk_size);
    bound_loaded_state(dsp);
}
