/*
 * Tests the emoji glyph cache through the fixture. Encoding swaps each emoji sequence given a
 * glyph for a private-use code point from U+E000 upward, and decoding swaps it back. Stripping
 * removes private-use code points from input so none can pose as a glyph. Glyphs are handed out
 * only after emoji_glyphs_rebuild sets a pixel size; flags draw from the fixture's sheet, while
 * other emoji fail yet still take an entry. The tests also cover buffer limits, the 1,024-entry
 * cap, retrying at a new size and the ImGui input callback.
 */
#include "launcher/shell/fonts/emoji_glyph_cache.h"

#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include <cstring>
#include <string>

#include "launcher/shell/fonts/private_use.h"
#include "tests/launcher/fonts/emoji_fixture.h"

namespace {

const std::string grin = "\xF0\x9F\x98\x80";
const std::string glyph0 = "\xEE\x80\x80";  // U+E000

// The buffer starts as size zero bytes, so c_str() yields what the encoder wrote up to its
// terminator; size is the whole capacity handed to it.
std::string encode(const std::string& text, size_t size = 256) {
    std::string buffer(size, '\0');
    emoji_encode_text(text.c_str(), buffer.data(), size);
    return buffer.c_str();
}
std::string decode(const std::string& text, size_t size = 256) {
    std::string buffer(size, '\0');
    emoji_decode_text(text.c_str(), buffer.data(), size);
    return buffer.c_str();
}

TEST_F(emoji_fixture, BeforeTheFirstBuildTextIsUnchanged) {
    const std::string text = "Ana " + flag_text('J', 'P');
    EXPECT_EQ(encode(text), text);
    EXPECT_EQ(emoji_glyph_count(), 0);
}

TEST_F(emoji_fixture, EncodeDecodeRoundTrip) {
    emoji_glyphs_rebuild(nullptr, 18.0f);
    const std::string text = "Ana " + flag_text('J', 'P') + " & " + grin + "!";
    const std::string encoded = encode(text);
    // The flag gets the first glyph; the grin has no rasteriser and stays text, yet it is
    // recorded, which is why the count below is 2.
    EXPECT_EQ(encoded, "Ana " + glyph0 + " & " + grin + "!") << "the face has no rasteriser here and stays text";
    EXPECT_TRUE(emoji_fonts_dirty());
    EXPECT_EQ(decode(encoded), text);
    const emoji_glyph* g = emoji_glyph_at(0);
    ASSERT_NE(g, nullptr);
    // A glyph is as tall as the rebuild size, with four bytes per pixel: 18 × 18 × 4 = 1,296.
    EXPECT_EQ(g->height, 18);
    EXPECT_EQ(g->pixels.size(), size_t(18 * 18 * 4));
    EXPECT_EQ(encode(flag_text('J', 'P')), glyph0) << "a known sequence keeps its glyph";
    EXPECT_EQ(emoji_glyph_count(), 2);
}

TEST_F(emoji_fixture, PrivateUseInputIsStripped) {
    emoji_glyphs_rebuild(nullptr, 18.0f);
    encode(flag_text('A', 'B'));  // U+E000 now means a flag
    const std::string outside = "a" + glyph0 + "b\xEF\xA3\xBF" + "c\xF3\xB0\x80\x80" + "d\xF4\x8F\xBF\xBF" + "e\xFF";
    // The U+E000 sequence is dropped even though it is a live glyph here; the lone 0xFF byte is
    // not UTF-8 and is copied as it is.
    EXPECT_EQ(encode(outside), "abcde\xFF") << "private-use code points never pose as glyphs; bad bytes pass";
    char stripped[64];
    emoji_strip_private_use(outside.c_str(), stripped, sizeof stripped);
    EXPECT_EQ(std::string(stripped), "abcde\xFF");
}

TEST_F(emoji_fixture, OverLongAndOutOfRangeFormsOfPrivateUseAreDroppedToo) {
    emoji_glyphs_rebuild(nullptr, 18.0f);
    encode(flag_text('A', 'B'));  // U+E000 now means a flag
    // F0 8E 80 80 is U+E000 in an over-long four-byte form; F0 8F A3 BF is U+F8FF.
    // F6 9F 8F BD would be a code point far above U+10FFFF.
    const std::string outside = "a\xF0\x8E\x80\x80" "b\xF0\x8F\xA3\xBF" "c\xF0\x8F\xA4\x80" "d\xF6\x9F\x8F\xBD";
    EXPECT_EQ(strip_private_use(outside.c_str()), "abc\xF0\x8F\xA4\x80" "d") << "U+F900's over-long form stays";
    EXPECT_EQ(encode(outside), "abc\xF0\x8F\xA4\x80" "d");
}

TEST_F(emoji_fixture, DroppingPrivateUseNeverJoinsTheBytesAroundItIntoAGlyph) {
    emoji_glyphs_rebuild(nullptr, 18.0f);
    encode(flag_text('A', 'B'));  // U+E000 now means a flag
    // "\xEE\x80" + U+E001 + "\x80" would leave U+E000 after one pass; nested twice here.
    const std::string outside = "a\xEE\xEE\x80\xEE\x80\x81\x80\x80" + std::string("b");
    // Once the nested private-use sequences go, the bytes left are not a whole code point, so no
    // U+E000 can come out of them.
    EXPECT_EQ(encode(outside), "a\xEE\x80" "b") << "the stray bytes stay, no longer a code point";
    EXPECT_EQ(strip_private_use(outside.c_str()), "a\xEE\x80" "b");
    char stripped[64];
    emoji_strip_private_use(outside.c_str(), stripped, sizeof stripped);
    EXPECT_EQ(std::string(stripped), "a\xEE\x80" "b");
}

TEST_F(emoji_fixture, FullBufferEndsBeforeAPartialCharacter) {
    emoji_glyphs_rebuild(nullptr, 18.0f);
    // "ab", a four-byte grin and the terminator need 7 bytes; with 5 only "ab" fits.
    EXPECT_EQ(encode("ab" + grin, 5), "ab") << "an unencoded sequence is not cut mid-character";
    EXPECT_EQ(encode("ab" + flag_text('C', 'D'), 5), "ab") << "nor is a glyph";
    // Size 6 holds "ab", the three-byte glyph and the terminator; the glyph is U+E001 because the
    // grin above took U+E000.
    EXPECT_EQ(encode("ab" + flag_text('C', 'D'), 6), "ab\xEE\x80\x81") << "the failed face took U+E000";
    // U+E000 decodes to the four-byte grin here: "x" plus 4 bytes plus the terminator is 6, one
    // over 5.
    EXPECT_EQ(decode("x" + glyph0, 5), "x") << "a sequence that does not fit is left out whole";
    char one[1];
    emoji_encode_text(nullptr, one, 1);
    EXPECT_EQ(one[0], '\0');
}

TEST_F(emoji_fixture, The1025thEmojiStaysText) {
    emoji_glyphs_rebuild(nullptr, 18.0f);
    // 675 flags that draw and 349 faces that fail fill the 1,024 entries.
    int flags = 0;
    // The 26 × 26 pairs less ZZ give 675 flags, because both loops stop once 675 is reached.
    for (char a = 'A'; a <= 'Z' && flags < 675; ++a)
        for (char b = 'A'; b <= 'Z' && flags < 675; ++b, ++flags) encode(flag_text(a, b));
    for (int i = 0; i < 349; ++i) {
        char face[5];
        const uint32_t cp = 0x1F300 + uint32_t(i);
        // Four-byte UTF-8 built by hand for code points from 0x1F300; 0x1F300 itself becomes F0 9F
        // 8C 80.
        face[0] = char(0xF0), face[1] = char(0x80 | (cp >> 12 & 0x3F)), face[2] = char(0x80 | (cp >> 6 & 0x3F));
        face[3] = char(0x80 | (cp & 0x3F)), face[4] = 0;
        encode(face);
    }
    ASSERT_EQ(emoji_glyph_count(), 1024);
    EXPECT_EQ(encode(flag_text('Z', 'Z')), flag_text('Z', 'Z')) << "the last flag would draw but finds no room";
    EXPECT_EQ(emoji_glyph_count(), 1024);
    EXPECT_NE(encode(flag_text('A', 'A')), flag_text('A', 'A')) << "known glyphs still encode";
}

TEST_F(emoji_fixture, FailedSequenceWaitsForTheNextSize) {
    flag_sheet_unload();
    emoji_glyphs_rebuild(nullptr, 18.0f);
    const std::string flag = flag_text('J', 'P');
    EXPECT_EQ(emoji_glyph_for(flag.data(), flag.size()), 0u);
    ASSERT_TRUE(flag_sheet_load(sheet_path.c_str()));
    EXPECT_EQ(emoji_glyph_for(flag.data(), flag.size()), 0u) << "not tried again at the same size";
    emoji_glyphs_rebuild(nullptr, 18.2f);
    EXPECT_EQ(emoji_glyph_for(flag.data(), flag.size()), 0u) << "18.2 rounds to the same size";
    emoji_glyphs_rebuild(nullptr, 27.0f);
    // The new size lifts the remembered failure, and the flag takes the first glyph, 27 pixels
    // tall.
    EXPECT_EQ(emoji_glyph_for(flag.data(), flag.size()), 0xE000u);
    EXPECT_EQ(emoji_glyph_at(0)->height, 27);
}

TEST_F(emoji_fixture, InputCallbackKeepsTheCursorAfterTheEmoji) {
    emoji_glyphs_rebuild(nullptr, 18.0f);
    // "ab<flag>cd" with the cursor after the flag, as a paste would leave it.
    std::string text = "ab" + flag_text('F', 'R') + "cd";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    ImGuiInputTextCallbackData data{};
    data.EventFlag = ImGuiInputTextFlags_CallbackEdit;
    data.Buf = buf;
    data.BufSize = sizeof buf;
    data.BufTextLen = int(text.size());
    // Byte 10 is just after the flag, since "ab" is 2 bytes and the flag 8.
    data.CursorPos = 10;
    EXPECT_EQ(emoji_input_callback(&data), 0);
    EXPECT_EQ(std::string(buf), "ab" + glyph0 + "cd");
    // The eight-byte flag became a three-byte glyph, so the cursor moves from 10 to 2 + 3 = 5 and
    // the selection collapses there.
    EXPECT_EQ(data.CursorPos, 5);
    EXPECT_EQ(data.SelectionStart, 5);
    EXPECT_EQ(data.SelectionEnd, 5);
    EXPECT_TRUE(data.BufDirty);
    data.BufDirty = false;
    EXPECT_EQ(emoji_input_callback(&data), 0) << "already encoded: nothing changes";
    EXPECT_FALSE(data.BufDirty);
}

}  // namespace
