// BRR block decoding: a 9-byte block (header, then 16 four-bit samples) into
// the voice's sample buffer, with the loop and end handling of the header.
#include "apu/sdsp/sdsp_internal.h"

namespace {

int32_t brr_filter(int32_t s, int filter, int32_t h1, int32_t h2) {
    switch (filter) {
    case 1:
        return s + h1 + (-h1 >> 4);
    case 2:
        return s + 2 * h1 + ((-3 * h1) >> 5) - h2 + (h2 >> 4);
    case 3:
        return s + 2 * h1 + ((-13 * h1) >> 6) - h2 + ((3 * h2) >> 4);
    default:
        return s;
    }
}

}  // namespace

void sdsp_brr_decode_block(sdsp* dsp, int x) {
    sdsp_voice& v = dsp->voice[x];
    v.buffer[0] = v.buffer[16];
    v.buffer[1] = v.buffer[17];
    v.buffer[2] = v.buffer[18];

    if (v.block_flags & 1) {
        v.brr_addr = sdsp_ram_word(dsp, uint16_t(dsp->dir_base + v.srcn * 4 + 2));
        if (v.block_flags == 1) {  // end without loop: the voice stops
            v.env_mode = sdsp_env_release;
            v.level = 0;
        }
        dsp->regs[0x7C] = uint8_t(dsp->regs[0x7C] | (1u << x));
    }

    uint8_t header = dsp->ram[v.brr_addr];
    v.brr_addr = uint16_t(v.brr_addr + 1);
    v.block_flags = header & 3;
    int filter = (header >> 2) & 3;
    int shift = header >> 4;

    int32_t h1 = v.hist1;
    int32_t h2 = v.hist2;
    for (int k = 0; k < 16; ++k) {
        uint8_t byte = dsp->ram[uint16_t(v.brr_addr + k / 2)];
        int32_t n = (k & 1) ? (byte & 0x0F) : (byte >> 4);
        n = (n ^ 8) - 8;
        int32_t s;
        if (shift <= 12) s = (n * (1 << shift)) >> 1;
        else s = n < 0 ? -2048 : 0;
        s = sdsp_clamp16(brr_filter(s, filter, h1, h2));
        s = ((s & 0x7FFF) ^ 0x4000) - 0x4000;  // 15 bits, bit 14 is the sign
        v.buffer[3 + k] = int16_t(s);
        h2 = h1;
        h1 = s;
    }
    v.hist1 = int16_t(h1);
    v.hist2 = int16_t(h2);
    v.brr_addr = uint16_t(v.brr_addr + 8);
}
