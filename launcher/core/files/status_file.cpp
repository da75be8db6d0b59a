/*
 * Writes a one-line JSON verdict beside a file. The reason is escaped byte by byte, passing only
 * well-formed UTF-8 through, and the line is handed to a whole-file replacement that reports its
 * own failure.
 */
#include "launcher/core/files/status_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files/write_told.h"

namespace {

// A status path longer than this is reported and not written.
constexpr size_t max_status_path = 1099;

// Length of the well-formed UTF-8 sequence at text, 0 when there is none.
size_t utf8_length(const unsigned char* text) {
    unsigned char lead = text[0];
    size_t length;
    uint32_t code;
    // C0 and C1 could only start overlong two-byte forms, and F5 or above would exceed U+10FFFF,
    // so those leads are refused.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return 0;
    for (size_t i = 1; i < length; i++) {
        // Each trailing byte must look like 10xxxxxx. A terminator fails here, so a sequence cut
        // short by the end is never over-read.
        if ((text[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (text[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// For example, a reason of say "x"<newline> becomes say \"x\" followed by a blank.
std::string escaped(const char* reason) {
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(reason ? reason : "");
    while (*p) {
        if (*p < 0x20) {
            out += ' ';
            p++;
        } else if (*p == '"' || *p == '\\') {
            out += '\\';
            out += char(*p++);
        } else if (*p < 0x80) {
            out += char(*p++);
        } else if (size_t length = utf8_length(p)) {
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
        } else {
            out += '?';
            p++;
        }
    }
    return out;
}

}  // namespace

void write_status_file(const char* path, bool ok, const char* reason) {
    if (!path || !path[0]) return;
    // For example, "match.rec" gives "match.rec.status".
    std::string status_path = std::string(path) + ".status";
    // Another process waits for this file: one that cannot be written is said.
    if (status_path.size() > max_status_path) {
        platform_tell_not_written(status_path, "the path is too long");
        return;
    }
    // A success line carries no reason at all.
    std::string line = ok ? "{\"ok\":true}\n" : "{\"ok\":false,\"why\":\"" + escaped(reason) + "\"}\n";
    platform_replace_file_or_tell(status_path, line.data(), line.size());
}
