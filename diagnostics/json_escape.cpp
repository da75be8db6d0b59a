/*
 * Escapes a C string for use inside a JSON string literal, byte by byte into the caller's buffer,
 * with no allocation.
 */
#include "diagnostics/json_escape.h"

size_t json_escape(const char* text, char* out, size_t capacity) {
    if (capacity == 0) return 0;
    size_t written = 0;
    for (const char* p = text; p != nullptr && *p != '\0' && written + 6 < capacity; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\' || c == '"') {
            out[written++] = '\\';
            out[written++] = char(c);
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out[written++] = '\\';
            out[written++] = c == '\n' ? 'n' : (c == '\r' ? 'r' : 't');
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            for (char e : escape) out[written++] = e;
        } else {
            out[written++] = char(c);
        }
    }
    out[written] = '\0';
    return written;
}
