// Finding colour emoji sequences in UTF-8 text: keycaps, flags, emoji with
// presentation selectors, skin tones and tag runs, joined by zero width
// joiners into one sequence.
#pragma once
#include <cstddef>
#include <cstdint>

// Decodes one code point; returns the bytes used. An invalid or cut form
// gives U+FFFD and 1; an empty input gives 0.
int utf8_decode(const char* bytes, size_t length, uint32_t* code_point);
// Length of one emoji element at the start of bytes; 0 when none.
size_t emoji_sequence_len(const char* bytes, size_t length);
// The next emoji sequence at or after `from`, with its joined elements.
bool emoji_find_next(const char* text, size_t length, size_t from, size_t* start, size_t* sequence_length);
