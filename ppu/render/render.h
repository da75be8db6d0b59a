// The line renderers' shared pieces: layer key bases, tilemap and character
// fetches, the span renderer's screens and the per-pixel renderer's entry
// points. ppu_render_line (ppu.h) chooses between the two renderers.
#pragma once
#include <algorithm>
#include <cstdint>

#include "ppu/render/mode7_render.h"
#include "ppu/ppu.h"
#include "ppu/render/window.h"
#include "ppu/widescreen/ws_rules.h"

constexpr int ppu_screen_main = 0;
constexpr int ppu_screen_sub = 1;

// Layer bits as TM/TS, TMW/TSW and ppu_layer_mask hold them.
constexpr uint8_t ppu_layer_obj_bit = 0x10;

inline int ppu_bg_mode(const ppu* p) { return p->regs.bgmode & 7; }
inline bool ppu_forced_blank(const ppu* p) { return p->regs.inidisp & 0x80; }
inline int ppu_mosaic_size(const ppu* p) { return p->regs.mosaic >> 4; }
inline bool ppu_mosaic_on(const ppu* p, int layer) {
    return ((p->regs.mosaic >> layer) & 1) && ppu_mosaic_size(p) > 0;
}
inline bool ppu_bg_big_tiles(const ppu* p, int layer) { return (p->regs.bgmode >> (4 + layer)) & 1; }
// The screen's layer enables and window enables, with the layer mask applied.
inline uint8_t ppu_screen_layers(const ppu* p, int screen) {
    return (screen == ppu_screen_main ? p->regs.tm : p->regs.ts) & ppu_layer_mask;
}
inline uint8_t ppu_screen_windows(const ppu* p, int screen) {
    return screen == ppu_screen_main ? p->regs.tmw : p->regs.tsw;
}
inline uint16_t* ppu_screen_buffer(ppu* p, int screen) {
    return screen == ppu_screen_main ? p->main_buf : p->sub_buf;
}

// Tilemap entry of layer at scrolled position (bx, by), both wrapped to
// 10 bits; wide / tall: 16-pixel tiles across / down.
uint16_t ppu_bg_map_entry(const ppu* p, int layer, int bx, int by, bool wide, bool tall);
uint16_t ppu_bg_map_address(const ppu* p, int layer, int bx, int by, bool wide, bool tall);
// The entry at tile column / row (0-63) of layer's map, as the
// offset-per-tile lookups address BG3.
uint16_t ppu_bg_map_entry_at_tile(const ppu* p, int layer, int column, int row);
// Word address of a tile row: character base of layer + tile x (4 x bpp) + fine row.
inline uint16_t ppu_bg_char_row(const ppu* p, int layer, int bpp, int tile, int fine_row) {
    const uint32_t base = ((p->regs.bgnba >> (layer * 4)) & 15) * 4096u;
    return static_cast<uint16_t>((base + tile * 4u * bpp + fine_row) & 0x7FFF);
}
// Pixel value at bit (7 = leftmost) of a tile row of bpp bits per pixel.
inline int ppu_tile_row_pixel(const uint16_t* vram, uint16_t row, int bpp, int bit) {
    int v = 0;
    for (int plane_pair = 0; plane_pair < bpp / 2; plane_pair++) {
        const uint16_t w = vram[(row + plane_pair * 8) & 0x7FFF];
        v |= ((w >> bit) & 1) << (plane_pair * 2);
        v |= ((w >> (8 + bit)) & 1) << (plane_pair * 2 + 1);
    }
    return v;
}

// One BG pixel with its tile's palette and priority bit; colour 0 is transparent.
struct ppu_bg_sample {
    uint8_t colour;
    uint8_t palette;
    uint8_t priority;
};
ppu_bg_sample ppu_bg_sample_at(const ppu* p, int layer, int bpp, int bx, int by, bool wide, bool tall);

// The eight pixels of the tile row under an 8-pixel column of a layer, kept
// while the renderer stays in that column and row.
struct ppu_bg_row {
    int32_t key;  // (bx >> 3) | by << 7; -1 empty
    uint8_t pixels[8];  // by bx & 7, flips applied
    uint8_t palette;
    uint8_t priority;
};
// The sample at (bx, by) through the row cache; the cache must be cleared
// (key -1) whenever the layer's registers, depth, tile size or VRAM change.
ppu_bg_sample ppu_bg_sample_cached(const ppu* p, ppu_bg_row* cache, int layer, int bpp, int bx, int by, bool wide,
                                   bool tall);

// Fills buffer positions [from, to) (buffer indexes) with key.
void ppu_fill_keys(uint16_t* buffer, int from, int to, uint16_t key);
// Fills output pixels [from, to) with pixel.
void ppu_fill_pixels(uint32_t* out, int from, int to, uint32_t pixel);
// The ppu_clear_line_buffer rule: the visible range of a line buffer,
// widened to multiples of four, filled with the backdrop key.
void ppu_clear_line_buffer(const ppu* p, uint16_t* buffer);

// Calls draw(x0, x1) for each span of the line where layer is visible on the
// screen: the spans its window leaves open when the window is enabled on that
// screen, else the whole line.
// A layer that the widescreen margin rule keeps off the margins on this line
// is cut to x 0-255.
template <class Draw>
void ppu_for_visible_spans(const ppu* p, int layer, int line, int screen, Draw draw) {
    const int left = p->margin_left, right = p->margin_right;
    int from = -left, to = 256 + right;
    if (p->ws_rules.layer_margin_off != 0 && ((ppu_ws_margin_off_layers(p, line) >> layer) & 1)) {
        from = 0;
        to = 256;
    }
    if (!((ppu_screen_windows(p, screen) >> layer) & 1)) {
        draw(from, to);
        return;
    }
    const ppu_window_span_list spans = ppu_window_spans(p, layer, line, left, right);
    for (int i = 0; i < spans.count; i++) {
        if ((spans.on_mask >> i) & 1) continue;
        const int x0 = std::max<int>(spans.bounds[i], from), x1 = std::min<int>(spans.bounds[i + 1], to);
        if (x0 < x1) draw(x0, x1);
    }
}

// Span renderer (render_line.cpp, render_bg.cpp).
void ppu_compose_line(ppu* p, int line);
void ppu_draw_screen(ppu* p, int line, int screen);
// Draws BG layer of a Mode 0-3 line into a key buffer (a screen's or a side
// output's) over [x0, x1) with the key bases of its priority bit.
void ppu_draw_bg_span(ppu* p, int line, uint16_t* buffer, int layer, int x0, int x1);

// Per-pixel renderer (pixel_renderer.cpp).
// What the per-pixel renderer works out once per line, and the tile rows it
// reads per screen and layer.
struct ppu_pixel_line {
    int line;
    ppu_mode7_start mode7;  // Mode 7 line start (vertical mosaic and flip applied)
    ppu_bg_row rows[2][4];
    uint8_t margin_off;  // layers kept off the margins on this line (widescreen rule)
};
void ppu_render_line_per_pixel(ppu* p, int line);
ppu_pixel_line ppu_pixel_line_setup(const ppu* p, int line);
// The front-most source at x on the main screen (0-3 BG, 4 sprite palettes
// 4-7, 5 backdrop, 6 sprite palettes 0-3) and its BGR555 colour, with only
// layer (0-3 BG, 4 sprites) taking part.
int ppu_pixel_single_layer(const ppu* p, ppu_pixel_line& l, int x, int layer, uint16_t* colour);
// Colour index of layer at scrolled (x, y) with the palette bits above it
// (x 4, 16 or 256 by the depth), or 0 when transparent; the tile's priority
// bit goes to priority, and the walk keeps the pixel only in its own slot.
uint32_t ppu_bg_pixel(const ppu* p, int x, int y, int layer, int* priority, ppu_bg_row* cache);
// Offset-per-tile for Modes 2, 4 and 6: may replace bx and by of layer.
void ppu_opt_adjust(const ppu* p, int layer, int* bx, int* by, int row);
uint16_t ppu_opt_entry(const ppu* p, int x, int y);
// Mode 7 colour at screen x for BG1 (layer 0) or the EXTBG layer (1), with
// that layer's horizontal mosaic; 0 is transparent.
uint8_t ppu_mode7_colour(const ppu* p, const ppu_pixel_line& l, int x, int layer);
