/*
 * Formats printf-style text onto the end of a string. Output under 512 bytes goes through a stack
 * buffer; longer output is formatted a second time straight into the grown string; an encoding
 * error appends nothing.
 */
#include <cstdarg>
#include <cstdio>
#include <string>

#include "diagnostics/coverage/coverage_internal.h"

void text_out(std::string* out, const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) return;
    if (size_t(length) < sizeof small) {
        out->append(small, size_t(length));
        return;
    }
    const size_t start = out->size();
    out->resize(start + size_t(length) + 1);
    va_start(args, format);
    std::vsnprintf(out->data() + start, size_t(length) + 1, format, args);
    va_end(args);
    out->resize(start + size_t(length));
}
