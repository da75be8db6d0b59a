// Span renderer, background layers of Modes 0-3: whole tiles decoded once per
// eight pixels, mosaic runs, 16x16 tiles and offset-per-tile per pixel.
#include <algorithm>
#include <cstring>

#include "ppu/widescreen/margin_fill.h"
#include "ppu/render/render.h"
#include "ppu/render/tile_row.h"

namespace {

// Key bases (high, low priority bit) and depth of a layer in Modes 0-3.
struct bg_layer_setup {
    uint16_t base_high, base_low;
    int bpp;  // 0: the mode has no such layer
};

bg_layer_setup layer_setup(const ppu* p, int layer) {
    const int mode = ppu_bg_mode(p);
    switch (mode) {
        case 0: {
            // BG3 and BG4 sit on priority keys of their own (BG3 above BG4,
            // around the priority-0 sprites at $24xx) so that each key keeps
            // its layer's own source nibble for colour math.
            static constexpr bg_layer_setup t[4] = {
                {0xC000, 0x8000, 2}, {0xB120, 0x7120, 2}, {0x4240, 0x2240, 2}, {0x3360, 0x1360, 2}};
            return t[layer];
        }
        case 1:
            if (layer == 0) return {0xC000, 0x8000, 4};
            if (layer == 1) return {0xB100, 0x7100, 4};
            if (layer == 2) return {uint16_t((p->regs.bgmode & 8) ? 0xF200 : 0x3200), 0x1200, 2};
            return {0, 0, 0};
        case 2:
            if (layer == 0) return {0xC000, 0x8000, 4};
            if (layer == 1) return {0xB100, 0x7100, 4};
            return {0, 0, 0};
        case 3:
            if (layer == 0) return {0xC000, 0x8000, 8};
            if (layer == 1) return {0xB100, 0x7100, 4};
            return {0, 0, 0};
        default:
            return {0, 0, 0};
    }
}

inline int palette_offset(int palette, int bpp) { return bpp == 2 ? palette * 4 : bpp == 4 ? palette * 16 : 0; }

// Front-most wins: a layer writes only over keys lower than its own base.
inline void put_key(uint16_t* buffer, int index, const bg_layer_setup& s, ppu_bg_sample px) {
    if (px.colour == 0) return;
    const uint16_t base = static_cast<uint16_t>((px.priority ? s.base_high : s.base_low) + palette_offset(px.palette, s.bpp));
    if (buffer[index] < base) buffer[index] = static_cast<uint16_t>(base + px.colour);
}

// put_key over n staged pixels; eight at a time so that the compiler turns
// the inner loop into vector compares and blends.
void merge_keys(uint16_t* keys, const uint16_t* bases, const uint16_t* colours, int n) {
    const auto merge = [&](int i) {
        const uint16_t old = keys[i];
        const bool wins = (colours[i] != 0) & (old < bases[i]);
        keys[i] = wins ? static_cast<uint16_t>(bases[i] + colours[i]) : old;
    };
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; k++) merge(i + k);
    for (; i < n; i++) merge(i);
}

// 8x8 tiles without mosaic: one tilemap and character fetch per tile. Whole
// tiles are staged first (key base and colour per x), then put_key runs over
// the span in one loop without branches.
void draw_tiles(const ppu* p, uint16_t* buffer, int layer, const bg_layer_setup& s, int y, int hofs, int x0, int x1) {
    const uint16_t* vram = ppu_vram_view(p);
    const bool margin_fill = ws_margin_active(layer);
    // Indexed by x + stage_origin: room for the partial tiles at both ends.
    constexpr int stage_origin = ppu_line_buffer_origin + 8;
    uint16_t stage_base[ppu_line_buffer_size + 16];
    uint16_t stage_colour[ppu_line_buffer_size + 16];
    const int first_tile_x = x0 - ((x0 + hofs) & 7);
    const ppu_tile_line t = ppu_tile_line_of(p, layer, y);
    for (int tile_x = first_tile_x; tile_x < x1; tile_x += 8) {
        const int bx = (tile_x + hofs) & 1023;
        const uint16_t address = ppu_tile_line_map_word(t, bx);
        uint16_t entry = vram[address];
        if (margin_fill && (tile_x < 0 || tile_x + 8 > 256)) entry = ws_margin_tile(layer, tile_x, y, hofs, address, entry);
        const uint64_t row_word = ppu_tile_line_pixels(vram, t, s.bpp, entry);
        uint8_t pixels[8];
        std::memcpy(pixels, &row_word, 8);
        const uint16_t base = static_cast<uint16_t>(((entry >> 13) & 1 ? s.base_high : s.base_low) +
                                                    palette_offset((entry >> 10) & 7, s.bpp));
        for (int k = 0; k < 8; k++) {
            stage_base[tile_x + stage_origin + k] = base;
            stage_colour[tile_x + stage_origin + k] = pixels[k];
        }
    }
    merge_keys(buffer + ppu_line_buffer_origin + x0, stage_base + stage_origin + x0, stage_colour + stage_origin + x0,
               x1 - x0);
}

// Mosaic runs start at multiples of size + 1 in screen x; the first run of a
// span starts at x0 and ends where the next block starts; positions outside
// 0-255 use the table's end entries, so a run that starts right of the last
// block runs to the end of the span.
void draw_mosaic(const ppu* p, uint16_t* buffer, int layer, const bg_layer_setup& s, int y, int hofs, int x0, int x1) {
    const int size = ppu_mosaic_size(p);
    const bool big = ppu_bg_big_tiles(p, layer);
    int x = x0;
    while (x < x1) {
        int run = p->mosaic_table[std::clamp(x, 0, 255)] + size + 1 - x;
        if (run <= 0) run = x1 - x;
        run = std::min(run, x1 - x);
        const ppu_bg_sample px = ppu_bg_sample_at(p, layer, s.bpp, (x + hofs) & 1023, y, big, big);
        for (int k = 0; k < run; k++) put_key(buffer, x + k + ppu_line_buffer_origin, s, px);
        x += run;
    }
}

// 16x16 tiles, per pixel; with mosaic each x samples table[clamp(x, 0, 255)].
void draw_generic(const ppu* p, uint16_t* buffer, int layer, const bg_layer_setup& s, int y, int hofs, int x0, int x1,
                  bool mosaic) {
    const bool big = ppu_bg_big_tiles(p, layer);
    for (int x = x0; x < x1; x++) {
        const int sx = mosaic ? p->mosaic_table[std::clamp(x, 0, 255)] : x;
        put_key(buffer, x + ppu_line_buffer_origin, s, ppu_bg_sample_at(p, layer, s.bpp, (sx + hofs) & 1023, y, big, big));
    }
}

// Mode 2: each tile column right of the first takes its scroll from the BG3
// entries of the column before it.
void draw_offset_per_tile(const ppu* p, uint16_t* buffer, int layer, const bg_layer_setup& s, int line, int x0,
                          int x1) {
    const int hofs = p->regs.hofs[layer], vofs = p->regs.vofs[layer];
    const bool big = ppu_bg_big_tiles(p, layer);
    const bool bg3_big = ppu_bg_big_tiles(p, 2);
    const int m = bg3_big ? 1023 : 511, sh = bg3_big ? 4 : 3;
    const int first_column_end = 8 - (hofs & 7);
    const uint16_t apply_bit = static_cast<uint16_t>(0x2000 << layer);
    int x = x0;
    while (x < x1) {
        int column_start, column_end;
        if (x < first_column_end) {
            column_start = x;
            column_end = first_column_end;
        } else {
            column_start = first_column_end + ((x - first_column_end) & ~7);
            column_end = column_start + 8;
        }
        column_end = std::min(column_end, x1);
        int h = hofs, v = vofs;
        if (column_start >= first_column_end) {
            const int k = column_start;
            const int column = ((p->regs.hofs[2] + k - 1) & m) >> sh;
            const uint16_t horizontal = ppu_bg_map_entry_at_tile(p, 2, column, ((p->regs.vofs[2] - 1) & m) >> sh);
            const uint16_t vertical = ppu_bg_map_entry_at_tile(p, 2, column, ((p->regs.vofs[2] + 7) & m) >> sh);
            if (horizontal & apply_bit) h = (horizontal & 0x3F8) | (hofs & 7);
            if (vertical & apply_bit) v = (vertical & 0x3FF) + 1;
        }
        const int y = (line + v) & 1023;
        for (; x < column_end; x++)
            put_key(buffer, x + ppu_line_buffer_origin, s, ppu_bg_sample_at(p, layer, s.bpp, (x + h) & 1023, y, big, big));
    }
}

}  // namespace

uint16_t ppu_bg_map_address(const ppu* p, int layer, int bx, int by, bool wide, bool tall) {
    return ppu_bg_map_word(p, layer, bx, by, wide, tall);
}

uint16_t ppu_bg_map_entry(const ppu* p, int layer, int bx, int by, bool wide, bool tall) {
    return ppu_vram_view(p)[ppu_bg_map_word(p, layer, bx, by, wide, tall)];
}

uint16_t ppu_bg_map_entry_at_tile(const ppu* p, int layer, int column, int row) {
    const uint8_t sc = p->regs.bgsc[layer];
    uint32_t address = (sc >> 2) * 1024u + (row & 31) * 32 + (column & 31);
    if ((sc & 2) && (row & 32)) address += (sc & 1) ? 2048 : 1024;
    if ((sc & 1) && (column & 32)) address += 1024;
    return ppu_vram_view(p)[address & 0x7FFF];
}

ppu_bg_sample ppu_bg_sample_at(const ppu* p, int layer, int bpp, int bx, int by, bool wide, bool tall) {
    const uint16_t entry = ppu_bg_map_entry(p, layer, bx, by, wide, tall);
    int px = bx & (wide ? 15 : 7);
    int py = by & (tall ? 15 : 7);
    if (entry & 0x4000) px = (wide ? 15 : 7) - px;
    if (entry & 0x8000) py = (tall ? 15 : 7) - py;
    const int tile = ((entry & 0x3FF) + (px >> 3) + (py >> 3) * 16) & 0x3FF;
    const uint16_t row = ppu_bg_char_row(p, layer, bpp, tile, py & 7);
    ppu_bg_sample s;
    s.colour = static_cast<uint8_t>(ppu_tile_row_pixel(ppu_vram_view(p), row, bpp, 7 - (px & 7)));
    s.palette = (entry >> 10) & 7;
    s.priority = (entry >> 13) & 1;
    return s;
}

ppu_bg_sample ppu_bg_sample_cached(const ppu* p, ppu_bg_row* cache, int layer, int bpp, int bx, int by, bool wide,
                                   bool tall) {
    if (cache->key != ((bx >> 3) | by << 7)) ppu_bg_fill_row(p, ppu_vram_view(p), cache, layer, bpp, bx, by, wide, tall);
    return ppu_bg_sample{cache->pixels[bx & 7], cache->palette, cache->priority};
}

void ppu_draw_bg_span(ppu* p, int line, uint16_t* buffer, int layer, int x0, int x1) {
    const bg_layer_setup s = layer_setup(p, layer);
    if (s.bpp == 0) return;
    const int mode = ppu_bg_mode(p);
    if (mode == 2) {
        draw_offset_per_tile(p, buffer, layer, s, line, x0, x1);
        return;
    }
    const bool mosaic = mode <= 1 && ppu_mosaic_on(p, layer);
    const int y = ((mosaic ? p->mosaic_table[line & 255] : line) + p->regs.vofs[layer]) & 1023;
    const int hofs = p->regs.hofs[layer];
    if (ppu_bg_big_tiles(p, layer)) {
        draw_generic(p, buffer, layer, s, y, hofs, x0, x1, mosaic);
    } else if (mosaic) {
        draw_mosaic(p, buffer, layer, s, y, hofs, x0, x1);
    } else {
        draw_tiles(p, buffer, layer, s, y, hofs, x0, x1);
    }
}
