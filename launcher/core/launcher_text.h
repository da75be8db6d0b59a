// Bounded text helpers for the model's fixed-size arrays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Copies src (null as the empty text) into dst, truncating to capacity - 1.
void text_copy(char* dst, size_t capacity, const char* src);
// True when both texts are equal ignoring ASCII case (null as the empty text).
bool text_equal_ignore_case(const char* a, const char* b);
// Lower-case hex of the bytes into out (2 * size + 1 bytes).
void bytes_to_hex(const uint8_t* bytes, size_t size, char* out);
// SHA-1 digest as 40 lower-case hex digits and a NUL.
void sha1_hex(const uint8_t digest[20], char out[41]);
// Reads a whole file of at most 256 MiB; false when it cannot be opened,
// sized, fully read, or is larger.
bool read_whole_file(const char* path, std::vector<uint8_t>* out);
