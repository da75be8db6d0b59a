// CRC-32 (slice-by-8), SHA-1 and SHA-256 over whole memory buffers.
#include "runtime/system/hash.h"

#include <array>
#include <cstring>

namespace {

using crc_tables = std::array<std::array<uint32_t, 256>, 8>;

// Table 0 is the byte table of the reflected polynomial; table k advances a
// byte that sits k positions further from the end of an eight-byte group.
constexpr crc_tables crc_make_tables() {
    crc_tables t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (int k = 1; k < 8; k++)
        for (uint32_t i = 0; i < 256; i++) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr crc_tables crc_table = crc_make_tables();

uint32_t load_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t load_be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void store_be32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// One slice-by-8 step: eight bytes, one table lookup per byte.
uint32_t crc_step8(uint32_t c, const uint8_t* p) {
    const auto& t = crc_table;
    uint32_t low = load_le32(p) ^ c;
    uint32_t high = load_le32(p + 4);
    return t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
           t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
}

// Long buffers run three slice-by-8 chains over consecutive thirds at once,
// which hides the lookup latency of a single chain, and then join them. The
// CRC register is linear: carrying a value on over n more bytes equals its
// product with x^(8n) modulo the polynomial, plus the CRC from 0 of those
// bytes. Below this size one chain is as fast.
constexpr uint64_t crc_chain_min_size = 65536;

// Product modulo the polynomial, in the reflected bit order (bit 31 is x^0).
uint32_t crc_multiply(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t bit = 0x80000000u; bit != 0; bit >>= 1) {
        if (a & bit) product ^= b;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

// x^(8n) modulo the polynomial: the operator that carries a register over n zero bytes.
uint32_t crc_x_pow_8n(uint64_t n) {
    uint32_t result = 0x80000000u;  // x^0
    uint32_t power = 0x00800000u;   // x^8
    for (; n != 0; n >>= 1) {
        if (n & 1) result = crc_multiply(result, power);
        power = crc_multiply(power, power);
    }
    return result;
}

uint32_t rotl32(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }
uint32_t rotr32(uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }

// Shared tail handling of both SHA digests: compress the whole blocks in
// place, then pad the tail with $80, zeros and the bit length (big-endian)
// into one or two final blocks.
template <typename State, typename Compress>
void sha_digest(State& state, const uint8_t* bytes, uint64_t size, Compress compress) {
    uint64_t whole = size & ~uint64_t(63);
    for (uint64_t offset = 0; offset < whole; offset += 64) compress(state, bytes + offset);

    uint8_t tail[128] = {};
    uint64_t rest = size - whole;
    if (rest != 0) std::memcpy(tail, bytes + whole, rest);
    tail[rest] = 0x80;
    uint64_t end = rest >= 56 ? 128 : 64;
    uint64_t bits = size << 3;
    for (int i = 0; i < 8; i++) tail[end - 1 - i] = uint8_t(bits >> (8 * i));
    compress(state, tail);
    if (end == 128) compress(state, tail + 64);
}

constexpr uint32_t sha256_k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

}  // namespace

uint32_t crc32_update(uint32_t running, const void* data, uint64_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t c = running;
    if (size >= crc_chain_min_size) {
        uint64_t third = (size / 3) & ~uint64_t(7);
        uint32_t middle = 0, last = 0;
        for (uint64_t offset = 0; offset < third; offset += 8) {
            c = crc_step8(c, p + offset);
            middle = crc_step8(middle, p + third + offset);
            last = crc_step8(last, p + 2 * third + offset);
        }
        uint32_t shift = crc_x_pow_8n(third);
        c = crc_multiply(crc_multiply(c, shift) ^ middle, shift) ^ last;
        p += 3 * third;
        size -= 3 * third;
    }
    for (; size >= 8; size -= 8, p += 8) c = crc_step8(c, p);
    while (size-- > 0) c = (c >> 8) ^ crc_table[0][(c ^ *p++) & 0xFF];
    return c;
}

uint32_t crc32(const void* data, uint64_t size) { return ~crc32_update(0xFFFFFFFFu, data, size); }

void sha1_block(uint32_t state[5], const uint8_t block[64]) {
    uint32_t w[80];
    for (int i = 0; i < 16; i++) w[i] = load_be32(block + 4 * i);
    for (int i = 16; i < 80; i++) w[i] = rotl32(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; i++) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t t = rotl32(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl32(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void sha256_block(uint32_t state[8], const uint8_t block[64]) {
    uint32_t w[64];
    for (int i = 0; i < 16; i++) w[i] = load_be32(block + 4 * i);
    for (int i = 16; i < 64; i++) {
        uint32_t s0 = rotr32(w[i - 15], 7) ^ rotr32(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr32(w[i - 2], 17) ^ rotr32(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; i++) {
        uint32_t s1 = rotr32(e, 6) ^ rotr32(e, 11) ^ rotr32(e, 25);
        uint32_t choose = (e & f) ^ (~e & g);
        uint32_t t1 = h + s1 + choose + sha256_k[i] + w[i];
        uint32_t s0 = rotr32(a, 2) ^ rotr32(a, 13) ^ rotr32(a, 22);
        uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void sha1(const void* data, uint64_t size, uint8_t out[20]) {
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    sha_digest(state, static_cast<const uint8_t*>(data), size,
               [](uint32_t (&s)[5], const uint8_t* block) { sha1_block(s, block); });
    for (int i = 0; i < 5; i++) store_be32(out + 4 * i, state[i]);
}

void sha256(const void* data, uint64_t size, uint8_t out[32]) {
    uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    sha_digest(state, static_cast<const uint8_t*>(data), size,
               [](uint32_t (&s)[8], const uint8_t* block) { sha256_block(s, block); });
    for (int i = 0; i < 8; i++) store_be32(out + 4 * i, state[i]);
}
