/*
 * Binds caller-owned pixel rectangles to single layers and fills them one row per drawn line.
 * ppu_set_side_output checks and stores a binding in p->side_outputs. After each line,
 * ppu_side_outputs_line visits every bound layer whose rectangle covers that row. It takes the
 * layer's colours either from span-renderer keys, drawn alone into p->side_buf, or from the
 * per-pixel renderer, whose line setup is built once and shared by all layers. Columns outside the
 * picture's margins, or where the layer shows nothing, get 0.
 */
#include "ppu/debug/side_output.h"

#include <cstring>

#include "ppu/render/color_math.h"
#include "ppu/render/render.h"

namespace {

uint32_t* side_row(const ppu_side_output& s, int line) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(s.pixels) + size_t(line - 1 - s.y) * s.stride);
}

// The span renderer's keys of the layer alone, backdrop where it shows nothing.
void draw_layer_keys(ppu* p, int line, int layer, uint16_t* keys) {
    // Forced blank, or the layer's bit clear in the main-screen layer mask, leaves the whole line
    // as backdrop.
    ppu_clear_line_buffer(p, keys);
    if (ppu_forced_blank(p) || !((ppu_screen_layers(p, ppu_screen_main) >> layer) & 1)) return;
    if (layer == 4) {
        if (!p->line_has_sprites) return;
        ppu_for_visible_spans(p, ppu_window_obj, line, ppu_screen_main, [&](int x0, int x1) {
            const int from = x0 + ppu_line_buffer_origin;
            std::memcpy(keys + from, p->obj_buf + from, size_t(x1 - x0) * sizeof(uint16_t));
        });
    } else if (ppu_bg_mode(p) == 7) {
        if (layer == 0) ppu_draw_mode7(p, line, ppu_screen_main, keys);
    } else {
        ppu_for_visible_spans(p, layer, line, ppu_screen_main,
                              [&](int x0, int x1) { ppu_draw_bg_span(p, line, keys, layer, x0, x1); });
    }
}

}  // namespace

bool ppu_set_side_output(ppu* p, int layer, uint32_t* pixels, uint32_t stride_bytes, int x, int y, int width,
                         int height) {
    if (p == nullptr || layer < 0 || layer >= ppu_side_output_layers) return false;
    if (pixels == nullptr) {
        p->side_outputs[layer] = ppu_side_output{};
        return true;
    }
    // Checked before the binding is touched, so a rejected call keeps the old binding.
    if (width <= 0 || height <= 0 || y < 0 || y + height > ppu_visible_lines || x < -ppu_max_margin ||
        x + width > 256 + ppu_max_margin || stride_bytes < uint32_t(width) * 4)
        return false;
    p->side_outputs[layer] = ppu_side_output{pixels, stride_bytes, int16_t(x), int16_t(y), int16_t(width), int16_t(height)};
    return true;
}

void ppu_side_outputs_line(ppu* p, int line, bool span) {
    const int row = line - 1;
    const int left = -p->margin_left, right = 256 + p->margin_right;
    bool pixel_line_ready = false;
    ppu_pixel_line pixel_line;
    for (int layer = 0; layer < ppu_side_output_layers; layer++) {
        const ppu_side_output& s = p->side_outputs[layer];
        if (s.pixels == nullptr || row < s.y || row >= s.y + s.height) continue;
        // Shifting by -x lets out be indexed by screen x: with x = -8, out[-8] is the rectangle's
        // first column.
        uint32_t* out = side_row(s, line) - s.x;  // indexed by screen x
        const int x0 = s.x, x1 = s.x + s.width;
        if (span) {
            uint16_t* keys = p->side_buf[layer];
            draw_layer_keys(p, line, layer, keys);
            for (int x = x0; x < x1; x++) {
                const uint16_t key = keys[x + ppu_line_buffer_origin];
                // A key with 5 in bits 8-11 is written as 0, matching the per-pixel path, which
                // tests the result 5.
                const bool shown = x >= left && x < right && ((key >> 8) & 15) != 5;
                out[x] = shown ? ppu_colour_out(&p->colours, p->cgram[key & 255]) | ppu_side_output_opaque : 0;
            }
            continue;
        }
        // Built on the first per-pixel layer only, so a line drawn by the span path never pays for
        // it.
        if (!pixel_line_ready) {
            pixel_line = ppu_pixel_line_setup(p, line);
            pixel_line_ready = true;
        }
        for (int x = x0; x < x1; x++) {
            uint16_t colour = 0;
            const bool shown = x >= left && x < right && !ppu_forced_blank(p) &&
                               ppu_pixel_single_layer(p, pixel_line, x, layer, &colour) != 5;
            out[x] = shown ? ppu_colour_out(&p->colours, colour) | ppu_side_output_opaque : 0;
        }
    }
}
