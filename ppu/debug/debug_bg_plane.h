// Debug BG planes: for one named BG layer of Modes 1 and 2, the palette and
// colour index of each of the 256 screen pixels of every line, and BG1's
// palettes beside them, for tools that look at a layer's tiles as drawn.
// Nothing in the program sets them.
#pragma once
#include <cstdint>

#include "ppu/ppu.h"

constexpr uint32_t ppu_debug_bg_plane_bytes = 256u * ppu_visible_lines;
// BG1's palette byte where BG1 has no pixel.
constexpr uint8_t ppu_debug_bg_none = 0xFF;

// Names the layer (1-4; 0 switches the planes off) and the two planes, one
// after the other, ppu_debug_bg_plane_bytes each (null switches them off).
// Row line - 1 of the first plane: palette << 4 | colour index of the layer's
// pixel at x 0-255, 0 where it has none; of the second: BG1's palette there,
// or ppu_debug_bg_none. Lines in other modes or in forced blank store 0 and
// ppu_debug_bg_none. False, changing nothing, for a layer above 4.
bool ppu_set_debug_bg_plane(ppu* p, int layer, uint8_t* planes);
// Stores row line - 1 of the planes; called by the line render.
void ppu_debug_bg_line(ppu* p, int line);
