/*
 * Checks the SDL port helpers: splitting UTF-8 text into 32-byte pieces without cutting a
 * multi-byte sequence, the range of the reported SDL version, which events count as a request to
 * close, and the display scale with no window. Everything runs on plain values and hand-filled
 * SDL_Event structs, so no window is opened.
 */
#include "launcher/shell/window/sdl_port.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Concatenates the first count pieces, so the tests can show that splitting neither drops nor
// repeats a byte at a piece boundary.
std::string joined(char (*pieces)[32], int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += pieces[i];
    return all;
}

TEST(SdlPortText, PiecesNeverSplitACharacter) {
    // Each 32-byte piece holds at most 31 bytes of text plus its terminator, which is why 31 'a's
    // fill one piece and the "b" starts a second.
    char pieces[16][32];
    EXPECT_EQ(sdl_port_text_pieces("", pieces, 16), 0);
    EXPECT_EQ(sdl_port_text_pieces(nullptr, pieces, 16), 0);
    ASSERT_EQ(sdl_port_text_pieces("hello", pieces, 16), 1);
    EXPECT_STREQ(pieces[0], "hello");

    const std::string ascii(31, 'a');
    ASSERT_EQ(sdl_port_text_pieces((ascii + "b").c_str(), pieces, 16), 2);
    EXPECT_EQ(std::string(pieces[0]), ascii);
    EXPECT_STREQ(pieces[1], "b");

    // 30 ASCII bytes then a 3-byte character: it starts the second piece.
    const std::string text = std::string(30, 'x') + "\xE2\x82\xAC" + "end";
    // The 3-byte sequence would run from byte 31 to byte 33, past the 31 a piece holds, so it
    // moves whole to the second piece and the first keeps only the 30 'x's.
    const int n = sdl_port_text_pieces(text.c_str(), pieces, 16);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(std::string(pieces[0]), std::string(30, 'x'));
    EXPECT_STREQ(pieces[1], "\xE2\x82\xAC" "end");
    EXPECT_EQ(joined(pieces, n), text);

    // 255 bytes of 4-byte characters (and a tail) come back whole.
    std::string emoji;
    // 63 sequences of 4 bytes make 252 bytes, plus 3 gives 255; a 31-byte piece holds seven whole
    // sequences with 3 bytes to spare, so every boundary must be placed between sequences.
    for (int i = 0; i < 63; ++i) emoji += "\xF0\x9F\x98\x80";
    emoji += "abc";
    const int m = sdl_port_text_pieces(emoji.c_str(), pieces, 16);
    EXPECT_EQ(joined(pieces, m), emoji);
    for (int i = 0; i < m; ++i) {
        EXPECT_LE(std::string(pieces[i]).size(), 31u);
        // A byte of the form 10xxxxxx is a UTF-8 continuation byte; no piece may start with one.
        EXPECT_NE(static_cast<unsigned char>(pieces[i][0]) & 0xC0, 0x80) << "piece " << i;
    }
}

TEST(SdlPort, VersionAndCloseEvents) {
    const int v = sdl_port_version();
    // Only the range is checked, so the test holds for any SDL 2 or 3 build whose number falls
    // inside it.
    EXPECT_GE(v, 2000000);
    EXPECT_LT(v, 4000000);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(sdl_port_is_close_request(quit));
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_TRUE(sdl_port_is_close_request(close));
    // A window event other than close, here a resize, must not be taken as a close request.
    close.window.event = SDL_WINDOWEVENT_RESIZED;
    EXPECT_FALSE(sdl_port_is_close_request(close));
    // With no window there is nothing to measure, and the scale falls back to 1.
    EXPECT_FLOAT_EQ(sdl_port_display_scale(nullptr), 1.0f);
}

}  // namespace
