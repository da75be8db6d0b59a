// zlib's raw DEFLATE (no wrapper) as the oracle for the mod manager's decoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Compresses with the given level (0-9) and strategy (Z_DEFAULT_STRATEGY,
// Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED).
std::vector<uint8_t> zlib_deflate_raw(const uint8_t* data, size_t size, int level, int strategy);
// True when zlib decodes the stream to its end with exactly expected_size bytes.
bool zlib_inflate_raw(const uint8_t* input, size_t input_size, size_t expected_size, std::vector<uint8_t>* out);
