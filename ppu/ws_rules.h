// The widescreen rule area: the sprite edge rule and its switch, the sprite
// wrap rule, the per-pixel filter. ppu_set_widescreen clears it all; nothing
// in the program sets a rule.
#pragma once
#include <cstdint>

#include "ppu/ppu.h"

// Sprite edge rule: a sprite outside the exemption mask (bit n of word n / 32
// for sprite n) whose motion counter is 0 is not listed when it lies wholly
// left of x = 0, and loses its pixels left of x = 0 unless the switch
// OSTREL_WS_OBJ_EDGE_CLIP turns that off. The switch is read at the first
// sprite column drawn after the rule is set. A null mask exempts none.
void ppu_set_ws_obj_edge_rule(ppu* p, bool on, const uint32_t exempt[4]);
// Sprite wrap rule: sprites in the mask with a 9-bit x of 256 or more are
// placed at x - 512 whatever the right margin.
void ppu_set_ws_obj_wrap_rule(ppu* p, bool on, const uint32_t sprites[4]);
// The per-pixel filter: called with each output pixel of a drawn line (not in
// forced blank) and its result stored instead. Null removes it.
void ppu_set_pixel_filter(ppu* p, ppu_pixel_filter_fn filter, void* user);

// A value of OSTREL_WS_OBJ_EDGE_CLIP: unset (null) or empty means on, a
// first character '0' off, anything else on.
bool ppu_ws_switch_on(const char* value);
// Whether the edge rule clips pixels; reads the switch on first use.
bool ppu_ws_obj_edge_clips(ppu* p);
inline bool ppu_ws_sprite_in(const uint32_t mask[4], int n) { return (mask[(n >> 5) & 3] >> (n & 31)) & 1; }
