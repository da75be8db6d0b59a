#include "launcher/shell/fonts/private_use.h"

#include <cstdint>

namespace {

// Length and code point of a well-formed 3- or 4-byte sequence at p, else 0.
size_t private_use_length(const unsigned char* p) {
    if ((p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        const uint32_t c = (uint32_t(p[0] & 0x0F) << 12) | (uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return c >= 0xE000 && c <= 0xF8FF ? 3 : 0;
    }
    if ((p[0] & 0xF8) == 0xF0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80) {
        const uint32_t c = (uint32_t(p[0] & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) |
                           (uint32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        // Over-long forms of U+E000..U+F8FF and forms beyond U+10FFFF go too: a
        // lenient decoder reads them as private-use code points.
        return c >= 0xF0000 || (c >= 0xE000 && c <= 0xF8FF) ? 4 : 0;
    }
    return 0;
}

// One pass over the text.
std::string strip_once(const std::string& text) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    while (*p) {
        // The checks above stop at the terminator: a continuation byte is never 0.
        const size_t skip = private_use_length(p);
        if (skip) {
            p += skip;
            continue;
        }
        out += char(*p++);
    }
    return out;
}

}  // namespace

// Dropping a code point can join the bytes around it into a new one
// ("\xEE\x80" + U+E001 + "\x80" gives U+E000), so passes repeat until
// nothing is dropped; each one shortens the text.
std::string strip_private_use(const char* text) {
    std::string current = text ? text : "";
    for (std::string next = strip_once(current); next != current; next = strip_once(current)) current = next;
    return current;
}
