// Raw DEFLATE decoding for the entries of mod archives, with no outside
// library: the output has an exactly known size and nothing is written past it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A canonical Huffman code: how many codes each length 0..15 has, and the
// symbols in canonical order (by length, then by symbol value).
struct inflate_huffman {
    uint16_t count[16];
    uint16_t symbol[288];
};

// Builds the code from one length per symbol (at most 288). Refuses a length
// above 15, a set where every length is 0, and an over-subscribed set;
// incomplete sets are accepted.
bool inflate_build_huffman(const uint8_t* lengths, size_t symbol_count, inflate_huffman* out);

// Decodes a raw DEFLATE stream into *out (emptied first). True only when a
// final block ended with exactly expected_size bytes written. The output grows
// as it is decoded, from a reservation of the smaller of expected_size and
// what the input could hold, so a small stream claiming a huge size costs
// little. Bad input gives false; only running out of memory can throw.
bool inflate_raw(const uint8_t* input, size_t input_size, size_t expected_size, std::vector<uint8_t>* out);
