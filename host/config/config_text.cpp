/*
 * Reads a whole text file into one zero-terminated heap buffer, then cuts it into lines, key/value
 * pairs, fields and tokens by writing zeros into that buffer. Each returned pointer is valid only
 * while that buffer lives. The cursor functions advance a char** that they share with the caller,
 * who loops until one returns null. The other helpers compare ASCII text without case, parse
 * boolean and vsync values, and classify or clean INI lines for the writers.
 */
#include "host/config/config_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/crash/host_fatal.h"
#include "platform/files/regular_file.h"

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }

char* skip_blanks(char* p) {
    while (is_blank(*p)) p++;
    return p;
}

// Only A to Z are folded. Bytes from 0x80 up are compared as they are, so non-ASCII letters stay
// case-sensitive.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; }
}  // namespace

// A mark saved twice over (an editor adding one to a file that had one) is
// read past too, so one rewrite drops them all and the next changes nothing.
size_t utf8_bom_length(std::string_view text) {
    size_t length = 0;
    while (text.substr(length, 3) == "\xEF\xBB\xBF") length += 3;
    return length;
}

char* read_file_or_die(const char* path, size_t* length) {
    // Folders, pipes and devices are no files to read, nor is a huge file.
    std::FILE* f = platform_open_regular_file(path, platform_text_file_limit);
    if (!f) return nullptr;
    // Cleared first so that a stream error that leaves errno unset is reported as EIO, not as an
    // older code.
    errno = 0;
    size_t size = 0, capacity = 4096;
    char* text = (char*)std::malloc(capacity);
    if (!text) {
        std::fclose(f);
        host_fatal("malloc failed");
    }
    for (;;) {
        // One byte is always kept free for the terminating zero. With capacity 4096 and 4095 bytes
        // read, fewer than 2 are left, so the buffer doubles to 8192 before the next read.
        if (capacity - size < 2) {
            capacity *= 2;
            char* grown = (char*)std::realloc(text, capacity);
            if (!grown) {
                std::fclose(f);
                std::free(text);
                host_fatal("malloc failed");
            }
            text = grown;
        }
        size_t n = std::fread(text + size, 1, capacity - size - 1, f);
        size += n;
        // A zero-length read ends the loop both at end of file and on error; ferror below tells
        // the two apart.
        if (n == 0) break;
    }
    const int read_error = std::ferror(f) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);
    if (read_error != 0) {
        std::free(text);
        host_fatal(("Unable to read " + std::string(path) + ": " + std::strerror(read_error)).c_str());
    }
    text[size] = 0;
    if (length) *length = size;
    return text;
}

char* text_next_line(char** cursor) {
    char* line = *cursor;
    // A blank line is not the end: it comes back as an empty string. Null comes only once the
    // cursor reaches the terminating zero.
    if (!line || !*line) return nullptr;
    char* end = std::strchr(line, '\n');
    if (end) {
        *end = 0;
        *cursor = end + 1;
    } else {
        *cursor = line + std::strlen(line);
    }
    // The comment is cut off before trimming, so the blanks before "#" go too: "a = 1  # x" gives
    // "a = 1".
    if (char* comment = std::strchr(line, '#')) *comment = 0;
    size_t n = std::strlen(line);
    while (n && (is_blank(line[n - 1]) || line[n - 1] == '\r')) line[--n] = 0;
    return skip_blanks(line);
}

char* text_split_key_value(char* line) {
    char* equals = std::strchr(line, '=');
    if (!equals) return nullptr;
    // The key's leading blanks are not skipped here, since text_next_line already did that. "=5"
    // gives an empty key and the value "5".
    char* key_end = equals;
    while (key_end > line && is_blank(key_end[-1])) key_end--;
    *key_end = 0;
    return skip_blanks(equals + 1);
}

char* text_next_field(char** cursor, char delimiter) {
    char* field = *cursor;
    if (!field) return nullptr;
    // Only the leading blanks go: with ',' the text "a , b" gives "a " and then "b".
    field = skip_blanks(field);
    char* end = std::strchr(field, delimiter);
    if (end) {
        *end = 0;
        *cursor = end + 1;
    } else {
        *cursor = nullptr;
    }
    return field;
}

char* text_next_token(char** cursor) {
    char* p = skip_blanks(*cursor);
    if (!*p) {
        *cursor = p;
        return nullptr;
    }
    char* token;
    // An unclosed quote runs to the end of the text. A closing quote is overwritten by the zero,
    // so "\"a b\" c" gives "a b" and leaves the cursor at "c".
    if (*p == '"') {
        token = ++p;
        while (*p && *p != '"') p++;
    } else {
        token = p;
        while (*p && !is_blank(*p)) p++;
    }
    if (*p) *p++ = 0;
    *cursor = skip_blanks(p);
    return token;
}

int text_parse_bool(const char* text, uint8_t* value) {
    static const char* const names[] = {"0", "1", "false", "true", "no", "yes", "off", "on"};
    for (int i = 0; i < 8; i++) {
        if (text_ieq(text, names[i])) {
            *value = (uint8_t)(i & 1);
            return 1;
        }
    }
    return 0;
}

int text_parse_vsync(const char* text, uint8_t* value) {
    if (text_ieq(text, "adaptive") || !std::strcmp(text, "2")) {
        *value = 2;
        return 1;
    }
    return text_parse_bool(text, value);
}

int text_ieq(const char* a, const char* b) {
    while (*a && ascii_lower(*a) == ascii_lower(*b)) a++, b++;
    // A shorter b stops the loop at its zero, because that zero differs from a's character, so
    // "ab" and "a" are unequal.
    return *a == 0 && *b == 0;
}

const char* text_iprefix(const char* text, const char* prefix) {
    while (*prefix) {
        // A text shorter than the prefix fails here, at its terminating zero.
        if (ascii_lower(*text) != ascii_lower(*prefix)) return nullptr;
        text++, prefix++;
    }
    return text;
}

const char* text_prefix(const char* text, const char* prefix) {
    size_t n = std::strlen(prefix);
    return std::strncmp(text, prefix, n) ? nullptr : text + n;
}

std::string path_replace_filename(const char* path, const char* name) {
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    // The later of the two separators wins, so "C:\dir/config.ini" is cut at the "/". With neither
    // separator, only name is returned.
    const char* cut = slash > backslash ? slash : backslash;
    std::string result = cut ? std::string(path, (size_t)(cut - path + 1)) : std::string();
    return result + name;
}

ini_header ini_header_of(const std::string& line, std::string* name) {
    // The reader drops everything from the first "#" and the blanks and
    // carriage returns around what is left.
    size_t end = line.find('#');
    if (end == std::string::npos) end = line.size();
    while (end > 0 && (is_blank(line[end - 1]) || line[end - 1] == '\r')) end--;
    size_t start = 0;
    while (start < end && is_blank(line[start])) start++;
    if (start == end || line[start] != '[') return ini_header::none;
    // A lone "[" or a line such as "[a" is broken. "[]" counts as a named header with an empty
    // name.
    if (end - start < 2 || line[end - 1] != ']') return ini_header::broken;
    *name = line.substr(start + 1, end - start - 2);
    return ini_header::named;
}

std::string ini_clean(const char* text, ini_part part) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        // A tab becomes a blank before the control-byte check, so it survives. Bytes from 0x80 up
        // pass unchanged, which keeps UTF-8 text intact.
        if (c == '\t') {
            out += ' ';
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue;
        if (part != ini_part::value && c == '=') continue;
        if (part == ini_part::section && (c == '[' || c == ']')) continue;
        out += char(c);
    }
    return out;
}
