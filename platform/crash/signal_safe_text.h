// Text building that is safe inside a signal handler: no allocation, no
// locale, no stdio. Output is cut at the capacity and always terminated.
#pragma once
#include <cstddef>
#include <cstdint>

struct safe_text {
    char* data;
    size_t capacity;  // bytes, the terminating NUL included
    size_t length;
};

safe_text safe_text_over(char* buffer, size_t capacity);
// A null text appends nothing.
void safe_text_put(safe_text* t, const char* text);
void safe_text_put_n(safe_text* t, const char* text, size_t count);
void safe_text_char(safe_text* t, char c);
void safe_text_u64(safe_text* t, uint64_t value);
void safe_text_i64(safe_text* t, int64_t value);
// Decimal with leading zeros up to the width.
void safe_text_u64_padded(safe_text* t, uint64_t value, int width);
// Hex digits, at least min_digits (leading zeros).
void safe_text_hex(safe_text* t, uint64_t value, int min_digits, bool upper);
