// The widescreen rule area: the sprite edge rule and its switch, the sprite
// wrap rule, the layer margin rule, the per-pixel filter. ppu_set_widescreen
// clears it all; nothing in the program sets a rule.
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
// Layer margin rule: on lines first .. last, layer (0-3 BG1-BG4, 4 sprites)
// is drawn only on x 0-255, leaving the margins to the layers behind it. A
// first line above the last removes the range. False for a bad layer.
bool ppu_set_ws_layer_margins_off(ppu* p, int layer, int first_line, int last_line);
// The layers (bits 0-4) without margins on line.
inline uint8_t ppu_ws_margin_off_layers(const ppu* p, int line) {
    const ppu_ws_rules& ws = p->ws_rules;
    if (ws.layer_margin_off == 0) return 0;
    uint8_t layers = 0;
    for (int layer = 0; layer < 5; layer++)
        if (((ws.layer_margin_off >> layer) & 1) && line >= ws.layer_margin_off_first[layer] &&
            line <= ws.layer_margin_off_last[layer])
            layers |= static_cast<uint8_t>(1u << layer);
    return layers;
}

// The per-pixel filter: called with each output pixel of a drawn line (not in
// forced blank) and its result stored instead. Null removes it.
void ppu_set_pixel_filter(ppu* p, ppu_pixel_filter_fn filter, void* user);

// A value of OSTREL_WS_OBJ_EDGE_CLIP: unset (null) or empty means on, a
// first character '0' off, anything else on.
bool ppu_ws_switch_on(const char* value);
// Whether the edge rule clips pixels; reads the switch on first use.
bool ppu_ws_obj_edge_clips(ppu* p);
inline bool ppu_ws_sprite_in(const uint32_t mask[4], int n) { return (mask[(n >> 5) & 3] >> (n & 31)) & 1; }
