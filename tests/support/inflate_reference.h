// A raw DEFLATE decoder that follows the format one bit at a time, with no
// lookup tables: the reference the mod manager's decoder must match exactly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Same contract as inflate_raw: true only when a final block ends with
// exactly expected_size bytes written.
bool inflate_reference(const uint8_t* input, size_t input_size, size_t expected_size, std::vector<uint8_t>* out);
