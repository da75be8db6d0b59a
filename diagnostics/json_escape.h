// The one escaper for every string written into a diagnostic JSON file.
#pragma once
#include <cstddef>

// Escapes text into out (capacity bytes, the NUL included): backslash and
// double quote get a backslash, newline, carriage return and tab become \n,
// \r and \t, other bytes below 0x20 become \u00xx, all other bytes (0x80 and
// up too) are copied. Stops as soon as fewer than 6 bytes of room are left,
// so the result is always terminated and never ends inside an escape. A
// null text gives "". Returns the length written. Safe in a signal handler.
size_t json_escape(const char* text, char* out, size_t capacity);
