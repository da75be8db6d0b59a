/*
 * Reads a whole text file into a string with a three-way outcome, so that callers can tell a file
 * that is absent from one they must not overwrite. It also offers two helpers for parsing that
 * text: a line splitter and a saturating integer reader.
 */
#include "launcher/input/store/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <utility>

#include "host/config/config_text.h"
#include "platform/files/regular_file.h"

text_file_state text_file_load(const char* path, std::string* text) {
    text->clear();
    if (!path || !*path) return text_file_state::unreadable;
    std::FILE* file = platform_open_regular_file(path, platform_text_file_limit);
    // The open failure is classed by errno: only ENOENT counts as missing, and any other cause
    // reports unreadable.
    if (!file) return errno == ENOENT ? text_file_state::missing : text_file_state::unreadable;
    char chunk[8192];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, count);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    // A read error discards the partial text, so a caller never works from half a file.
    if (!ok) {
        text->clear();
        return text_file_state::unreadable;
    }
    text->erase(0, utf8_bom_length(*text));
    return text_file_state::read;
}

int parse_int_saturating(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') text++;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        // Clamping at INT32_MAX+1 keeps the int64 from overflowing and still allows the lowest
        // value: "-99999999999" clamps to 2147483648 and returns INT32_MIN, while "+99999999999"
        // returns INT32_MAX.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) return int(-value);
    return value > INT32_MAX ? INT32_MAX : int(value);
}

std::vector<std::string> text_lines(const std::string& text, bool drop_cr) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final feed leaves no empty last line: "a\n\nb\n" gives {"a", "", "b"}, and empty text
    // gives no lines at all.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (drop_cr && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
