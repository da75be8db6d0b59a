// The guard wrapper on its own: sizes, ids, and every single-byte change refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "persist/states/state_guard.h"

namespace {

// Copies the payload in after the header of a buffer sized payload + rsguard_overhead, then seals
// it in place. An empty result means rsguard_wrap did not return the full size. The copy is
// skipped for an empty payload, whose data() may be null.
std::vector<uint8_t> wrap(const std::vector<uint8_t>& payload, const char* id) {
    std::vector<uint8_t> out(payload.size() + rsguard_overhead);
    if (!payload.empty()) std::memcpy(out.data() + rsguard_header_size, payload.data(), payload.size());
    if (rsguard_wrap(out.data(), out.size(), payload.size(), id) != out.size()) out.clear();
    return out;
}

// Copies the payload out only on success; on failure *payload is left as it was.
bool unwrap(const std::vector<uint8_t>& data, const char* id, std::vector<uint8_t>* payload = nullptr) {
    const uint8_t* p = nullptr;
    uint64_t length = 0;
    if (!rsguard_unwrap(data.data(), data.size(), id, &p, &length)) return false;
    if (payload != nullptr) payload->assign(p, p + length);
    return true;
}

// 52 bytes is the wrapper alone. payload starts as {9}, so being empty afterwards proves the
// unwrap replaced it. A null buffer of size 0 returns the size needed.
TEST(StateGuard, EmptyPayloadWrapsToFiftyTwoBytesAndBack) {
    const std::vector<uint8_t> wrapped = wrap({}, "id");
    ASSERT_EQ(wrapped.size(), 52u);
    std::vector<uint8_t> payload = {9};
    EXPECT_TRUE(unwrap(wrapped, "id", &payload));
    EXPECT_TRUE(payload.empty());
    EXPECT_EQ(rsguard_wrap(nullptr, 0, 0, "id"), 52u);
}

// The id field holds up to 31 characters and a zero, starting at offset 16. The 31st 'x' lands at
// 46 and the terminator at 47.
TEST(StateGuard, IdsOfOneToThirtyOneCharactersAreValid) {
    const std::string longest(31, 'x');
    EXPECT_TRUE(rsguard_id_valid(longest.c_str()));
    EXPECT_FALSE(rsguard_id_valid((longest + "x").c_str()));
    EXPECT_FALSE(rsguard_id_valid(""));
    EXPECT_FALSE(rsguard_id_valid(nullptr));
    const std::vector<uint8_t> wrapped = wrap({1, 2}, longest.c_str());
    ASSERT_FALSE(wrapped.empty());
    EXPECT_EQ(wrapped[16 + 30], 'x');
    EXPECT_EQ(wrapped[16 + 31], 0);
    EXPECT_EQ(rsguard_wrap(nullptr, 0, 2, (longest + "x").c_str()), 0u);
}

TEST(StateGuard, AnyChangedByteOrOtherIdIsRefused) {
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<uint8_t> wrapped = wrap(payload, "game-a");
    std::vector<uint8_t> out;
    ASSERT_TRUE(unwrap(wrapped, "game-a", &out));
    EXPECT_EQ(out, payload);
    EXPECT_FALSE(unwrap(wrapped, "game-b"));
    EXPECT_FALSE(unwrap(wrapped, nullptr)) << "a game without an id refuses wrapped states";
    // Flips the low bit of each byte in turn, covering the header, the payload and the trailer.
    for (size_t i = 0; i < wrapped.size(); i++) {
        std::vector<uint8_t> damaged = wrapped;
        damaged[i] ^= 0x01;
        EXPECT_FALSE(unwrap(damaged, "game-a")) << "byte " << i;
    }
    std::vector<uint8_t> trailing = wrapped;
    trailing.push_back(0);
    EXPECT_FALSE(unwrap(trailing, "game-a"));
    // 60 bytes is one short of 9 + 52.
    EXPECT_EQ(rsguard_wrap(std::vector<uint8_t>(60).data(), 60, 9, "game-a"), 0u) << "no room for the CRC";
}

// A buffer without the guard's wrapper passes through only when the id is null. An empty id counts
// as expecting one.
TEST(StateGuard, UnwrappedBuffersPassOnlyWhenNoIdIsExpected) {
    const std::vector<uint8_t> seven = {1, 2, 3, 4, 5, 6, 7};
    std::vector<uint8_t> out;
    EXPECT_TRUE(unwrap(seven, nullptr, &out));
    EXPECT_EQ(out, seven);
    EXPECT_FALSE(unwrap(seven, ""));
    EXPECT_FALSE(unwrap(seven, "id"));
}

}  // namespace
