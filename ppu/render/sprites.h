// Sprites: evaluation of a line's sprites into the sprite line buffer with
// the 32-sprite and 34-sliver limits, their placement among the layers, and
// the per-sprite motion tracking.
#pragma once
#include <cstdint>

#include "ppu/ppu.h"

// A sprite's width and height in pixels; only OBSEL sizes 6 and 7 have
// sprites taller than wide.
struct ppu_sprite_dims {
    uint8_t width, height;
};
// Sprite sizes (small, large) by OBSEL bits 5-7.
struct ppu_sprite_sizes {
    ppu_sprite_dims small, large;
};
ppu_sprite_sizes ppu_sprite_size_pair(uint8_t obsel);
// Sprite row drawn at row r (0 .. height - 1) of a sprite of the given width.
// Vertical flip mirrors each width x width square in place: a sprite twice
// as tall as wide keeps its top square on top, as the console's sprite unit
// does, instead of swapping the two halves.
inline int ppu_sprite_flipped_row(int r, int width, bool vflip) { return vflip ? r ^ (width - 1) : r; }

// Evaluates and draws the sprites of output row `row` (line - 1) into the
// sprite buffer, which holds the backdrop key; true when a sprite column fell
// inside the visible range. Sets the range-over and time-over flags.
bool ppu_eval_sprites(ppu* p, int row);
// Puts the sprite buffer into the screen buffer over the spans the OBJ
// window leaves open: copying (sprites drawn first) or keeping the larger
// key (sprites drawn last).
void ppu_draw_sprite_layer(ppu* p, int line, int screen, bool copy);
// VRAM word address of row r (0 .. height - 1, flips applied) of the eight-pixel
// column e of a sprite with the given tile, name select and OBSEL.
uint16_t ppu_sprite_row_address(uint8_t obsel, int tile, int name_select, int r, int e);
