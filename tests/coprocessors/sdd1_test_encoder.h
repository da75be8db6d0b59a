// Test-side S-DD1 compressor over the same context model as the decoder:
// it replays the model over the data's bits, groups each bit generator's
// bits into runs and writes every run's codeword where the decoder will
// read it (at the run's first bit).
#pragma once
#include <cstdint>
#include <vector>

#include "coprocessors/sdd1/sdd1_model.h"

inline std::vector<uint8_t> sdd1_test_encode(const std::vector<uint8_t>& data, uint8_t header) {
    // The bits in the order the output stage consumes them.
    std::vector<uint8_t> bits;
    if ((header & 0xC0) == 0xC0) {
        for (uint8_t byte : data)
            for (int b = 0; b < 8; b++) bits.push_back((byte >> b) & 1);
    } else {
        for (size_t i = 0; i < data.size(); i += 2) {
            uint8_t a = data[i], b = i + 1 < data.size() ? data[i + 1] : 0;
            for (int bit = 7; bit >= 0; bit--) {
                bits.push_back((a >> bit) & 1);
                bits.push_back((b >> bit) & 1);
            }
        }
    }
    struct codeword {
        uint32_t code;
        bool lps;
        uint32_t mps_run;
    };
    std::vector<codeword> codewords;
    int open_run[8];
    for (int& r : open_run) r = -1;
    sdd1_model model;
    sdd1_model_start(&model, header);
    for (uint8_t bit : bits) {
        uint32_t context = sdd1_model_next_context(&model);
        uint32_t code = sdd1_model_code(&model, context);
        uint32_t g = bit ^ model.mps[context];
        if (open_run[code] < 0) {
            open_run[code] = int(codewords.size());
            codewords.push_back({code, false, 0});
        }
        codeword& cw = codewords[size_t(open_run[code])];
        bool end = false;
        if (g) {
            cw.lps = true;
            end = true;
        } else if (++cw.mps_run == (1u << code)) {
            end = true;
        }
        if (end) open_run[code] = -1;
        sdd1_model_finish_bit(&model, context, g, end);
    }
    // Runs still open end as full MPS runs: the decoder stops before using them up.
    std::vector<uint8_t> out(1, uint8_t(header & 0xF0));
    uint32_t bit_at = 4;
    auto put = [&](uint32_t b) {
        if (bit_at / 8 >= out.size()) out.push_back(0);
        if (b) out[bit_at / 8] |= uint8_t(0x80 >> (bit_at & 7));
        bit_at++;
    };
    for (const codeword& cw : codewords) {
        if (!cw.lps) {
            put(0);
            continue;
        }
        put(1);
        // Index (1 << k | v) of the run-count table holds the run length.
        uint32_t k = cw.code;
        uint32_t v = 0;
        for (uint32_t i = 0; i < (1u << k); i++)
            if (sdd1_run_count[(1u << k) | i] == cw.mps_run) v = i;
        for (int b = int(k) - 1; b >= 0; b--) put((v >> b) & 1);
    }
    out.resize(out.size() + 4, 0);  // the decoder peeks one byte ahead
    return out;
}
