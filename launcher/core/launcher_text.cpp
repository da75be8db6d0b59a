/*
 * Bounded text helpers that copy into the model's fixed-size arrays with truncation, compare texts
 * ignoring ASCII case, render digests as lower-case hex, and read a whole file by path.
 */
#include "launcher/core/launcher_text.h"

#include <cstring>
#include <string>

#include "mods/archive/read_file_bytes.h"

void text_copy(char* dst, size_t capacity, const char* src) {
    if (capacity == 0) return;
    size_t length = src ? std::strlen(src) : 0;
    // Leaves room for the NUL, so a capacity of 4 with "abcdef" stores "abc".
    if (length > capacity - 1) length = capacity - 1;
    if (length) std::memcpy(dst, src, length);
    dst[length] = 0;
}

bool text_equal_ignore_case(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; a++, b++) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
        if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
        if (x != y) return false;
        // Reached only when both bytes matched, so both texts ended together.
        if (x == 0) return true;
    }
}

void bytes_to_hex(const uint8_t* bytes, size_t size, char* out) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < size; i++) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    // The NUL goes at 2 * size, so out needs 2 * size + 1 bytes.
    out[2 * size] = 0;
}

void sha1_hex(const uint8_t digest[20], char out[41]) { bytes_to_hex(digest, 20, out); }

bool read_whole_file(const char* path, std::vector<uint8_t>* out) {
    // A null or empty path fails before the reader is asked.
    if (!path || !*path) return false;
    return read_file_bytes(path, out, nullptr);
}
