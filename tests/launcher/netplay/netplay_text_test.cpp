/*
 * Tests for the helpers that make text from the provider fit to show and store. Remote text is
 * cleaned of control bytes, broken UTF-8 and private-use code points. Copies are bounded and never
 * split a sequence. Records are sealed so every text field is terminated, and counts are clamped.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/netplay/provider/netplay_text.h"

// Private-use ranges are dropped, but neighbouring code points such as U+F900 and ordinary emoji
// pass through. A lead byte without its continuation bytes is dropped, and the bytes after it are
// kept.
TEST(NetplayText, RemoteTextsLoseControlBytesBrokenUtf8AndPrivateUseCodePoints) {
    struct row {
        const char* in;
        const char* out;
    } rows[] = {
        {"Alice", "Alice"},
        {"A\nB\tC\x7f", "ABC"},
        {"x\xEE\x80\x80y", "xy"},                 // U+E000
        {"x\xEF\xA3\xBFy", "xy"},                 // U+F8FF
        {"x\xEF\xA4\x80y", "x\xEF\xA4\x80y"},     // U+F900 stays
        {"x\xF3\xB0\x80\x80y", "xy"},             // U+F0000 (plane 15)
        {"x\xF4\x8F\xBF\xBFy", "xy"},             // U+10FFFF (plane 16)
        {"x\xF0\x9F\x98\x80y", "x\xF0\x9F\x98\x80y"},  // an ordinary emoji stays
        {"x\xC3(y", "x(y"},                       // broken sequence
        {"x\xE2\x82", "x"},                       // cut sequence at the end
        {"\xC2\x85z", "z"},                       // C1 control
    };
    for (const row& r : rows) {
        char out[64];
        EXPECT_STREQ(netplay_clean_remote(out, sizeof out, r.in), r.out) << r.in;
    }
    char out[4];
    // "ab" plus the two-byte é needs 5 bytes and the buffer holds 4, so the whole é is left out.
    EXPECT_STREQ(netplay_clean_remote(out, sizeof out, "ab\xC3\xA9"), "ab");  // never half a sequence
    EXPECT_STREQ(netplay_clean_remote(out, sizeof out, nullptr), "");
}

TEST(NetplayText, CopiesAreBoundedAndKeepWholeSequences) {
    char out[4];
    EXPECT_STREQ(netplay_copy(out, sizeof out, "abcdef"), "abc");
    // a and é take 3 bytes, which with the terminator fills the 4-byte buffer, so only z is cut.
    EXPECT_STREQ(netplay_copy(out, sizeof out, "a\xC3\xA9z"), "a\xC3\xA9");
    EXPECT_STREQ(netplay_copy(out, sizeof out, "ab\xC3\xA9"), "ab");
    EXPECT_STREQ(netplay_copy(out, sizeof out, nullptr), "");
}

TEST(NetplayText, SealTerminatesEveryTextOfARecord) {
    netplay_member_info m;
    // Filling the record with 'A' leaves no terminator anywhere, so after sealing each text field
    // must end exactly at its last byte.
    std::memset(&m, 'A', sizeof m);
    netplay_seal(&m);
    EXPECT_EQ(std::strlen(m.name), sizeof m.name - 1);
    EXPECT_EQ(std::strlen(m.account), sizeof m.account - 1);
    EXPECT_EQ(std::strlen(m.country), sizeof m.country - 1);
    EXPECT_EQ(std::strlen(m.files_needed), sizeof m.files_needed - 1);
    netplay_lobby_mod mod;
    std::memset(&mod, 'B', sizeof mod);
    netplay_seal(&mod);
    EXPECT_EQ(std::strlen(mod.features), sizeof mod.features - 1);
    EXPECT_EQ(std::strlen(mod.host_runs), sizeof mod.host_runs - 1);
}

TEST(NetplayText, CountsNeverGoNegativeOrPastTheLimit) {
    EXPECT_EQ(netplay_count(-5, 10), 0);
    EXPECT_EQ(netplay_count(7, 10), 7);
    // INT_MAX is clamped to the limit of 10, and negative counts become 0.
    EXPECT_EQ(netplay_count(2147483647, 10), 10);
}
