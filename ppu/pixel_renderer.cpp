// The per-pixel renderer: every output pixel on its own, walking the mode's
// priority table front to back. Used for Modes 4-6 and whenever the span
// renderer is off; it also draws direct colour, EXTBG, offset-per-tile in
// Modes 4 and 6, the high-resolution modes at 256 pixels and interlaced rows.
#include "ppu/color_math.h"
#include "ppu/render.h"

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

// A layer's pixel and window state, worked out once per x for both of its
// priority slots.
struct layer_at_x {
    bool known;
    bool hidden;  // masked by its window on this screen
    int priority;
    uint32_t value;
};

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

uint32_t ppu_mode7_pixel(const ppu* p, const ppu_pixel_line& l, int x, int layer, int priority) {
    if (ppu_mosaic_on(p, layer)) {
        const int n = ppu_mosaic_size(p) + 1;
        x -= ((x % n) + n) % n;
    }
    const uint8_t c = ppu_mode7_at(ppu_vram_view(p), p->regs, l.mode7, x);
    if (layer == 0) return c;
    return (c >> 7) == priority ? (c & 0x7F) : 0;
}

namespace {

// The priority walk over the given layer bits of the screen.
int pixel_layer_of(const ppu* p, ppu_pixel_line& l, int x, int screen, uint8_t layers, uint16_t* colour) {
    if (x < 0 || x >= 256) layers &= static_cast<uint8_t>(~l.margin_off);
    const int index = mode_index(p);
    const uint8_t windows = ppu_screen_windows(p, screen);
    const priority_table& table = priority_tables[index];
    const bool mode7 = index == 7 || index == 9;
    layer_at_x bg[4] = {};
    for (int i = 0; i < table.count; i++) {
        const priority_slot slot = table.slots[i];
        const uint8_t bit = static_cast<uint8_t>(1u << slot.layer);
        if (!(layers & bit)) continue;
        if (slot.layer != obj && !mode7) {
            layer_at_x& b = bg[slot.layer];
            if (!b.known) {
                b.known = true;
                b.hidden = (windows & bit) && ppu_window_test(p, slot.layer, x);
                if (!b.hidden) b.value = bg_layer_pixel(p, l, x, screen, slot.layer, &b.priority);
            }
            if (b.hidden || b.value == 0 || b.priority != slot.priority) continue;
            const bool direct = (p->regs.cgwsel & 1) && depths[index][slot.layer] == 8;
            *colour = direct ? direct_colour(b.value) : p->cgram[b.value & 255];
            return slot.layer;
        }
        if ((windows & bit) && ppu_window_test(p, slot.layer, x)) continue;
        if (slot.layer == obj) {
            const uint16_t key = p->obj_buf[x + ppu_line_buffer_origin];
            if ((key >> 12) != slot.priority * 4 + 2) continue;
            const uint8_t cgram_index = key & 255;
            *colour = p->cgram[cgram_index];
            return cgram_index < 192 ? 6 : 4;
        }
        const uint32_t c = ppu_mode7_pixel(p, l, x, slot.layer, slot.priority);
        if (c == 0) continue;
        const bool direct = (p->regs.cgwsel & 1) && depths[index][slot.layer] == 8;
        *colour = direct ? direct_colour(c) : p->cgram[c & 255];
        return slot.layer;
    }
    *colour = p->cgram[0];
    return 5;
}

}  // namespace

int ppu_pixel_layer(const ppu* p, ppu_pixel_line& l, int x, int screen, uint16_t* colour) {
    return pixel_layer_of(p, l, x, screen, ppu_screen_layers(p, screen), colour);
}

int ppu_pixel_single_layer(const ppu* p, ppu_pixel_line& l, int x, int layer, uint16_t* colour) {
    const uint8_t bit = static_cast<uint8_t>(1u << layer);
    return pixel_layer_of(p, l, x, ppu_screen_main, ppu_screen_layers(p, ppu_screen_main) & bit, colour);
}

namespace {

uint32_t pixel_colour(const ppu* p, ppu_pixel_line& l, int x) {
    if (ppu_forced_blank(p)) return 0;
    const ppu_regs& r = p->regs;
    uint16_t main_colour;
    const int source = ppu_pixel_layer(p, l, x, ppu_screen_main, &main_colour);
    const bool inside = ppu_window_test(p, ppu_window_colour, x);
    if (!ppu_colour_main_kept(r.cgwsel, inside)) main_colour = 0;
    const int brightness = r.inidisp & 15;
    const bool math = source < 6 && ((r.cgadsub >> source) & 1) && ppu_colour_math_allowed(r.cgwsel, inside);
    if (!math) return ppu_colour_math_pixel(main_colour, 0, false, false, brightness);
    int sub_source = 5;
    uint16_t sub_colour = 0;
    if (r.cgwsel & 2) sub_source = ppu_pixel_layer(p, l, x, ppu_screen_sub, &sub_colour);
    const bool use_fixed = !(r.cgwsel & 2) || sub_source == 5;
    const bool halve = (r.cgadsub & 0x40) && !((r.cgwsel & 2) && sub_source == 5);
    return ppu_colour_math_pixel(main_colour, use_fixed ? r.fixed_colour : sub_colour, r.cgadsub & 0x80, halve,
                                 brightness);
}

}  // namespace

void ppu_pixel(ppu* p, ppu_pixel_line& l, int x) {
    uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(p->out_pixels) +
                                                size_t(l.line - 1) * p->out_stride) +
                    p->margin_width + x;
    uint32_t pixel = pixel_colour(p, l, x);
    if (p->pixel_filter != nullptr && !ppu_forced_blank(p)) pixel = p->pixel_filter(p->pixel_filter_user, x, l.line, pixel);
    *out = pixel;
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
    ppu_pixel_line l = ppu_pixel_line_setup(p, line);
    for (int x = -p->margin_left; x < 256 + p->margin_right; x++) ppu_pixel(p, l, x);
}
