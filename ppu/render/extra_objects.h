// The extra-object list: pictures a host can place among the sprites beyond
// the 128 of OAM, free of the sprite limits. Nothing in the program sets one.
#pragma once
#include <cstdint>

#include "ppu/ppu.h"

// Sets the list (the caller keeps it alive while set); a null list or a
// count of 0 clears it. False, leaving the list as it was, for a null list
// with a nonzero count.
bool ppu_set_extra_objects(ppu* p, const ppu_extra_object* list, uint32_t count);
// Draws the objects' pixels of output row `row` into the sprite buffer after
// the OAM sprites: a pixel takes the sprite key of its priority and CGRAM
// index and goes in front of sprites of lower or equal priority. True when an
// object reaches the visible range on the row.
bool ppu_draw_extra_objects(ppu* p, int row);
