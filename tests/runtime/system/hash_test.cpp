// CRC-32, SHA-1 and SHA-256 against published vectors and against zlib.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/system/hash.h"

namespace {

// Each byte becomes two lowercase digits, high nibble first, so 0xA5 gives "a5" and the result is
// always twice count long; lowercase is needed because the expected digests are compared as exact
// strings.
std::string to_hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; i++) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// The 20-byte SHA-1 digest comes out as 40 hex characters.
std::string sha1_hex(const std::string& message) {
    uint8_t digest[20];
    sha1(message.data(), message.size(), digest);
    return to_hex(digest, sizeof digest);
}

// The 32-byte SHA-256 digest comes out as 64 hex characters.
std::string sha256_hex(const std::string& message) {
    uint8_t digest[32];
    sha256(message.data(), message.size(), digest);
    return to_hex(digest, sizeof digest);
}

// One message with its expected SHA-1 and SHA-256 digests in lowercase hex, so a single table
// drives both hash functions.
struct digest_case {
    std::string message;
    const char* sha1;
    const char* sha256;
};

// Lengths 55/56 and 63/64 sit on either side of the one-block and two-block
// padding boundaries; 119/120 do the same one block further.
std::vector<digest_case> digest_cases() {
    // The million-byte case is exactly 15,625 blocks of 64 bytes, so its padding needs a block of
    // its own, and it runs the compression loop far longer than the short cases do.
    return {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a",
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699",
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5",
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d",
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b",
         "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56",
         "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6",
         "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
}

// The failure message gives the message length rather than the message itself, since some messages
// are up to a million bytes long.
TEST(Hash, DigestsMatchPublishedVectors) {
    for (const digest_case& c : digest_cases()) {
        EXPECT_EQ(sha1_hex(c.message), c.sha1) << "length " << c.message.size();
        EXPECT_EQ(sha256_hex(c.message), c.sha256) << "length " << c.message.size();
    }
}

// The one 32-byte buffer serves both calls; sha1 fills only the first 20 bytes, and only those 20
// are converted.
TEST(Hash, EmptyInputNeverReadsThePointer) {
    uint8_t digest[32];
    sha256(nullptr, 0, digest);
    EXPECT_EQ(to_hex(digest, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    sha1(nullptr, 0, digest);
    EXPECT_EQ(to_hex(digest, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // Empty input gives 0 because the register starts at all ones and is inverted at the end:
    // ~0xFFFFFFFF is 0.
    EXPECT_EQ(crc32(nullptr, 0), 0u);
}

// CRC-32 of the ASCII digits 1 to 9 has the well-known check value 0xCBF43926.
TEST(Hash, Crc32CheckValue) { EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u); }

TEST(Hash, Crc32UpdateHasNoInitialValueOrInversion) {
    const uint8_t zeros[4] = {};
    // A running value of 0 over zero bytes stays 0 only if the update adds no preset of all ones
    // and no final inversion.
    EXPECT_EQ(crc32_update(0, zeros, sizeof zeros), 0u);
    // With the preset and the inversion done by the caller, the update reproduces the check value,
    // so crc32(p, n) equals ~crc32_update(0xFFFFFFFF, p, n).
    EXPECT_EQ(~crc32_update(0xFFFFFFFFu, "123456789", 9), 0xCBF43926u);
}

// A fixed seed gives the same bytes on every run, so a failure can be reproduced; each byte keeps
// only the low 8 bits of a 32-bit draw.
std::vector<uint8_t> random_bytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

// Splits put arbitrary running values into the second call, including into
// the long-buffer path that joins several chains.
TEST(Hash, Crc32UpdateChainsAcrossSplits) {
    std::vector<uint8_t> bytes = random_bytes(300000, 7);
    uint32_t whole = crc32_update(0, bytes.data(), bytes.size());
    // Split 0 gives an empty first part and 300000 an empty second part; 7, 8 and 9 sit around an
    // eight-byte word, and 65535 and 65536 around 64 KiB.
    for (size_t split : {0, 1, 7, 8, 9, 513, 65535, 65536, 100001, 234463, 234464, 300000}) {
        // The first part's raw value is passed straight in as the second call's starting value,
        // and the two calls together must equal the single call over the whole buffer.
        uint32_t running = crc32_update(0, bytes.data(), split);
        EXPECT_EQ(crc32_update(running, bytes.data() + split, bytes.size() - split), whole) << split;
    }
}

// Every length from 0 to 300 at every alignment of an eight-byte word, and
// long buffers around the size where several chains take over, against
// zlib's reference implementation.
TEST(Hash, Crc32MatchesZlibOnRandomBuffers) {
    // The extra 64 bytes leave room for the largest length at offset 7: 1,048,576 + 7 stays inside
    // 1,048,640.
    std::vector<uint8_t> bytes = random_bytes((1u << 20) + 64, 12345);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; n++) lengths.push_back(n);
    // Lengths 65512 to 65560 sit on either side of 65536.
    for (size_t n = 65512; n <= 65560; n++) lengths.push_back(n);
    // This gives 301 + 49 + 5 = 355 lengths, checked at 8 offsets each for 2,840 comparisons.
    for (size_t n : {4095u, 4096u, 4097u, 200003u, 1u << 20}) lengths.push_back(n);
    for (size_t length : lengths) {
        for (size_t offset = 0; offset < 8; offset++) {
            const uint8_t* p = bytes.data() + offset;
            // The three-argument ::crc32 is zlib's, and starting it from 0L gives the standard
            // CRC-32; the two-argument crc32 below is the one under test.
            uint32_t expected = uint32_t(::crc32(0L, p, uInt(length)));
            // ASSERT ends the test at the first mismatch instead of reporting thousands of them.
            ASSERT_EQ(crc32(p, uint64_t(length)), expected) << "length " << length << " offset " << offset;
            ASSERT_EQ(~crc32_update(0xFFFFFFFFu, p, length), expected);
        }
    }
}

}  // namespace
