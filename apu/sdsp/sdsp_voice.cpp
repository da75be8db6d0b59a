// One voice for one frame: pitch (with modulation), block decoding on counter
// overflow, Gaussian interpolation or noise, keys, and the envelope.
#include "apu/sdsp/sdsp_internal.h"

#include <cstring>

namespace {

int32_t voice_pitch_step(const sdsp* dsp, int x) {
    const sdsp_voice& v = dsp->voice[x];
    int32_t step = v.pitch;
    if (x > 0 && v.pitch_mod) {
        int32_t modulated = (step * ((dsp->voice[x - 1].output >> 4) + 1024)) >> 10;
        uint16_t as_u16 = uint16_t(modulated);
        step = as_u16 > 0x3FFF ? 0x3FFF : as_u16;
    }
    return step;
}

int32_t gaussian_sample(const sdsp_voice& v) {
    const int i = (v.counter >> 4) & 0xFF;
    const int16_t* s = v.buffer + (v.counter >> 12);
    const int16_t* g = sdsp_gauss_table;
    int32_t sum = (s[0] * g[255 - i]) >> 10;
    sum += (s[1] * g[511 - i]) >> 10;
    sum += (s[2] * g[256 + i]) >> 10;
    sum = int16_t(sum);  // the first three products wrap at 16 bits
    sum += (s[3] * g[i]) >> 10;
    return sdsp_clamp16(sum) >> 1;
}

void voice_keys(sdsp* dsp, sdsp_voice& v) {
    if (v.key_off) {
        v.env_mode = sdsp_env_release;
        return;
    }
    if (!v.key_on) return;
    v.key_on = 0;
    v.block_flags = 0;
    v.brr_addr = sdsp_ram_word(dsp, uint16_t(dsp->dir_base + v.srcn * 4));
    std::memset(v.buffer, 0, sizeof v.buffer);
    v.level = 0;
    v.env_mode = sdsp_env_attack;
}

// A voice whose envelope ends the frame at level 0 outputs 0 whatever its
// sample, so the interpolation is left out for it. A key-on clears the sample
// buffer after the sample was taken, so then the sample is taken first.
[[gnu::always_inline]] inline void step_voice(sdsp* dsp, int x) {
    sdsp_voice& v = dsp->voice[x];
    int32_t step = voice_pitch_step(dsp, x);
    if (v.counter + step > 0xFFFF) sdsp_brr_decode_block(dsp, x);
    v.counter = uint16_t(v.counter + step);

    // Released at level 0 with no key-on pending, a voice stays silent
    // whatever its keys, reset flag and sample.
    if (v.level == 0 && v.env_mode == sdsp_env_release && !v.key_on) {
        dsp->regs[x * 0x10 + 0x08] = 0;
        v.output = 0;
        dsp->regs[x * 0x10 + 0x09] = 0;
        return;
    }

    const bool keys_seen = dsp->parity == 1;
    const bool clears_buffer = keys_seen && !v.key_off && v.key_on;
    int32_t sample = 0;
    if (v.noise) sample = dsp->noise_value;
    else if (clears_buffer) sample = gaussian_sample(v);

    if (keys_seen) voice_keys(dsp, v);
    if (dsp->soft_reset) {
        v.env_mode = sdsp_env_release;
        v.level = 0;
    }
    // Release at level 0 stays at 0.
    if (v.env_mode != sdsp_env_release || v.level != 0) sdsp_envelope_tick(&v);

    if (!v.noise && !clears_buffer && v.level != 0) sample = gaussian_sample(v);
    dsp->regs[x * 0x10 + 0x08] = uint8_t(v.level >> 4);
    v.output = int16_t((v.level * sample) >> 11);
    dsp->regs[x * 0x10 + 0x09] = uint8_t(v.output >> 7);
}

// Every voice released at level 0 with no key-on pending and pitch 0 (the
// state after reset): no counter moves and no block is decoded, so only ENVX
// and OUTX are written, with 0.
bool all_voices_still(const sdsp* dsp) {
    for (const sdsp_voice& v : dsp->voice) {
        if (v.level != 0 || v.env_mode != sdsp_env_release || v.key_on || v.pitch != 0) return false;
    }
    return true;
}

}  // namespace

void sdsp_voice_step(sdsp* dsp, int x) { step_voice(dsp, x); }

void sdsp_voices_mix(sdsp* dsp, int32_t* left, int32_t* right) {
    if (all_voices_still(dsp)) {
        for (int x = 0; x < 8; ++x) {
            dsp->regs[x * 0x10 + 0x08] = 0;
            dsp->voice[x].output = 0;
            dsp->regs[x * 0x10 + 0x09] = 0;
        }
        *left = *right = 0;
        return;
    }
    int32_t l = 0;
    int32_t r = 0;
    for (int x = 0; x < 8; ++x) {
        step_voice(dsp, x);
        const sdsp_voice& v = dsp->voice[x];
        if (v.output == 0) continue;  // adds nothing to sums already in range
        l = sdsp_clamp16(l + ((v.output * v.vol_left) >> 6));
        r = sdsp_clamp16(r + ((v.output * v.vol_right) >> 6));
    }
    *left = l;
    *right = r;
}
