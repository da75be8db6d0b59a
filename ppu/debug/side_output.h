// Optional per-layer side outputs: one layer (BG1-BG4 or the sprites) drawn
// alone, as the main screen shows it (its TM bit, its window, the layer
// mask), into a pixel rectangle of its own. A host can redraw or inspect a
// layer without the others; nothing in the program binds one.
#pragma once
#include <cstdint>

#include "ppu/ppu.h"

constexpr int ppu_side_output_layers = 5;  // 0-3 BG1-BG4, 4 sprites
// Pixels where the layer shows something carry this in bits 24-31; where it
// shows nothing the pixel is 0, so the layer can be laid over others.
constexpr uint32_t ppu_side_output_opaque = 0xFF000000u;

// Binds layer's side output to the picture rectangle rows y .. y + height - 1
// (row = line - 1) and screen columns x .. x + width - 1 (margins allowed),
// stored from pixels (the rectangle's top-left) with the row stride in
// bytes; null pixels unbind it. False, leaving the binding as it was, for a
// layer outside 0-4, an empty rectangle, one outside rows 0-223 or columns
// -272 .. 527, or a stride below width x 4.
bool ppu_set_side_output(ppu* p, int layer, uint32_t* pixels, uint32_t stride_bytes, int x, int y, int width,
                         int height);
// Fills the part of row line - 1 of every bound side output, after the line
// was drawn by the span renderer (span) or the per-pixel renderer.
void ppu_side_outputs_line(ppu* p, int line, bool span);
