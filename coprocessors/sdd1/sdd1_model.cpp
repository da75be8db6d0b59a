// The S-DD1 context model, estimator tables and run-count table.
#include "coprocessors/sdd1/sdd1_model.h"

// Each entry is generator code, next state after a run ending in MPS, and next state after one
// ending in LPS. States 25..32 are reachable only from state 0. They raise the code one step per
// MPS run and drop back into 1..24 on an LPS.
const sdd1_estimator_state sdd1_estimator_states[33] = {
    {0, 25, 25}, {0, 2, 1},   {0, 3, 1},   {0, 4, 2},   {0, 5, 3},   {1, 6, 4},   {1, 7, 5},
    {1, 8, 6},   {1, 9, 7},   {2, 10, 8},  {2, 11, 9},  {2, 12, 10}, {2, 13, 11}, {3, 14, 12},
    {3, 15, 13}, {3, 16, 14}, {3, 17, 15}, {4, 18, 16}, {4, 19, 17}, {5, 20, 18}, {5, 21, 19},
    {6, 22, 20}, {6, 23, 21}, {7, 24, 22}, {7, 24, 23}, {0, 26, 1},  {1, 27, 2},  {2, 28, 4},
    {3, 29, 8},  {4, 30, 12}, {5, 31, 16}, {6, 32, 18}, {7, 24, 22}};

namespace {

// Entry i with highest set bit h: (2^h - 1) XOR the low h bits reversed.
constexpr std::array<uint8_t, 256> make_run_count() {
    // Entry 0 stays 0. Indexes from the decoder always have their top bit set, so they are never
    // 0.
    std::array<uint8_t, 256> table{};
    for (uint32_t i = 1; i < 256; i++) {
        // The loop leaves h at the position of i's highest set bit.
        uint32_t h = 7;
        while ((i >> h) == 0) h--;
        uint32_t reversed = 0;
        for (uint32_t b = 0; b < h; b++) reversed |= ((i >> b) & 1) << (h - 1 - b);
        // Example: i = 6 (binary 110), h = 2, low bits 10 reversed to 01, and 3 XOR 1 = 2.
        table[i] = uint8_t(((1u << h) - 1) ^ reversed);
    }
    return table;
}

}  // namespace

const std::array<uint8_t, 256> sdd1_run_count = make_run_count();

// Bits 7-6 of the header choose the bitplane mode and bits 5-4 the context mode. The bitplane is
// set one step before the first plane, because next_context moves it before use. Example: mode
// 0x40 starts at 7, XOR 1 gives 6, plus 2 gives plane 0.
void sdd1_model_start(sdd1_model* m, uint8_t header) {
    *m = sdd1_model{};
    m->bitplane_mode = header & 0xC0;
    m->context_mode = header & 0x30;
    m->bitplane = m->bitplane_mode == 0x00 ? 1 : m->bitplane_mode == 0x40 ? 7 : m->bitplane_mode == 0x80 ? 3 : 0;
}

uint32_t sdd1_model_next_context(sdd1_model* m) {
    // Every 128 bits, modes 0x40 and 0x80 move on to the next pair of bitplanes; the other modes
    // ignore the group boundary.
    bool group_start = (m->bit_counter & 0x7F) == 0;
    switch (m->bitplane_mode) {
    case 0x00: m->bitplane ^= 1; break;
    case 0x40:
        m->bitplane ^= 1;
        if (group_start) m->bitplane = (m->bitplane + 2) & 7;
        break;
    case 0x80:
        m->bitplane ^= 1;
        if (group_start) m->bitplane ^= 2;
        break;
    default: m->bitplane = m->bit_counter & 7; break;
    }
    // previous holds the plane's recent output bits, newest in bit 0. The context mode chooses
    // which earlier bits form the low four bits of the context.
    uint32_t r = m->previous[m->bitplane];
    uint32_t low;
    switch (m->context_mode) {
    case 0x00: low = ((r & 0x1C0) >> 5) | (r & 1); break;
    case 0x10: low = ((r & 0x180) >> 5) | (r & 1); break;
    case 0x20: low = ((r & 0xC0) >> 5) | (r & 1); break;
    default: low = ((r & 0x180) >> 5) | (r & 3); break;
    }
    // Bit 4 is the plane's parity, so even planes use contexts 0..15 and odd planes use 16..31.
    return uint32_t(m->bitplane & 1) << 4 | low;
}

uint32_t sdd1_model_finish_bit(sdd1_model* m, uint32_t context, uint32_t g, bool end_of_run) {
    // The generator bit says MPS (0) or LPS (1), and XOR with the context's MPS gives the real
    // bit.
    uint32_t bit = g ^ m->mps[context];
    if (end_of_run) {
        const sdd1_estimator_state& s = sdd1_estimator_states[m->state[context]];
        if (g) {
            // Only in states 0 and 1 does an LPS run flip the context's MPS value.
            if (m->state[context] <= 1) m->mps[context] ^= 1;
            m->state[context] = s.next_lps;
        } else {
            m->state[context] = s.next_mps;
        }
    }
    // Older bits shift out of the top of the 16-bit history.
    m->previous[m->bitplane] = uint16_t(m->previous[m->bitplane] << 1 | bit);
    m->bit_counter++;
    return bit;
}
