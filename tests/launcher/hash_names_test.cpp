/*
 * Checks the launcher's hash helpers against published vectors: SHA-256 and SHA-1 of "abc", the
 * empty string and a two-block message, CRC-32 of "123456789", and CRC-32 against zlib on random
 * data. hex_of turns a digest into lowercase hex by writing into a buffer one byte longer than
 * needed and then dropping the terminator. A direct call to sha256_block shows it is the bare
 * compression step over a caller-padded block.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "launcher/core/launcher_text.h"
#include "runtime/system/hash.h"

namespace {

// bytes_to_hex writes 2 * size characters plus a terminator, so the string is sized for all of
// them and then trimmed to drop the terminator.
std::string hex_of(const uint8_t* bytes, size_t size) {
    std::string out(2 * size + 1, '\0');
    bytes_to_hex(bytes, size, out.data());
    out.resize(2 * size);
    return out;
}

TEST(LauncherHashes, StandardVectors) {
    uint8_t digest256[32], digest1[20];
    sha256_buf("abc", 3, digest256);
    EXPECT_EQ(hex_of(digest256, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    sha256_buf("", 0, digest256);
    EXPECT_EQ(hex_of(digest256, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const char* two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    sha256_buf(two_blocks, 56, digest256);
    EXPECT_EQ(hex_of(digest256, 32), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    sha1_buf("abc", 3, digest1);
    char text[41];
    sha1_hex(digest1, text);
    EXPECT_STREQ(text, "a9993e364706816aba3e25717850c26c9cd0d89d");
    sha1_buf(two_blocks, 56, digest1);
    EXPECT_EQ(hex_of(digest1, 20), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(crc32_buf("123456789", 9), 0xCBF43926u);
}

TEST(LauncherHashes, Sha256BlockIsTheCompressionStep) {
    // "abc" padded into one block, compressed from the initial state.
    uint8_t block[64] = {'a', 'b', 'c', 0x80};
    // The last byte holds the message length in bits, 3 * 8 = 24, after the 0x80 padding byte that
    // follows "abc".
    block[63] = 24;
    uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    sha256_block(state, block);
    EXPECT_EQ(state[0], 0xba7816bfu);
    EXPECT_EQ(state[7], 0xf20015adu);
}

TEST(LauncherHashes, Crc32AgreesWithZlib) {
    std::mt19937 rng(7);
    // The sizes cover empty input, single bytes and inputs long enough to span many internal
    // chunks; the fixed seed keeps the data the same on every run.
    for (size_t size : {size_t(0), size_t(1), size_t(7), size_t(1000), size_t(70000)}) {
        std::vector<uint8_t> data(size);
        for (auto& byte : data) byte = uint8_t(rng());
        EXPECT_EQ(crc32_buf(data.data(), size), uint32_t(::crc32(0, data.data(), uInt(size)))) << size;
    }
}

}  // namespace
