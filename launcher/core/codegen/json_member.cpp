// A small strict JSON reader: it walks the whole object, so a member name
// inside another value or a damaged line is never mistaken for a member.
#include "launcher/core/codegen/json_member.h"

#include <charconv>
#include <cstring>
#include <string>

namespace {

// at and end bound the unread text; depth counts open containers for the nesting limit.
struct json_cursor {
    const char* at;
    const char* end;
    int depth;
};

// Only the four JSON whitespace characters are skipped.
void skip_blanks(json_cursor* c) {
    while (c->at < c->end && (*c->at == ' ' || *c->at == '\t' || *c->at == '\n' || *c->at == '\r')) ++c->at;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a string at the cursor (which is on its opening quote).
bool read_string(json_cursor* c, std::string* out) {
    // Raw control characters and a missing closing quote make the string invalid; escapes are
    // decoded into out as they are read.
    if (c->at >= c->end || *c->at != '"') return false;
    ++c->at;
    while (c->at < c->end) {
        char ch = *c->at++;
        if (ch == '"') return true;
        if (static_cast<unsigned char>(ch) < 0x20) return false;
        if (ch != '\\') {
            out->push_back(ch);
            continue;
        }
        if (c->at >= c->end) return false;
        char escape = *c->at++;
        switch (escape) {
            case 'b': out->push_back('\b'); break;
            case 'f': out->push_back('\f'); break;
            case 'n': out->push_back('\n'); break;
            case 'r': out->push_back('\r'); break;
            case 't': out->push_back('\t'); break;
            case '"': case '\\': case '/': out->push_back(escape); break;
            case 'u': {
                if (c->end - c->at < 4) return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    int digit = hex_value(c->at[i]);
                    if (digit < 0) return false;
                    code = code * 16 + digit;
                }
                c->at += 4;
                out->push_back(code >= 0x20 && code <= 0x7E ? char(code) : '?');
                break;
            }
            default: return false;
        }
    }
    return false;
}

bool read_number(json_cursor* c, double* value) {
    const char* start = c->at;
    if (c->at < c->end && *c->at == '-') ++c->at;
    while (c->at < c->end && std::strchr("0123456789.eE+-", *c->at) != nullptr) ++c->at;
    if (c->at == start) return false;
    double parsed = 0;
    // The scan takes every character that may appear in a number, and from_chars must then consume
    // all of them. So "1-2" or "1e" is rejected, as is a value outside double's range.
    auto result = std::from_chars(start, c->at, parsed);
    if (result.ec != std::errc() || result.ptr != c->at) return false;
    *value = parsed;
    return true;
}

// Declared ahead because containers and values read each other recursively.
bool read_value(json_cursor* c, std::string* string_out, double* number_out, bool* is_string, bool* is_number);

bool read_container(json_cursor* c, char close) {
    // Nesting deeper than 64 containers fails, which bounds the recursion; a failure leaves depth
    // raised, but the whole parse is abandoned then.
    if (++c->depth > 64) return false;
    ++c->at;
    skip_blanks(c);
    if (c->at < c->end && *c->at == close) {
        ++c->at;
        --c->depth;
        return true;
    }
    for (;;) {
        skip_blanks(c);
        // Object entries need a string key and a colon; array entries are bare values.
        if (close == '}') {
            std::string key;
            if (!read_string(c, &key)) return false;
            skip_blanks(c);
            if (c->at >= c->end || *c->at != ':') return false;
            ++c->at;
            skip_blanks(c);
        }
        std::string ignored;
        double number = 0;
        bool is_string = false, is_number = false;
        // Nested values are read only to be checked and skipped.
        if (!read_value(c, &ignored, &number, &is_string, &is_number)) return false;
        skip_blanks(c);
        if (c->at >= c->end) return false;
        // After a comma another entry must follow, so a trailing comma fails: "]" is not a value
        // and "}" is not a key.
        if (*c->at == ',') {
            ++c->at;
            continue;
        }
        if (*c->at != close) return false;
        ++c->at;
        --c->depth;
        return true;
    }
}

bool read_literal(json_cursor* c, const char* word) {
    size_t length = std::strlen(word);
    // A literal must match as a prefix; "trueX" fails later, when "X" is neither a comma nor a
    // closing bracket.
    if (size_t(c->end - c->at) < length || std::memcmp(c->at, word, length) != 0) return false;
    c->at += length;
    return true;
}

bool read_value(json_cursor* c, std::string* string_out, double* number_out, bool* is_string, bool* is_number) {
    if (c->at >= c->end) return false;
    switch (*c->at) {
        case '"': *is_string = true; return read_string(c, string_out);
        case '{': return read_container(c, '}');
        case '[': return read_container(c, ']');
        case 't': return read_literal(c, "true");
        case 'f': return read_literal(c, "false");
        case 'n': return read_literal(c, "null");
        // Any other first character is tried as a number, so a stray character fails there.
        default: *is_number = true; return read_number(c, number_out);
    }
}

// Walks the top-level object; fills the named member's value. Returns false
// for text that is not exactly one object.
bool find_member(const char* text, const char* name, std::string* string_out, double* number_out,
                 bool* found_string, bool* found_number) {
    *found_string = *found_number = false;
    if (text == nullptr || name == nullptr) return false;
    json_cursor c{text, text + std::strlen(text), 0};
    skip_blanks(&c);
    // The text must start, after blanks, with an object.
    if (c.at >= c.end || *c.at != '{') return false;
    ++c.at;
    skip_blanks(&c);
    // "{}" skips the loop and is a valid object without members.
    bool empty = c.at < c.end && *c.at == '}';
    if (empty) ++c.at;
    while (!empty) {
        skip_blanks(&c);
        std::string key;
        if (!read_string(&c, &key)) return false;
        skip_blanks(&c);
        if (c.at >= c.end || *c.at != ':') return false;
        ++c.at;
        skip_blanks(&c);
        std::string value;
        double number = 0;
        bool is_string = false, is_number = false;
        if (!read_value(&c, &value, &number, &is_string, &is_number)) return false;
        // The first occurrence of a repeated member counts.
        if (key == name && !*found_string && !*found_number) {
            *found_string = is_string;
            *found_number = is_number;
            *string_out = value;
            *number_out = number;
        }
        skip_blanks(&c);
        if (c.at >= c.end) return false;
        if (*c.at == '}') {
            ++c.at;
            break;
        }
        if (*c.at != ',') return false;
        ++c.at;
    }
    skip_blanks(&c);
    // Anything after the closing brace except blanks rejects the whole text, e.g. '{"a":1} x'.
    return c.at == c.end;
}

}  // namespace

// out is cleared to "" whenever a buffer is given. The result is 1 only for a non-empty string
// member, cut to size - 1 bytes; a member holding a number, literal or container gives 0.
int json_get_string(const char* text, const char* name, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    std::string value;
    double number = 0;
    bool is_string = false, is_number = false;
    if (!find_member(text, name, &value, &number, &is_string, &is_number) || !is_string) return 0;
    size_t length = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), length);
    out[length] = '\0';
    return length > 0 ? 1 : 0;
}

// value is left unchanged unless the member holds a number.
int json_get_number(const char* text, const char* name, double* value) {
    std::string ignored;
    double number = 0;
    bool is_string = false, is_number = false;
    if (!find_member(text, name, &ignored, &number, &is_string, &is_number) || !is_number) return 0;
    *value = number;
    return 1;
}
