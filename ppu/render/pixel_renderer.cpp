// The per-pixel renderer: every output pixel on its own, walking the mode's
// priority table front to back. Used for Modes 4-6 and whenever the span
// renderer is off; it also draws direct colour, EXTBG, offset-per-tile in
// Modes 4 and 6, the high-resolution modes at 256 pixels and interlaced rows.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "ppu/render/color_math.h"
#include "ppu/render/render.h"
#include "ppu/render/tile_row.h"

namespace {

struct priority_slot {
    uint8_t layer;  // 0-3 BG1-BG4, 4 sprites
    uint8_t priority;
};

struct priority_table {
    uint8_t count;
    priority_slot slots[12];
};

constexpr uint8_t obj = 4;

// Front to back, by mode index (8: Mode 1 with BG3 priority, 9: Mode 7 EXTBG).
constexpr priority_table priority_tables[10] = {
    {12, {{obj, 3}, {0, 1}, {1, 1}, {obj, 2}, {0, 0}, {1, 0}, {obj, 1}, {2, 1}, {3, 1}, {obj, 0}, {2, 0}, {3, 0}}},
    {10, {{obj, 3}, {0, 1}, {1, 1}, {obj, 2}, {0, 0}, {1, 0}, {obj, 1}, {2, 1}, {obj, 0}, {2, 0}}},
    {8, {{obj, 3}, {0, 1}, {obj, 2}, {1, 1}, {obj, 1}, {0, 0}, {obj, 0}, {1, 0}}},
    {8, {{obj, 3}, {0, 1}, {obj, 2}, {1, 1}, {obj, 1}, {0, 0}, {obj, 0}, {1, 0}}},
    {8, {{obj, 3}, {0, 1}, {obj, 2}, {1, 1}, {obj, 1}, {0, 0}, {obj, 0}, {1, 0}}},
    {8, {{obj, 3}, {0, 1}, {obj, 2}, {1, 1}, {obj, 1}, {0, 0}, {obj, 0}, {1, 0}}},
    {6, {{obj, 3}, {0, 1}, {obj, 2}, {obj, 1}, {0, 0}, {obj, 0}}},
    {5, {{obj, 3}, {obj, 2}, {obj, 1}, {0, 0}, {obj, 0}}},
    {10, {{2, 1}, {obj, 3}, {0, 1}, {1, 1}, {obj, 2}, {0, 0}, {1, 0}, {obj, 1}, {obj, 0}, {2, 0}}},
    {7, {{obj, 3}, {obj, 2}, {1, 1}, {obj, 1}, {0, 0}, {obj, 0}, {1, 0}}},
};

// Bits per pixel by mode index and layer (0: no such layer).
constexpr uint8_t depths[10][4] = {
    {2, 2, 2, 2}, {4, 4, 2, 0}, {4, 4, 0, 0}, {8, 4, 0, 0}, {8, 2, 0, 0},
    {4, 2, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}, {4, 4, 2, 0}, {8, 7, 0, 0},
};

int mode_index(const ppu* p) {
    const int mode = ppu_bg_mode(p);
    if (mode == 1 && (p->regs.bgmode & 8)) return 8;
    if (mode == 7 && (p->regs.setini & 0x40)) return 9;
    return mode;
}

bool hires_mode(const ppu* p) { return ppu_bg_mode(p) == 5 || ppu_bg_mode(p) == 6; }

uint16_t direct_colour(uint32_t c) {
    const uint32_t v = c & 255, pal = (c >> 8) & 7;
    const uint32_t red = (v & 7) << 2 | (pal & 1) << 1;
    const uint32_t green = ((v >> 3) & 7) << 2 | ((pal >> 1) & 1) << 1;
    const uint32_t blue = ((v >> 6) & 3) << 3 | ((pal >> 2) & 1) << 2;
    return static_cast<uint16_t>(red | green << 5 | blue << 10);
}

// Colour index of a BG layer at screen x, or 0; its tile's priority bit out.
uint32_t bg_layer_pixel(const ppu* p, ppu_pixel_line& l, int x, int screen, int layer, int* priority) {
    const int line = l.line;
    const int mode = ppu_bg_mode(p);
    const bool mosaic = ppu_mosaic_on(p, layer);
    const int n = ppu_mosaic_size(p) + 1;
    int row = line;
    if (mosaic) {
        x -= x % n;  // toward zero: margin pixels left of 0 round toward 0
        row = line - (line - p->mosaic_start_line) % n;
    }
    int bx = x + p->regs.hofs[layer];
    if (hires_mode(p)) bx = 2 * bx + (screen == ppu_screen_main && !mosaic ? 1 : 0);
    if (p->regs.setini & 1) row = (!(p->field & 1) && !mosaic) ? 2 * row + 1 : 2 * row;
    int by = row + p->regs.vofs[layer];
    if (mode == 2 || mode == 4 || mode == 6) ppu_opt_adjust(p, layer, &bx, &by, row);
    return ppu_bg_pixel(p, bx & 1023, by & 1023, layer, priority, &l.rows[screen][layer]);
}

}  // namespace

uint32_t ppu_bg_pixel(const ppu* p, int x, int y, int layer, int* priority, ppu_bg_row* cache) {
    const int index = mode_index(p);
    const int bpp = depths[index][layer];
    *priority = 0;
    if (bpp == 0 || bpp == 7) return 0;
    const bool big = ppu_bg_big_tiles(p, layer);
    const ppu_bg_sample s = ppu_bg_sample_cached(p, cache, layer, bpp, x, y, big || hires_mode(p), big);
    *priority = s.priority;
    if (s.colour == 0) return 0;
    const uint32_t palette = s.palette + (ppu_bg_mode(p) == 0 ? 8u * layer : 0u);
    const uint32_t scale = bpp == 2 ? 4 : bpp == 4 ? 16 : 256;
    return s.colour + palette * scale;
}

uint16_t ppu_opt_entry(const ppu* p, int x, int y) {
    const bool big = ppu_bg_big_tiles(p, 2);
    return ppu_bg_map_entry(p, 2, x & 1023, y & 1023, big, big);
}

void ppu_opt_adjust(const ppu* p, int layer, int* bx, int* by, int row) {
    const int mode = ppu_bg_mode(p);
    const int hofs = p->regs.hofs[layer];
    const int t = mode == 6 ? (*bx - (hofs & ~7) * 2) / 16 : (*bx - (hofs & ~7)) / 8;
    if (t <= 0) return;
    const int ex = p->regs.hofs[2] + 8 * (t - 1);
    const uint16_t first = ppu_opt_entry(p, ex, p->regs.vofs[2]);
    uint16_t horizontal = 0, vertical = 0;
    if (mode == 4) {
        (first & 0x8000 ? vertical : horizontal) = first;
    } else {
        horizontal = first;
        vertical = ppu_opt_entry(p, ex, p->regs.vofs[2] + 8);
    }
    const uint16_t apply = static_cast<uint16_t>(0x2000 << layer);
    if (horizontal & apply) {
        if (mode == 6) {
            *bx = (t * 8 + (horizontal & 0x3F8)) * 2 + (*bx & 15);
        } else {
            *bx = t * 8 + (horizontal & 0x3F8) + (*bx & 7);
        }
    }
    if (vertical & apply) *by = (vertical & 0x3FF) + row;
}

uint8_t ppu_mode7_colour(const ppu* p, const ppu_pixel_line& l, int x, int layer) {
    if (ppu_mosaic_on(p, layer)) {
        const int n = ppu_mosaic_size(p) + 1;
        x -= ((x % n) + n) % n;
    }
    return ppu_mode7_at(ppu_vram_view(p), p->regs, l.mode7, x);
}

namespace {

constexpr int line_width = ppu_line_buffer_size;  // indexed by x + ppu_line_buffer_origin

constexpr uint8_t backdrop = 5;

// A layer's pick at x: the position of its (layer, priority) slot in the
// mode's priority table (its rank) in bits 12-15 over its value in bits
// 0-11 (BG: colour index with palette bits; sprites: the CGRAM index), and
// exactly 0xF000 where it shows nothing or has no slot. The smallest pick is
// the front-most; nothing showing leaves the backdrop's 0xF000, whose value
// is CGRAM 0.
constexpr uint8_t no_rank = 15;
constexpr uint16_t nothing = no_rank << 12;

// What one screen's priority walk reads along a run of the line, worked out
// once per layer instead of once per slot and pixel.
struct screen_layers {
    uint8_t hidden[5][line_width];  // masked by the layer's window on this screen
    uint16_t pick[5][line_width];
    uint16_t front[line_width];  // the smallest pick of the layers taking part
};

// Table position by layer (0-4) and priority (0-3).
struct slot_ranks {
    uint8_t of[5][4];
};

slot_ranks ranks_of(const priority_table& table) {
    slot_ranks r;
    for (auto& layer : r.of)
        for (uint8_t& rank : layer) rank = no_rank;
    for (int i = 0; i < table.count; i++) r.of[table.slots[i].layer][table.slots[i].priority] = static_cast<uint8_t>(i);
    return r;
}

// The layer of each rank (backdrop for none).
struct rank_layers {
    uint8_t of[16];
};

rank_layers layers_of(const priority_table& table) {
    rank_layers r;
    std::fill(std::begin(r.of), std::end(r.of), backdrop);
    for (int i = 0; i < table.count; i++) r.of[i] = table.slots[i].layer;
    return r;
}

// Part of a tile column: picks pixel by pixel; base holds the column's
// rank and palette bits.
void column_picks(const uint8_t* colours, const uint8_t* hidden, uint16_t base, uint16_t* pick, int width) {
    for (int k = 0; k < width; k++) pick[k] = (colours[k] != 0 && !hidden[k]) ? uint16_t(base + colours[k]) : nothing;
}

// A whole tile column (a fixed count so that the compiler vectorises it).
void column_picks8(const uint8_t* __restrict colours, const uint8_t* __restrict hidden, uint16_t base,
                   uint16_t* __restrict pick) {
    for (int k = 0; k < 8; k++) {
        const uint16_t shows = static_cast<uint16_t>(-((colours[k] != 0) & (hidden[k] == 0)));
        pick[k] = static_cast<uint16_t>(((base + colours[k]) & shows) | (nothing & ~shows));
    }
}

// A whole tile column of a layer without a window on this screen.
void column_picks8_open(const uint8_t* __restrict colours, uint16_t base, uint16_t* __restrict pick) {
    for (int k = 0; k < 8; k++) {
        const uint16_t shows = static_cast<uint16_t>(-(colours[k] != 0));
        pick[k] = static_cast<uint16_t>(((base + colours[k]) & shows) | (nothing & ~shows));
    }
}

// front = min(front, pick) over 16 entries (a fixed count so that the
// compiler vectorises it).
void take_front16(uint16_t* __restrict front, const uint16_t* __restrict pick) {
    for (int k = 0; k < 16; k++) front[k] = std::min(front[k], pick[k]);
}

// The tile row under bx as ppu_bg_fill_row reads it, for 8x8 tiles.
[[gnu::always_inline]] inline void fetch_tile_row(const uint16_t* vram, const ppu_tile_line& t, int bpp, int bx,
                                                  ppu_bg_row* row) {
    const uint16_t entry = vram[ppu_tile_line_map_word(t, bx)];
    const uint64_t pixels = ppu_tile_line_pixels(vram, t, bpp, entry);
    std::memcpy(row->pixels, &pixels, 8);
    row->palette = (entry >> 10) & 7;
    row->priority = (entry >> 13) & 1;
}

// The common case of bg_layer_run, by depth: each tile row fetched once per
// column, its picks filled a column at a time.
template <int bpp>
void bg_columns(const ppu* p, int line, int layer, int x0, int x1, const uint8_t ranks[4], bool windowed,
                const uint8_t* hidden, uint16_t* pick) {
    const bool big = ppu_bg_big_tiles(p, layer);
    const uint32_t palette_base = ppu_bg_mode(p) == 0 ? 8u * layer : 0u;
    constexpr uint32_t scale = bpp == 2 ? 4 : bpp == 4 ? 16 : 256;
    const int hofs = p->regs.hofs[layer];
    const int by = (line + p->regs.vofs[layer]) & 1023;
    const uint16_t* vram = ppu_vram_view(p);
    const ppu_tile_line t = ppu_tile_line_of(p, layer, by);
    ppu_bg_row tile;
    int x = x0;
    while (x < x1) {
        const int bx = (x + hofs) & 1023;
        const int fine_x = bx & 7;
        const int run = std::min(8 - fine_x, x1 - x);
        if (big) {
            ppu_bg_fill_row(p, vram, &tile, layer, bpp, bx, by, big, big);
        } else {
            fetch_tile_row(vram, t, bpp, bx, &tile);
        }
        const uint16_t base = static_cast<uint16_t>(ranks[tile.priority] << 12 | (tile.palette + palette_base) * scale);
        if (ranks[tile.priority] == no_rank) {
            std::fill(pick + x, pick + x + run, nothing);
        } else if (run == 8 && !windowed) {
            column_picks8_open(tile.pixels, base, pick + x);
        } else if (run == 8) {
            column_picks8(tile.pixels, hidden + x, base, pick + x);
        } else {
            column_picks(tile.pixels + fine_x, hidden + x, base, pick + x, run);
        }
        x += run;
    }
}

// BG layer picks over [x0, x1): the common case (no mosaic, hires,
// interlace or offset-per-tile) fetches each tile row once per column; the
// rest goes through the full per-pixel address rules.
void bg_layer_run(const ppu* p, ppu_pixel_line& l, int screen, int layer, int x0, int x1, const uint8_t ranks[4],
                  bool windowed, screen_layers& s) {
    const uint8_t* hidden = s.hidden[layer] + ppu_line_buffer_origin;
    uint16_t* pick = s.pick[layer] + ppu_line_buffer_origin;
    const int index = mode_index(p);
    const int bpp = depths[index][layer];
    const int mode = ppu_bg_mode(p);
    const bool simple = !ppu_mosaic_on(p, layer) && !hires_mode(p) && !(p->regs.setini & 1) && mode != 2 && mode != 4 &&
                        mode != 6 && bpp != 0 && bpp != 7;
    if (!simple) {
        for (int x = x0; x < x1; x++) {
            int priority = 0;
            const uint32_t v = hidden[x] ? 0 : bg_layer_pixel(p, l, x, screen, layer, &priority);
            pick[x] = v == 0 || ranks[priority] == no_rank ? nothing : static_cast<uint16_t>(ranks[priority] << 12 | v);
        }
        return;
    }
    switch (bpp) {
        case 2: bg_columns<2>(p, l.line, layer, x0, x1, ranks, windowed, hidden, pick); break;
        case 4: bg_columns<4>(p, l.line, layer, x0, x1, ranks, windowed, hidden, pick); break;
        default: bg_columns<8>(p, l.line, layer, x0, x1, ranks, windowed, hidden, pick); break;
    }
}

// Mode 7 layers: BG1 (layer 0) in its single slot, the EXTBG layer (1) by
// the colour's top bit.
void mode7_layer_run(const ppu* p, const ppu_pixel_line& l, int layer, int x0, int x1, const uint8_t ranks[4],
                     screen_layers& s) {
    const uint8_t* hidden = s.hidden[layer] + ppu_line_buffer_origin;
    uint16_t* pick = s.pick[layer] + ppu_line_buffer_origin;
    for (int x = x0; x < x1; x++) {
        const uint8_t c = hidden[x] ? 0 : ppu_mode7_colour(p, l, x, layer);
        const uint8_t v = layer == 0 ? c : c & 0x7F;
        const uint8_t rank = ranks[layer == 0 ? 0 : c >> 7];
        pick[x] = v == 0 || rank == no_rank ? nothing : static_cast<uint16_t>(rank << 12 | v);
    }
}

// Sprites: the key's priority field holds 4 x priority + 2 where a sprite
// pixel is; its low byte is the CGRAM index.
void obj_layer_run(const ppu* p, int x0, int x1, const uint8_t ranks[4], screen_layers& s) {
    const uint8_t* hidden = s.hidden[obj] + ppu_line_buffer_origin;
    uint16_t* pick = s.pick[obj] + ppu_line_buffer_origin;
    const uint16_t* keys = p->obj_buf + ppu_line_buffer_origin;
    for (int x = x0; x < x1; x++) {
        const uint16_t key = keys[x];
        const bool shows = !hidden[x] && ((key >> 12) & 3) == 2 && ranks[key >> 14] != no_rank;
        pick[x] = shows ? static_cast<uint16_t>(ranks[key >> 14] << 12 | (key & 255)) : nothing;
    }
}

// What the priority walk found besides the picks.
struct front_found {
    bool direct;  // a layer that takes part draws in direct colour
    bool empty;   // no layer takes part: the front is all backdrop
};

// The priority walk over the given layer bits of the screen for every x in
// [x0, x1): the front picks in s.
front_found screen_front(const ppu* p, ppu_pixel_line& l, int screen, uint8_t layers, int x0, int x1,
                         screen_layers& s) {
    const int index = mode_index(p);
    const uint8_t windows = ppu_screen_windows(p, screen);
    const slot_ranks ranks = ranks_of(priority_tables[index]);
    const bool mode7 = index == 7 || index == 9;
    const int o = ppu_line_buffer_origin;
    uint16_t* front = s.front + o;
    bool direct = false;
    bool first = true;  // the first layer's picks are the front so far
    for (int layer = 0; layer < 5; layer++) {
        const uint8_t bit = static_cast<uint8_t>(1u << layer);
        if (!(layers & bit)) continue;
        uint8_t* hidden = s.hidden[layer] + o;
        if (windows & bit) {
            ppu_window_test_line(p, layer, x0, x1, hidden);
        } else {
            std::fill(hidden + x0, hidden + x1, uint8_t{0});
        }
        if (layer == obj) {
            obj_layer_run(p, x0, x1, ranks.of[layer], s);
        } else if (mode7) {
            mode7_layer_run(p, l, layer, x0, x1, ranks.of[layer], s);
        } else {
            bg_layer_run(p, l, screen, layer, x0, x1, ranks.of[layer], windows & bit, s);
        }
        if (layer < 4 && (p->regs.cgwsel & 1) && depths[index][layer] == 8) direct = true;
        uint16_t* pick = s.pick[layer] + o;
        // Layers kept off the margins on this line show nothing there.
        if ((l.margin_off & bit) && x0 < 0) std::fill(pick + x0, pick + std::min(x1, 0), nothing);
        if ((l.margin_off & bit) && x1 > 256) std::fill(pick + std::max(x0, 256), pick + x1, nothing);
        if (first) {
            std::memcpy(front + x0, pick + x0, size_t(x1 - x0) * sizeof(uint16_t));
            first = false;
            continue;
        }
        int x = x0;
        for (; x + 16 <= x1; x += 16) take_front16(front + x, pick + x);
        for (; x < x1; x++) front[x] = std::min(front[x], pick[x]);
    }
    if (first) ppu_fill_keys(front, x0, x1, nothing);
    return front_found{direct, first};
}

// The front picks of s as sources (0-3 BG, 4 sprite palettes 4-7, 5
// backdrop, 6 sprite palettes 0-3) and BGR555 colours over [x0, x1),
// indexed by x + ppu_line_buffer_origin.
void front_colours(const ppu* p, const screen_layers& s, int x0, int x1, uint8_t* source, uint16_t* colour) {
    const int index = mode_index(p);
    const rank_layers layer_of = layers_of(priority_tables[index]);
    // The source by rank and by whether the CGRAM index is 192 or above
    // (sprite palettes 4-7 are source 4, palettes 0-3 source 6).
    uint8_t source_of[32];
    for (int rank = 0; rank < 16; rank++) {
        const uint8_t layer = layer_of.of[rank];
        source_of[rank * 2] = layer == obj ? 6 : layer;
        source_of[rank * 2 + 1] = layer;
    }
    bool direct[6] = {};
    for (int layer = 0; layer < 4; layer++) direct[layer] = (p->regs.cgwsel & 1) && depths[index][layer] == 8;
    const uint16_t* cgram = p->cgram;
    const int o = ppu_line_buffer_origin;
    for (int x = x0 + o; x < x1 + o; x++) {
        const uint16_t front = s.front[x];
        source[x] = source_of[(front >> 11) | ((front & 255) >= 192)];
        colour[x] = cgram[front & 255];
    }
    if (!(direct[0] || direct[1] || direct[2] || direct[3])) return;
    for (int x = x0 + o; x < x1 + o; x++)
        if (direct[layer_of.of[s.front[x] >> 12]]) colour[x] = direct_colour(s.front[x] & 0xFFF);
}

// The priority walk and its colours in one call.
void screen_run(const ppu* p, ppu_pixel_line& l, int screen, uint8_t layers, int x0, int x1, screen_layers& s,
                uint8_t* source, uint16_t* colour) {
    screen_front(p, l, screen, layers, x0, x1, s);
    front_colours(p, s, x0, x1, source, colour);
}

// The colour math of ppu_colour_math_pixel with the brightness taken from
// the line's tables: half[s] is full[s >> 1], and full saturates above 31,
// so a sum indexes them directly and a difference only needs its floor.
template <bool subtract>
[[gnu::always_inline]] inline uint32_t colour_math(const uint8_t* table, uint16_t main, uint16_t second) {
    const int r = main & 31, g = (main >> 5) & 31, b = (main >> 10) & 31;
    const int sr = second & 31, sg = (second >> 5) & 31, sb = (second >> 10) & 31;
    if (subtract)
        return uint32_t(table[std::max(r - sr, 0)]) << 16 | uint32_t(table[std::max(g - sg, 0)]) << 8 |
               table[std::max(b - sb, 0)];
    return uint32_t(table[r + sr]) << 16 | uint32_t(table[g + sg]) << 8 | table[b + sb];
}

// The main screen's colours over [x0, x1) (all arrays indexed by x) with colour math where its source,
// the colour window and CGWSEL allow it: against the sub screen's colour, or
// the fixed colour (unhalved) where the sub screen shows its backdrop or is off.
template <bool subtract>
void math_line(const ppu* p, int x0, int x1, const uint8_t* main_source, const uint16_t* main_colour,
               const uint8_t* sub_source, const uint16_t* sub_colour, const uint8_t* inside, uint32_t* out) {
    const ppu_regs& r = p->regs;
    const ppu_colour_tables& t = p->colours;
    const bool kept[2] = {ppu_colour_main_kept(r.cgwsel, false), ppu_colour_main_kept(r.cgwsel, true)};
    const bool allowed[2] = {ppu_colour_math_allowed(r.cgwsel, false), ppu_colour_math_allowed(r.cgwsel, true)};
    const bool use_sub = r.cgwsel & 2;
    const uint8_t* halved = (r.cgadsub & 0x40) ? t.half : t.full;
    for (int x = x0; x < x1; x++) {
        const int source = main_source[x];
        const int in = inside[x];
        const uint16_t main = kept[in] ? main_colour[x] : 0;
        if (source >= 6 || !((r.cgadsub >> source) & 1) || !allowed[in]) {
            out[x] = ppu_colour_out(&t, main);
        } else if (use_sub && sub_source[x] != backdrop) {
            out[x] = colour_math<subtract>(halved, main, sub_colour[x]);
        } else {
            out[x] = colour_math<subtract>(use_sub ? t.full : halved, main, r.fixed_colour);
        }
    }
}

void apply_pixel_filter(const ppu* p, int line, int x0, int x1, uint32_t* out) {
    if (p->pixel_filter != nullptr)
        for (int x = x0; x < x1; x++) out[x] = p->pixel_filter(p->pixel_filter_user, x, line, out[x]);
}

}  // namespace

int ppu_pixel_single_layer(const ppu* p, ppu_pixel_line& l, int x, int layer, uint16_t* colour) {
    const uint8_t bit = static_cast<uint8_t>(1u << layer);
    static thread_local screen_layers s;
    uint8_t source[line_width];
    uint16_t colours[line_width];
    screen_run(p, l, ppu_screen_main, ppu_screen_layers(p, ppu_screen_main) & bit, x, x + 1, s, source, colours);
    *colour = colours[x + ppu_line_buffer_origin];
    return source[x + ppu_line_buffer_origin];
}

ppu_pixel_line ppu_pixel_line_setup(const ppu* p, int line) {
    ppu_pixel_line l;
    l.line = line;
    l.mode7 = {0, 0};
    l.margin_off = ppu_ws_margin_off_layers(p, line);
    for (auto& screen : l.rows)
        for (ppu_bg_row& row : screen) row.key = -1;
    if (ppu_bg_mode(p) == 7) {
        int y = line;
        if (ppu_mosaic_on(p, 0)) y = line - (line - p->mosaic_start_line) % (ppu_mosaic_size(p) + 1);
        l.mode7 = ppu_mode7_line_start(p->regs, y);
    }
    return l;
}

void ppu_render_line_per_pixel(ppu* p, int line) {
    const int x0 = -p->margin_left, x1 = 256 + p->margin_right;
    uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(p->out_pixels) +
                                                size_t(line - 1) * p->out_stride) +
                    p->margin_width;
    if (ppu_forced_blank(p)) {
        ppu_fill_pixels(out, x0, x1, 0u);
        return;
    }
    ppu_pixel_line l = ppu_pixel_line_setup(p, line);
    const ppu_regs& r = p->regs;
    ppu_colour_tables_update(&p->colours, r.inidisp & 15);
    const ppu_colour_tables& tables = p->colours;
    // The screens' walks and the colour window, once per line.
    static thread_local screen_layers s;
    const int o = ppu_line_buffer_origin;
    const front_found found = screen_front(p, l, ppu_screen_main, ppu_screen_layers(p, ppu_screen_main), x0, x1, s);
    const bool kept[2] = {ppu_colour_main_kept(r.cgwsel, false), ppu_colour_main_kept(r.cgwsel, true)};
    const bool allowed[2] = {ppu_colour_math_allowed(r.cgwsel, false), ppu_colour_math_allowed(r.cgwsel, true)};
    const bool any_math = (r.cgadsub & 0x3F) != 0 && (allowed[0] || allowed[1]);
    const bool clip = !(kept[0] && kept[1]);
    if (!any_math && !clip && !found.direct) {
        // Every pixel is its CGRAM entry through the brightness.
        ppu_palette_out_update(&p->palette_out, &tables, p->cgram);
        const uint32_t* palette = p->palette_out.pixel;
        const uint16_t* front = s.front + o;
        if (found.empty) {
            ppu_fill_pixels(out, x0, x1, palette[0]);
        } else {
            for (int x = x0; x < x1; x++) out[x] = palette[front[x] & 255];
        }
        apply_pixel_filter(p, line, x0, x1, out);
        return;
    }
    uint8_t main_source[line_width], sub_source[line_width], inside[line_width];
    uint16_t main_colour[line_width], sub_colour[line_width];
    front_colours(p, s, x0, x1, main_source, main_colour);
    ppu_window_test_line(p, ppu_window_colour, x0, x1, inside + o);
    const bool sub_used = (r.cgwsel & 2) && (r.cgadsub & 0x3F) && ((r.cgwsel >> 4) & 3) != 3;
    if (sub_used) screen_run(p, l, ppu_screen_sub, ppu_screen_layers(p, ppu_screen_sub), x0, x1, s, sub_source, sub_colour);
    if (!any_math) {
        // Neighbours mostly share a colour: convert only where it changes.
        uint16_t last = 0;
        uint32_t last_out = ppu_colour_out(&tables, 0);
        for (int x = x0; x < x1; x++) {
            const uint16_t c = clip && !kept[inside[x + o]] ? 0 : main_colour[x + o];
            if (c != last) {
                last = c;
                last_out = ppu_colour_out(&tables, c);
            }
            out[x] = last_out;
        }
    } else if (r.cgadsub & 0x80) {
        math_line<true>(p, x0, x1, main_source + o, main_colour + o, sub_source + o, sub_colour + o, inside + o, out);
    } else {
        math_line<false>(p, x0, x1, main_source + o, main_colour + o, sub_source + o, sub_colour + o, inside + o, out);
    }
    apply_pixel_filter(p, line, x0, x1, out);
}
