// The 8x8 bitmap font the overlays draw with: codes 0x20..0x7E, eight row
// bytes per glyph, top row first, bit 0 the leftmost pixel.
#pragma once
#include <cstdint>

// The eight row bytes of a code in 0x20..0x7E; any other code gives '?'.
const uint8_t* overlay_glyph(int code);
