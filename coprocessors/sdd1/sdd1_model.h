// The S-DD1's context model and probability estimator: which bit generator
// (Golomb code) serves the next bit, and how each context learns. Shared by
// the decompressor and anything that must produce a stream it accepts.
#pragma once
#include <array>
#include <cstdint>

struct sdd1_estimator_state {
    uint8_t code;
    uint8_t next_mps;
    uint8_t next_lps;
};

extern const sdd1_estimator_state sdd1_estimator_states[33];
// Run lengths of MPS bits before an LPS, by codeword index.
extern const std::array<uint8_t, 256> sdd1_run_count;

struct sdd1_model {
    uint8_t bitplane_mode;  // 0x00, 0x40, 0x80, 0xC0
    uint8_t context_mode;   // 0x00, 0x10, 0x20, 0x30
    uint8_t bitplane;
    uint32_t bit_counter;
    uint16_t previous[8];
    uint8_t state[32];
    uint8_t mps[32];
};

// Starts the model for a header byte.
void sdd1_model_start(sdd1_model* m, uint8_t header);
// Moves to the next bit's bitplane and returns its context (0..31).
uint32_t sdd1_model_next_context(sdd1_model* m);
// The bit generator code the context uses now.
inline uint32_t sdd1_model_code(const sdd1_model* m, uint32_t context) {
    return sdd1_estimator_states[m->state[context]].code;
}
// Records one bit: generator bit g (1 = LPS), whether its run ended; returns
// the output bit.
uint32_t sdd1_model_finish_bit(sdd1_model* m, uint32_t context, uint32_t g, bool end_of_run);
