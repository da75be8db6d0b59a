// One-shot digests over a memory buffer (ROM identity, state guards, traces).
#pragma once
#include <cstdint>

// CRC-32 (reflected $EDB88320, start $FFFFFFFF, final inversion).
uint32_t crc32(const void* data, uint64_t size);
// The raw table step: no initial value, no final inversion.
uint32_t crc32_update(uint32_t running, const void* data, uint64_t size);
void sha1(const void* data, uint64_t size, uint8_t out[20]);
void sha256(const void* data, uint64_t size, uint8_t out[32]);
// SHA-1 compression of one 64-byte block; shared with the launcher's own SHA-1.
void sha1_block(uint32_t state[5], const uint8_t block[64]);
// SHA-256 compression of one 64-byte block.
void sha256_block(uint32_t state[8], const uint8_t block[64]);

// The launcher's names for the same digests.
inline uint32_t crc32_buf(const void* data, uint64_t size) { return crc32(data, size); }
inline void sha256_buf(const void* data, uint64_t size, uint8_t out[32]) { sha256(data, size, out); }
inline void sha1_buf(const void* data, uint64_t size, uint8_t out[20]) { sha1(data, size, out); }
