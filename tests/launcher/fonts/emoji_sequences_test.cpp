/*
 * Checks three byte-level UTF-8 routines against tables of literal text: utf8_decode reads one
 * code point and reports the bytes it used, emoji_sequence_len measures the emoji sequence
 * starting at a byte, and emoji_find_next scans forward for the next such sequence. The named
 * strings shared by the last two tests build each case by concatenation, so every expected length
 * is a sum of their sizes.
 */
#include "launcher/shell/fonts/emoji_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case gives the code point and byte count the decoder must report; every malformed form
// yields 0xFFFD and consumes one byte only, so a scanner can resume at the very next byte.
TEST(Utf8Decode, FormsCutAndInvalid) {
    const struct {
        std::string bytes;
        uint32_t code_point;
        int used;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x9D\xA4", 0x2764, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF0\x9F\x98", 0xFFFD, 1},  // cut
        {"\xE2\x41\x41", 0xFFFD, 1},  // bad continuation
        {"\x80", 0xFFFD, 1},          // lone continuation
        {"\xFF", 0xFFFD, 1},
    };
    for (const auto& c : cases) {
        uint32_t cp = 0;
        // The bytes are streamed into the failure message so a failing row names itself.
        EXPECT_EQ(utf8_decode(c.bytes.data(), c.bytes.size(), &cp), c.used) << c.bytes;
        EXPECT_EQ(cp, c.code_point) << c.bytes;
    }
    // With no input the decoder must report zero bytes used; only the return value is checked
    // here, not cp.
    uint32_t cp = 7;
    EXPECT_EQ(utf8_decode("", 0, &cp), 0);
}

// Each string is the whole UTF-8 encoding of one code point, three or four bytes long, which is
// what the expected lengths below add up.
const std::string keycap = "\xE2\x83\xA3";
const std::string vs16 = "\xEF\xB8\x8F";
const std::string zwj = "\xE2\x80\x8D";
const std::string heart = "\xE2\x9D\xA4";
const std::string man = "\xF0\x9F\x91\xA8", woman = "\xF0\x9F\x91\xA9", girl = "\xF0\x9F\x91\xA7";
const std::string tone = "\xF0\x9F\x8F\xBD";
const std::string ri_j = "\xF0\x9F\x87\xAF", ri_p = "\xF0\x9F\x87\xB5", ri_f = "\xF0\x9F\x87\xAB";
const std::string flag_black = "\xF0\x9F\x8F\xB4";
const std::string tag_g = "\xF3\xA0\x81\xA7", tag_b = "\xF3\xA0\x81\xA2", cancel = "\xF3\xA0\x81\xBF";
const std::string wave = "\xF0\x9F\x91\x8B";

// Lengths count only the leading sequence: "1" + vs16 + keycap + "x" is 1 + 3 + 3 = 7, the "x"
// excluded; ri_j + ri_p + ri_f gives 8, the third left over; heart + vs16 + tone is 3 + 3 + 4 =
// 10; wave + vs16 + tone is 4 + 3 + 4 = 11; flag_black with two tags and cancel is 4 x 4 = 16. A
// bare digit, a bare heart or plain text gives 0.
TEST(EmojiSequenceLen, ElementTable) {
    const struct {
        std::string text;
        size_t length;
    } cases[] = {
        {"1" + vs16 + keycap + "x", 7},
        {"#" + keycap, 4},
        {"1", 0},
        {"1" + vs16, 0},
        {ri_j + ri_p, 8},
        {ri_j, 4},
        {ri_j + ri_p + ri_f, 8},
        {heart, 0},
        {heart + vs16, 6},
        {heart + vs16 + tone, 10},
        {wave + tone, 8},
        {wave + vs16 + tone, 11},
        {tone + tone, 4},  // a modifier takes no second modifier
        {flag_black + tag_g + tag_b + cancel, 16},
        {flag_black + tag_g + tag_b, 4},  // tags without their cancel are left out
        {"a", 0},
        {"\xFF", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(emoji_sequence_len(c.text.data(), c.text.size()), c.length) << c.text;
}

TEST(EmojiFindNext, JoinedSequencesAndScanning) {
    // family is 4 + 3 + 4 + 3 + 4 = 18 bytes and is found whole at offset 3, after "hi ".
    const std::string family = man + zwj + woman + zwj + girl;
    // Two invalid bytes are skipped so the pair is found at 2 with length 8; starting at 10 finds
    // ri_f alone, 4 bytes, since a single one counts as a sequence; a heart without vs16 is never
    // found.
    const struct {
        std::string text;
        size_t from;
        bool found;
        size_t start, length;
    } cases[] = {
        {"hi " + family + "!", 0, true, 3, family.size()},
        {"x" + man + zwj, 0, true, 1, 4},  // trailing joiner left out
        {man + zwj + "a", 0, true, 0, 4},
        {"\xFF\xFE" + ri_j + ri_p + ri_f, 0, true, 2, 8},
        {"\xFF\xFE" + ri_j + ri_p + ri_f, 10, true, 10, 4},
        {"plain text " + heart, 0, false, 0, 0},
        {"", 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        // start and length begin at 99 so a hit that forgot to write them fails; they are read
        // only when a sequence is found.
        size_t start = 99, length = 99;
        EXPECT_EQ(emoji_find_next(c.text.data(), c.text.size(), c.from, &start, &length), c.found) << c.text;
        if (!c.found) continue;
        EXPECT_EQ(start, c.start) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
}

}  // namespace
