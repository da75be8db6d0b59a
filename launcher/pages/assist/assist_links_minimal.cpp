/*
 * Stands in for the gamepad list and the pad-code text, reporting no connected pads and formatting
 * a code by its numeric range.
 */
#include "launcher/pages/assist/assist_links_minimal.h"

#include <cstdio>

int assist_connected_pads(const assist_pad** pads) {
    *pads = nullptr;
    return 0;
}

void pad_binding_text(int32_t code, char* out, size_t size) {
    if (!out || size == 0) return;
    // Ranges by code: 5 reads "button 4", 1003 reads "chord 3", and 100..999 give "axis+" when odd
    // and "axis-" when even.
    if (code <= 0) std::snprintf(out, size, "%s", "(unbound)");
    else if (code < 100) std::snprintf(out, size, "button %d", code - 1);
    else if (code < 1000) std::snprintf(out, size, "axis%c", code % 2 ? '+' : '-');
    else std::snprintf(out, size, "chord %d", code - 1000);
}
