// Text building that is safe inside a signal handler.
#include "platform/crash/signal_safe_text.h"

safe_text safe_text_over(char* buffer, size_t capacity) {
    // With zero capacity the buffer is never written, and every later put returns at once.
    if (capacity > 0) buffer[0] = '\0';
    return safe_text{buffer, capacity, 0};
}

void safe_text_put_n(safe_text* t, const char* text, size_t count) {
    if (t->capacity == 0 || text == nullptr) return;
    // Copying stops one byte short of the capacity so the NUL always fits: with capacity 4,
    // "abcdef" keeps "abc" and drops the rest without notice.
    for (size_t i = 0; i < count && t->length + 1 < t->capacity; i++) t->data[t->length++] = text[i];
    t->data[t->length] = '\0';
}

void safe_text_put(safe_text* t, const char* text) {
    if (text == nullptr) return;
    size_t count = 0;
    while (text[count] != '\0') count++;
    safe_text_put_n(t, text, count);
}

void safe_text_char(safe_text* t, char c) { safe_text_put_n(t, &c, 1); }

void safe_text_u64_padded(safe_text* t, uint64_t value, int width) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < width && count < int(sizeof digits)) digits[count++] = '0';
    char ordered[24];
    for (int i = 0; i < count; i++) ordered[i] = digits[count - 1 - i];
    safe_text_put_n(t, ordered, size_t(count));
}

void safe_text_u64(safe_text* t, uint64_t value) { safe_text_u64_padded(t, value, 1); }

void safe_text_i64(safe_text* t, int64_t value) {
    if (value < 0) {
        safe_text_char(t, '-');
        // Negating in unsigned arithmetic avoids signed overflow, so INT64_MIN prints as
        // -9223372036854775808.
        safe_text_u64(t, uint64_t(0) - uint64_t(value));
    } else {
        safe_text_u64(t, uint64_t(value));
    }
}

void safe_text_hex(safe_text* t, uint64_t value, int min_digits, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[16];
    int count = 0;
    do {
        digits[count++] = set[value & 15];
        value >>= 4;
    } while (value != 0);
    while (count < min_digits && count < 16) digits[count++] = '0';
    char ordered[16];
    for (int i = 0; i < count; i++) ordered[i] = digits[count - 1 - i];
    safe_text_put_n(t, ordered, size_t(count));
}
