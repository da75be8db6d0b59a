/*
 * Line-oriented reading of the shared TOML subset. The whole file is read into memory and cut at
 * line feeds; the caller then strips comments and trims each line before the scalar readers parse
 * a value. The readers trim again, so they can take untrimmed slices directly.
 */
#include "mods/manifest/toml_lines.h"

#include <cstdio>
#include <limits>

#include "platform/files/regular_file.h"

bool toml_read_lines(const std::string& path, std::vector<std::string>* lines) {
    std::FILE* file = platform_open_regular_file(path.c_str(), platform_text_file_limit);
    if (file == nullptr) return false;
    std::string text;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    lines->clear();
    size_t start = 0;
    // A final line feed adds no empty last line, "a\n\nb" gives three lines, and an empty file
    // gives none.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines->push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

std::string toml_strip_comment(const std::string& line) {
    bool in_string = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside a string, a backslash skips the next character, so an escaped quote does not end
        // the string and a "#" after it is kept. Outside a string, a backslash is an ordinary
        // character.
        if (in_string && c == '\\') {
            ++i;
        } else if (c == '"') {
            in_string = !in_string;
        } else if (c == '#' && !in_string) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::string trim_whitespace(const std::string& text) {
    static const char* const space = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

bool toml_parse_string(const std::string& value, std::string* out) {
    const std::string text = trim_whitespace(value);
    // Needs a double quote at both ends. A lone '"' fails because its size is under 2.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    std::string result;
    const size_t end = text.size() - 1;
    for (size_t i = 1; i < end; ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        if (i + 1 >= end) return false;  // a backslash just before the closing quote
        switch (text[++i]) {
            case '"': result += '"'; break;
            case '\\': result += '\\'; break;
            case 'n': result += '\n'; break;
            case 'r': result += '\r'; break;
            case 't': result += '\t'; break;
            default: return false;
        }
    }
    *out = result;
    return true;
}

bool toml_parse_bool(const std::string& value, bool* out) {
    const std::string text = trim_whitespace(value);
    if (text == "true") {
        *out = true;
        return true;
    }
    if (text == "false") {
        *out = false;
        return true;
    }
    return false;
}

bool toml_parse_i64(const std::string& value, int64_t* out) {
    const std::string text = trim_whitespace(value);
    size_t i = 0;
    bool negative = false;
    // A sign alone, or an empty text, fails.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    // Accumulate the magnitude unsigned so that the most negative value fits.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        // The check runs before multiplying. For example, "9223372036854775808" fails, while
        // "-9223372036854775808" passes because the negative limit is one higher.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    *out = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

bool toml_parse_u32(const std::string& value, uint32_t* out) {
    std::string text = trim_whitespace(value);
    // Bare or double-quoted numbers are accepted, single-quoted ones are not, and no sign is
    // accepted.
    if (!text.empty() && text.front() == '\'') return false;
    if (!text.empty() && text.front() == '"') {
        std::string inner;
        if (!toml_parse_string(text, &inner)) return false;
        text = trim_whitespace(inner);
    }
    unsigned base = 10;
    size_t i = 0;
    // "0x1F" is hex, "010" is octal 8, and a lone "0" stays decimal. "0x" alone has no digits and
    // fails.
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        i = 1;
    }
    if (i == text.size()) return false;
    uint64_t number = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = unsigned(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = unsigned(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = unsigned(c - 'A' + 10);
        } else {
            return false;
        }
        // Digits not valid in the base fail, such as "09" or "12a".
        if (digit >= base) return false;
        number = number * base + digit;
        // Checked after each digit, so the running value stays at most 0xFFFFFFFF and the next
        // multiply by 16 cannot overflow 64 bits.
        if (number > 0xFFFFFFFFu) return false;
    }
    *out = uint32_t(number);
    return true;
}
