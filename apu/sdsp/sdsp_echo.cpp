// The echo unit: an 8-tap FIR over the echo buffer in audio RAM, mixed into
// the output, with feedback written back into the buffer.
#include "apu/sdsp/sdsp_internal.h"

#include <cstring>

namespace {

static_assert(sizeof(sdsp::fir_coef) == sizeof(uint64_t));

// All-zero coefficients (the state after reset) filter to 0.
bool fir_silent(const sdsp* dsp) {
    uint64_t coefficients;
    std::memcpy(&coefficients, dsp->fir_coef, sizeof coefficients);
    return coefficients == 0;
}

int32_t fir_filter(const sdsp* dsp, const int16_t* history) {
    const int k = dsp->fir_index;
    int32_t sum = 0;
    for (int t = 0; t < 7; ++t) sum += (dsp->fir_coef[t] * history[(k + 1 + t) & 7]) >> 6;
    sum = int16_t(sum);  // the older seven taps wrap at 16 bits
    sum += int16_t((dsp->fir_coef[7] * history[k]) >> 6);
    return sdsp_clamp16(sum) & ~1;
}

void echo_input(const sdsp* dsp, int32_t* left, int32_t* right) {
    int32_t l = 0;
    int32_t r = 0;
    for (const sdsp_voice& v : dsp->voice) {
        if (!v.echo || v.output == 0) continue;
        l = sdsp_clamp16(l + ((v.output * v.vol_left) >> 6));
        r = sdsp_clamp16(r + ((v.output * v.vol_right) >> 6));
    }
    *left = l;
    *right = r;
}

void write_word(sdsp* dsp, uint16_t address, int32_t value) {
    dsp->ram[address] = uint8_t(value);
    dsp->ram[uint16_t(address + 1)] = uint8_t(value >> 8);
}

}  // namespace

void sdsp_echo_run(sdsp* dsp, int32_t* left, int32_t* right) {
    const uint16_t address = uint16_t(dsp->esa_base + dsp->echo_offset * 4);
    const int k = dsp->fir_index;
    dsp->fir_left[k] = int16_t(int16_t(sdsp_ram_word(dsp, address)) >> 1);
    dsp->fir_right[k] = int16_t(int16_t(sdsp_ram_word(dsp, uint16_t(address + 2))) >> 1);

    const bool silent = fir_silent(dsp);
    const int32_t fir_l = silent ? 0 : fir_filter(dsp, dsp->fir_left);
    const int32_t fir_r = silent ? 0 : fir_filter(dsp, dsp->fir_right);
    *left = sdsp_clamp16(*left + ((dsp->evol_left * fir_l) >> 7));
    *right = sdsp_clamp16(*right + ((dsp->evol_right * fir_r) >> 7));

    int32_t in_l;
    int32_t in_r;
    echo_input(dsp, &in_l, &in_r);
    in_l = sdsp_clamp16(in_l + ((dsp->efb * fir_l) >> 7)) & ~1;
    in_r = sdsp_clamp16(in_r + ((dsp->efb * fir_r) >> 7)) & ~1;
    if (dsp->echo_writes) {
        write_word(dsp, address, in_l);
        write_word(dsp, uint16_t(address + 2), in_r);
    }

    dsp->echo_offset = uint16_t(dsp->echo_offset + 1);
    dsp->fir_index = (dsp->fir_index + 1) & 7;
    // A countdown of 0 (only from a damaged state) restarts like one that expires.
    if (dsp->echo_countdown <= 1) {
        dsp->echo_countdown = dsp->echo_length;
        dsp->echo_offset = 0;
    } else {
        dsp->echo_countdown = uint16_t(dsp->echo_countdown - 1);
    }
}
