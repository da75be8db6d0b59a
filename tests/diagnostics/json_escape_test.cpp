// The one escaper of every diagnostic JSON string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/json_escape.h"

namespace {

// One '#' guard byte lies past the capacity the escaper is given, so a changed guard means it
// wrote beyond it. The returned length, not a terminator, bounds the result.
std::string escaped(const char* text, size_t capacity = 4096) {
    std::vector<char> out(capacity + 1, '#');
    const size_t length = json_escape(text, out.data(), capacity);
    EXPECT_EQ(out[capacity], '#') << "wrote past the capacity";
    return std::string(out.data(), length);
}

struct escape_case {
    const char* text;
    const char* expected;
};

// Only the quote, the backslash and bytes below 0x20 change. 0x7F and every byte from 0x80 up pass
// through unchanged, so UTF-8 and even invalid bytes are kept as they are.
const escape_case escape_cases[] = {
    {"plain", "plain"},
    {"say \"hi\"", "say \\\"hi\\\""},
    {"C:\\dir", "C:\\\\dir"},
    {"a\nb\rc\td", "a\\nb\\rc\\td"},
    {"\x01", "\\u0001"},
    {"\x1f\x08\x0c", "\\u001f\\u0008\\u000c"},
    {"\x7f", "\x7f"},
    {"\x80\xc3\xa9\xff", "\x80\xc3\xa9\xff"},
    {"", ""},
};

TEST(JsonEscape, EscapesQuotesBackslashesAndControlBytesOnly) {
    for (const escape_case& c : escape_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(escaped(c.text), c.expected);
    }
    EXPECT_EQ(escaped(nullptr), "");
}

TEST(JsonEscape, NeverSplitsAnEscapeAtAnyCapacity) {
    const std::string text = "ab\"\x01" "c\\d\te\x80";
    // The escape of each prefix of the text: the only allowed results.
    std::vector<std::string> prefixes;
    for (size_t n = 0; n <= text.size(); n++) prefixes.push_back(escaped(text.substr(0, n).c_str()));
    for (size_t capacity = 0; capacity <= prefixes.back().size() + 8; capacity++) {
        SCOPED_TRACE(capacity);
        // Escaping stops at the first prefix that leaves fewer than 6 bytes of room.
        size_t k = 0;
        while (k < text.size() && prefixes[k].size() + 6 < capacity) k++;
        const std::string expected = capacity == 0 ? "" : prefixes[k];
        EXPECT_EQ(escaped(text.c_str(), capacity), expected);
        if (capacity > 0) {
            EXPECT_LT(expected.size(), capacity);
        }
    }
}

}  // namespace
