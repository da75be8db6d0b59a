// The S-DD1 decompressor: bit input, Golomb-code bit generators, the context
// model and the output stage.
#include <cstdint>
#include <cstdio>

#include "coprocessors/sdd1/sdd1.h"
#include "coprocessors/sdd1/sdd1_model.h"
#include "platform/crash/host_fatal.h"

namespace {

// Per-bit traces on standard error, uncapped: they slow decompression a lot.
bool bit_trace_enabled() {
    // The environment variable is read once, on the first call. Later changes to SDD1_DEBUG have
    // no effect for the rest of the run.
    static const bool on = host_getenv("SDD1_DEBUG") != nullptr;
    return on;
}

// Cursor into the compressed input. address is the 24-bit byte being read, and position is the
// next bit within it, counted from the most significant bit (0..7).
struct bit_input {
    const sdd1* chip;
    uint32_t address;
    uint32_t position;
};

// Reads the next eight input bits left-aligned, taking 8 - position of them from byte0 and the
// rest from the following byte. A leading 0 consumes one bit. A leading 1 consumes 1 + code bits.
// Example: position 4, code 2, byte0 0x0C: 0x0C << 4 gives 0xC0, the top bit is set, byte1 >> 4
// fills the low bits, and position ends at 5 + 2 = 7.
uint8_t read_codeword(bit_input* in, uint32_t code, bool trace) {
    uint8_t byte0 = sdd1_mmc_read(in->chip, in->address);
    // bit_count keeps the starting position only for the trace output.
    uint32_t bit_count = in->position;
    uint8_t codeword = uint8_t(byte0 << in->position);
    if (trace)
        std::fprintf(stderr, "[SDD1_GCR_DEBUG] byte_ptr=%u byte0=%02X bit_count=%u code_len=%u codeword_partial=%02X\n",
                     in->address, byte0, bit_count, code, codeword);
    in->position++;
    if (codeword & 0x80) {
        // The second byte's address wraps within 24 bits, the same mask the cursor uses.
        uint8_t byte1 = sdd1_mmc_read(in->chip, (in->address + 1) & 0xFFFFFF);
        codeword |= uint8_t(byte1 >> (9 - in->position));
        in->position += code;
        if (trace)
            std::fprintf(stderr, "[SDD1_GCR] byte0=%02X byte1=%02X bit_count=%u code_len=%u codeword=%02X ESCAPE\n",
                         byte0, byte1, bit_count, code, codeword);
    } else if (trace) {
        std::fprintf(stderr, "[SDD1_GCR] byte0=%02X bit_count=%u code_len=%u codeword=%02X\n", byte0, bit_count, code,
                     codeword);
    }
    // position starts at 7 or less and code is 7 or less, so it is at most 15 here. At most one
    // byte boundary is crossed per codeword, and masking with 7 keeps the remainder.
    if (in->position >= 8) {
        in->address = (in->address + 1) & 0xFFFFFF;
        in->position &= 7;
    }
    return codeword;
}

// Run state of one Golomb generator: mps_count is the number of MPS bits still to emit, and lps is
// 1 when an LPS follows them. Both zero means the run is spent, and the next request reads a
// codeword.
struct bit_generator {
    uint32_t mps_count;
    uint8_t lps;
};

// One generator per code number 0..7. Every context whose estimator state currently maps to that
// code draws from the same run.
struct decoder {
    bit_input in;
    bit_generator generator[8];
    sdd1_model model;
};

// Produces one output bit. The model picks the context, and its estimator state picks the
// generator code. The generator emits 0 (MPS) while its count lasts and 1 (LPS) when only the flag
// remains. The model then maps that to the real bit and learns from it.
uint32_t next_bit(decoder* d, bool trace) {
    uint32_t bit_number = d->model.bit_counter;
    uint32_t context = sdd1_model_next_context(&d->model);
    uint32_t code = sdd1_model_code(&d->model, context);
    bit_generator* g = &d->generator[code];
    bool new_run = g->mps_count == 0 && g->lps == 0;
    if (trace)
        std::fprintf(stderr, "[SDD1_BG_PRE] code_num=%u MPScount(BEFORE)=%u LPSind(BEFORE)=%u will_call_getRunCount=%u\n",
                     code, g->mps_count, g->lps, new_run ? 1u : 0u);
    if (new_run) {
        uint8_t codeword = read_codeword(&d->in, code, trace);
        if (codeword & 0x80) {
            // Shifting by 7 - code keeps the top code + 1 bits, so the index always has bit code
            // set. Example: code 2, codeword 0xA0: 0xA0 >> 5 = 5, and sdd1_run_count[5] = 3 XOR 2
            // = 1, giving one MPS bit and then the LPS.
            uint32_t index = codeword >> (code ^ 7);
            g->lps = 1;
            g->mps_count = sdd1_run_count[index];
            if (trace)
                std::fprintf(stderr, "[SDD1_GRC] code_num=%u codeword=%02X -> LPSind=1 MPScount=%u (table_idx=%u)\n",
                             code, codeword, g->mps_count, index);
        } else {
            // A leading 0 means a full run with no LPS. For example, code 3 gives 8 MPS bits.
            g->mps_count = 1u << code;
            if (trace)
                std::fprintf(stderr, "[SDD1_GRC] code_num=%u codeword=%02X -> LPSind=0 MPScount=%u\n", code, codeword,
                             g->mps_count);
        }
        if (trace)
            std::fprintf(stderr, "[SDD1_BG_MID] code_num=%u MPScount(AFTER)=%u LPSind(AFTER)=%u\n", code, g->mps_count,
                         g->lps);
    }
    uint32_t bit;
    // The MPS bits come first; the pending LPS is emitted only once the count is spent.
    if (g->mps_count != 0) {
        bit = 0;
        g->mps_count--;
    } else {
        bit = 1;
        g->lps = 0;
    }
    // end_of_run is true only on the bit that empties the generator, and only then does the
    // model's estimator state move.
    bool end_of_run = g->mps_count == 0 && g->lps == 0;
    if (!trace) return sdd1_model_finish_bit(&d->model, context, bit, end_of_run);

    std::fprintf(stderr, "[SDD1_BG_POST] code_num=%u MPScount=%u LPSind=%u -> bit=%u\n", code, g->mps_count, g->lps, bit);
    std::fprintf(stderr, "[SDD1_BG] code_num=%u MPScount=%u LPSind=%u -> bit=%u endOfRun=%u\n", code, g->mps_count,
                 g->lps, bit, end_of_run ? 1u : 0u);
    // These are read before finish_bit, so the trace shows the state and MPS the bit was decoded
    // with.
    uint32_t status = d->model.state[context], mps = d->model.mps[context];
    uint32_t out = sdd1_model_finish_bit(&d->model, context, bit, end_of_run);
    std::fprintf(stderr, "[SDD1_PEM] context=%u currStatus=%u code_num=%u currentMPS=%u bit=%u endOfRun=%u\n", context,
                 status, code, mps, out, end_of_run ? 1u : 0u);
    std::fprintf(stderr, "[SDD1_CM] bitplane_type=%02X contextBitsInfo=%02X bit_number=%u currBitplane=%u currContext=%u -> bit=%u\n",
                 d->model.bitplane_mode, d->model.context_mode, bit_number, d->model.bitplane, context, out);
    return out;
}

}  // namespace

// The header byte is also data: the model takes its top four bits, and bit reading starts at bit 4
// of that same byte. The return value is the address of the byte holding the next unread bit.
uint32_t sdd1_decompress(const sdd1* chip, uint32_t address, uint32_t length, uint8_t* out) {
    decoder d{};
    const bool trace = bit_trace_enabled();
    d.in.chip = chip;
    d.in.address = address & 0xFFFFFF;
    d.in.position = 4;
    sdd1_model_start(&d.model, sdd1_mmc_read(chip, d.in.address));
    // In mode 0xC0, each output byte is built from eight consecutive bits, least significant
    // first.
    if (d.model.bitplane_mode == 0xC0) {
        for (uint32_t i = 0; i < length; i++) {
            uint8_t byte = 0;
            for (uint32_t b = 0; b < 8; b++) byte |= uint8_t(next_bit(&d, trace) << b);
            out[i] = byte;
        }
        return d.in.address;
    }
    // Other modes interleave two bitplanes. Bits alternate between a and b, most significant
    // first, so each pass of 16 bits fills two bytes. For an odd length the last b is decoded but
    // dropped.
    for (uint32_t i = 0; i < length; i += 2) {
        uint8_t a = 0, b = 0;
        for (uint32_t mask = 0x80; mask != 0; mask >>= 1) {
            if (next_bit(&d, trace)) a |= uint8_t(mask);
            if (next_bit(&d, trace)) b |= uint8_t(mask);
        }
        out[i] = a;
        if (i + 1 < length) out[i + 1] = b;
    }
    return d.in.address;
}
