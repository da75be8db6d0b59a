// The S-DD1 decompressor: bit input, Golomb-code bit generators, the context
// model and the output stage.
#include <cstdint>

#include "coprocessors/sdd1.h"
#include "coprocessors/sdd1_model.h"

namespace {

// Input cursor: the 24-bit byte address, and the bit index 0..7 within it counted from the top
// bit.
struct bit_input {
    const sdd1* chip;
    uint32_t address;
    uint32_t position;
};

// Returns the next eight input bits left-aligned. It consumes one bit if the first is 0 and 1 +
// code bits otherwise. Since code is at most 7, one call crosses at most one byte boundary.
uint8_t read_codeword(bit_input* in, uint32_t code) {
    uint8_t codeword = uint8_t(sdd1_mmc_read(in->chip, in->address) << in->position);
    in->position++;
    if (codeword & 0x80) {
        codeword |= uint8_t(sdd1_mmc_read(in->chip, (in->address + 1) & 0xFFFFFF) >> (9 - in->position));
        in->position += code;
    }
    if (in->position >= 8) {
        in->address = (in->address + 1) & 0xFFFFFF;
        in->position &= 7;
    }
    return codeword;
}

struct bit_generator {
    uint32_t mps_count;
    uint8_t lps;
};

struct decoder {
    bit_input in;
    bit_generator generator[8];
    sdd1_model model;
};

uint32_t next_bit(decoder* d) {
    uint32_t context = sdd1_model_next_context(&d->model);
    uint32_t code = sdd1_model_code(&d->model, context);
    bit_generator* g = &d->generator[code];
    // A spent generator reads a codeword. A top bit of 1 gives a table run that ends in an LPS. A
    // top bit of 0 gives 2^code MPS bits with no LPS.
    if (g->mps_count == 0 && g->lps == 0) {
        uint8_t codeword = read_codeword(&d->in, code);
        if (codeword & 0x80) {
            g->lps = 1;
            // The shift keeps the top code + 1 bits, so the table index always has bit code set.
            g->mps_count = sdd1_run_count[codeword >> (code ^ 7)];
        } else {
            g->mps_count = 1u << code;
        }
    }
    uint32_t bit;
    // The MPS bits (0) come first, and the pending LPS (1) follows when the count is spent.
    if (g->mps_count != 0) {
        bit = 0;
        g->mps_count--;
    } else {
        bit = 1;
        g->lps = 0;
    }
    // The estimator steps only on the bit that empties this generator.
    return sdd1_model_finish_bit(&d->model, context, bit, g->mps_count == 0 && g->lps == 0);
}

}  // namespace

// The header byte doubles as data: the model takes its top four bits and decoding starts at bit 4.
// The return value is the address of the byte holding the next unread bit.
uint32_t sdd1_decompress(const sdd1* chip, uint32_t address, uint32_t length, uint8_t* out) {
    decoder d{};
    d.in.chip = chip;
    d.in.address = address & 0xFFFFFF;
    d.in.position = 4;
    sdd1_model_start(&d.model, sdd1_mmc_read(chip, d.in.address));
    if (d.model.bitplane_mode == 0xC0) {
        for (uint32_t i = 0; i < length; i++) {
            uint8_t byte = 0;
            for (uint32_t b = 0; b < 8; b++) byte |= uint8_t(next_bit(&d) << b);
            out[i] = byte;
        }
        return d.in.address;
    }
    // Two interleaved bitplanes fill a and b, most significant bit first. For an odd length the
    // final b is dropped.
    for (uint32_t i = 0; i < length; i += 2) {
        uint8_t a = 0, b = 0;
        for (uint32_t mask = 0x80; mask != 0; mask >>= 1) {
            if (next_bit(&d)) a |= uint8_t(mask);
            if (next_bit(&d)) b |= uint8_t(mask);
        }
        out[i] = a;
        if (i + 1 < length) out[i + 1] = b;
    }
    return d.in.address;
}
