// An error box's text broken into lines it can show without running off the
// screen: at blanks, inside a long path when it must, never inside a UTF-8
// character, and with the message's own line breaks kept.
#include <gtest/gtest.h>

#include <string>

#include "host/app/message_box_text.h"

namespace {

// Characters (not bytes) of each line.
std::vector<size_t> line_lengths(const std::string& text) {
    // Starts with one line of length 0, so empty text gives {0} and each '\n' opens a new count.
    std::vector<size_t> lengths(1, 0);
    // Bytes of the form 10xxxxxx are UTF-8 continuation bytes and are skipped, so the two bytes of
    // "é" count once.
    for (unsigned char byte : text) {
        if (byte == '\n') lengths.push_back(0);
        else if ((byte & 0xC0) != 0x80) lengths.back()++;
    }
    return lengths;
}

// The blank where a line breaks is dropped, a word longer than the line is cut at the column limit
// ("long/pat" then "h"), and the limit counts characters, so "été" is 3 columns and never splits
// mid-character.
TEST(MessageBoxText, lines_break_at_blanks_and_inside_words_only_when_they_must) {
    const struct {
        const char* what;
        std::string message;
        int columns;
        std::string lines;
    } cases[] = {
        {"short", "The save failed.", 20, "The save failed."},
        {"exactly one line", "abcd efgh", 9, "abcd efgh"},
        {"at the last blank that fits", "one two three four", 9, "one two\nthree\nfour"},
        {"a blank right after a full line", "abcd efgh", 4, "abcd\nefgh"},
        {"a path longer than a line", "to /a/very/long/path now", 8, "to\n/a/very/\nlong/pat\nh now"},
        {"own line breaks kept", "first line\nsecond one here", 10, "first line\nsecond one\nhere"},
        {"characters, not bytes", "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", 4, "\xC3\xA9t\xC3\xA9\n\xC3\xA9t\xC3\xA9"},
        {"a character is never split", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9\n\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(message_box_lines(c.message, c.columns), c.lines);
    }
}

// message_box_columns turns a screen width in pixels, including 0, into a column count; each line
// of a long save message with repeated paths must then fit within it.
TEST(MessageBoxText, the_exit_save_message_fits_the_width_it_is_given) {
    const std::string message =
        "The game's battery save could not be written to /home/player/games/mossel/saves/save.srm (cannot "
        "create a temporary file for /home/player/games/mossel/saves/save.srm: Permission denied). The "
        "progress the game saved during this run is lost; /home/player/games/mossel/saves/save.srm keeps "
        "what it held before.";
    // Zero and very wide widths check both ends of the 20 to 72 range.
    for (const int width : {0, 320, 640, 1280, 3840}) {
        SCOPED_TRACE(width);
        const int columns = message_box_columns(width);
        EXPECT_GE(columns, 20);
        EXPECT_LE(columns, 72) << "a comfortable measure on a wide screen too";
        for (const size_t length : line_lengths(message_box_lines(message, columns)))
            EXPECT_LE(length, size_t(columns));
    }
    EXPECT_LT(message_box_columns(320), message_box_columns(1280)) << "a narrow screen gets shorter lines";
}

}  // namespace
