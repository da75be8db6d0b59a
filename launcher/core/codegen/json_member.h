// A strict reader for one member of a flat JSON object (release information
// and the generator's progress lines).
#pragma once
#include <cstddef>

// Copies the string value of the object's top-level member into out (cut at
// size - 1 bytes). Escapes are decoded; a \u escape outside 0x20-0x7E becomes
// "?". Returns 1 when the text is one well-formed object, the member is a
// string and the result is not empty; else 0 with out empty.
int json_get_string(const char* text, const char* name, char* out, size_t size);
// Reads a top-level number member. Returns 1 and the value, else 0.
int json_get_number(const char* text, const char* name, double* value);
