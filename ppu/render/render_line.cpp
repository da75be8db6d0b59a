// The line render: sprites, then the span renderer (Modes 0-3 and 7 when the
// output asks for it) or the per-pixel renderer, then the per-line capture.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "ppu/render/color_math.h"
#include "ppu/debug/debug_bg_plane.h"
#include "ppu/debug/mode7_capture.h"
#include "ppu/render/mode7_render.h"
#include "ppu/debug/raster_log.h"
#include "ppu/render/render.h"
#include "ppu/debug/side_output.h"
#include "ppu/render/sprites.h"

// All bits set until the first ppu_set_output call, which may replace it once with an environment
// variable's number truncated to eight bits.
uint8_t ppu_layer_mask = 0xFF;

namespace {

// Set per thread by ppu_set_thread_capture_suppressed; when true, ppu_render_line still renders
// but skips both captures.
thread_local bool thread_capture_suppressed = false;

// Modes 4-6 always render per pixel; Modes 0-3 and 7 use the span renderer only when the output
// flags ask for it.
bool span_renderer_for(const ppu* p) {
    const int mode = ppu_bg_mode(p);
    return (p->out_flags & ppu_output_span_renderer) && mode != 4 && mode != 5 && mode != 6;
}

uint32_t* output_row(ppu* p, int line) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(p->out_pixels) + size_t(line - 1) * p->out_stride);
}

}  // namespace

// Fills [from, to): the multiply repeats the key in all four 16-bit lanes, so from 0 to 10 two
// stores cover 0-7 and 8-9 go one at a time.
void ppu_fill_keys(uint16_t* buffer, int from, int to, uint16_t key) {
    // Four keys per 64-bit store: a plain fill of 16-bit keys stays one key a store.
    const uint64_t four = uint64_t(key) * 0x0001000100010001u;
    int i = from;
    for (; i + 4 <= to; i += 4) std::memcpy(buffer + i, &four, sizeof four);
    for (; i < to; i++) buffer[i] = key;
}

void ppu_fill_pixels(uint32_t* out, int from, int to, uint32_t pixel) {
    // Two pixels per 64-bit store, as ppu_fill_keys.
    const uint64_t two = uint64_t(pixel) * 0x0000000100000001u;
    int i = from;
    for (; i + 2 <= to; i += 2) std::memcpy(out + i, &two, sizeof two);
    if (i < to) out[i] = pixel;
}

// Both bounds are rounded down to a multiple of four, so the fill is whole four-key stores with no
// tail.
void ppu_clear_line_buffer(const ppu* p, uint16_t* buffer) {
    const int margin = p->margin_width;
    ppu_fill_keys(buffer, (ppu_line_buffer_origin - margin) & ~3, (margin + 531) & ~3, ppu_backdrop_key);
}

void ppu_set_thread_capture_suppressed(bool suppressed) { thread_capture_suppressed = suppressed; }

// Entry x is the first x of its block: size 3 gives blocks of four, and x = 6 maps to 6 - 6 % 4 =
// 4. The table is rebuilt only when the size changed; mosaic_start_line resets on every call.
void ppu_mosaic_table_update(ppu* p) {
    const int size = ppu_mosaic_size(p);
    if (p->mosaic_size_built != size + 1) {
        for (int x = 0; x < 256; x++) p->mosaic_table[x] = static_cast<uint8_t>(x - x % (size + 1));
        p->mosaic_size_built = static_cast<uint8_t>(size + 1);
    }
    p->mosaic_start_line = 1;
}

// The variable is read on the first call only, even with a null p; base 0 accepts decimal, 0x hex
// and 0-prefixed octal.
void ppu_set_output(ppu* p, uint32_t* pixels, uint32_t stride_bytes, uint32_t flags) {
    static bool mask_read = false;
    if (!mask_read) {
        mask_read = true;
        const char* value = platform_getenv("OSTREL_LAYER_MASK");
        if (value != nullptr && value[0] != '\0') ppu_layer_mask = static_cast<uint8_t>(std::strtoul(value, nullptr, 0));
    }
    if (p == nullptr) return;
    p->out_pixels = pixels;
    p->out_stride = stride_bytes;
    p->out_flags = flags;
}

// Both margins get the clamped width; the widescreen rules and pixel filter are reset and must be
// set again after this call.
void ppu_set_widescreen(ppu* p, uint16_t margin) {
    if (p == nullptr) return;
    const uint16_t m = std::min<uint16_t>(margin, ppu_max_margin);
    p->margin_width = p->margin_left = p->margin_right = m;
    p->ws_rules = ppu_ws_rules{};
    p->pixel_filter = nullptr;
    p->pixel_filter_user = nullptr;
}

// Outside Mode 7 sprites are copied into the cleared buffer first and each BG layer writes only
// over lower keys, so the front-most key wins; in Mode 7 sprites come last and keep the larger
// key.
void ppu_draw_screen(ppu* p, int line, int screen) {
    const uint8_t layers = ppu_screen_layers(p, screen);
    uint16_t* buffer = ppu_screen_buffer(p, screen);
    if (ppu_bg_mode(p) == 7) {
        ppu_draw_mode7(p, line, screen, buffer);
        if (p->line_has_sprites) ppu_draw_sprite_layer(p, line, screen, false);
        return;
    }
    if (p->line_has_sprites) ppu_draw_sprite_layer(p, line, screen, true);
    for (int layer = 0; layer < 4; layer++) {
        if (!((layers >> layer) & 1)) continue;
        ppu_for_visible_spans(p, layer, line, screen,
                              [&](int x0, int x1) { ppu_draw_bg_span(p, line, buffer, layer, x0, x1); });
    }
}

void ppu_compose_line(ppu* p, int line) {
    uint32_t* row = output_row(p, line);
    if (ppu_forced_blank(p)) {
        ppu_fill_pixels(row, 0, 256 + 2 * p->margin_width, 0u);
        return;
    }
    ppu_clear_line_buffer(p, p->main_buf);
    ppu_draw_screen(p, line, ppu_screen_main);

    const ppu_regs& r = p->regs;
    bool sub_drawn = false;
    // The sub buffer is cleared when CGWSEL bits 4-5 are not both set, CGWSEL bit 1 is set and any
    // CGADSUB bit 0-5 is set, but it is drawn only if TS enables a layer.
    if ((r.cgwsel & 0x30) != 0x30 && (r.cgwsel & 2) && (r.cgadsub & 0x3F)) {
        ppu_clear_line_buffer(p, p->sub_buf);
        if (r.ts != 0) {
            ppu_draw_screen(p, line, ppu_screen_sub);
            sub_drawn = true;
        }
    }

    const int left = p->margin_left, right = p->margin_right;
    // Equals row + margin_width, so out[-left] to out[255 + right] cover the row indexed by screen
    // x.
    uint32_t* out = row + (p->margin_width - left) + left;  // screen x = 0
    const ppu_colour_math_regs math{r.cgwsel, r.cgadsub, r.fixed_colour};
    const ppu_window_span_list spans = ppu_window_spans(p, ppu_window_colour, line, left, right);
    for (int i = 0; i < spans.count; i++) {
        const int x0 = spans.bounds[i], x1 = spans.bounds[i + 1];
        const int at = x0 + ppu_line_buffer_origin;
        const bool inside = (spans.on_mask >> i) & 1;
        // Fast path for spans without colour math: BG and sprite keys carry their CGRAM index in
        // the low byte, so one table lookup gives the pixel.
        if (ppu_colour_main_kept(r.cgwsel, inside) && !ppu_compose_span_has_math(math, sub_drawn, inside)) {
            // Each pixel is its CGRAM entry through the brightness, converted once per change.
            ppu_palette_out_update(&p->palette_out, &p->colours, p->cgram);
            const uint32_t* palette = p->palette_out.pixel;
            const uint16_t* keys = p->main_buf + at;
            for (int x = 0; x < x1 - x0; x++) out[x0 + x] = palette[keys[x] & 255];
            continue;
        }
        ppu_compose_span(&p->colours, math, p->cgram, p->main_buf + at, p->sub_buf + at, sub_drawn, inside,
                         x1 - x0, out + x0);
    }
    if (p->pixel_filter != nullptr)
        for (int x = -left; x < 256 + right; x++) out[x] = p->pixel_filter(p->pixel_filter_user, x, line, out[x]);
}

void ppu_render_line(ppu* p, int line, bool render, bool capture) {
    if (p == nullptr || line < 1 || line > ppu_visible_lines) return;
    ppu_colour_tables_update(&p->colours, p->regs.inidisp & 15);
    // margin_width + 1 is never 0, the value left after a line with sprites, and it changes with
    // the margin, so both cases force a clear over the new range.
    const uint16_t clean = static_cast<uint16_t>(p->margin_width + 1);
    if (p->obj_buf_clean != clean) ppu_clear_line_buffer(p, p->obj_buf);
    // Evaluated even when the line is not rendered, so the limit flags are still set.
    p->line_has_sprites = ppu_forced_blank(p) ? 0 : ppu_eval_sprites(p, line - 1);
    // Sprites draw only when they show; extra objects may draw beside the screen.
    p->obj_buf_clean = p->line_has_sprites || p->extra_object_count != 0 ? 0 : clean;
    if (!render || p->out_pixels == nullptr) return;
    const bool span = span_renderer_for(p);
    if (span) {
        ppu_compose_line(p, line);
    } else {
        ppu_render_line_per_pixel(p, line);
    }
    ppu_side_outputs_line(p, line, span);
    if (p->debug_bg_planes != nullptr) ppu_debug_bg_line(p, line);
    if (p->hires_output.pixels != nullptr) ppu_mode7_hires(p, line);
    if (!capture || ppu_log_suppressed || thread_capture_suppressed) return;
    if (p->capture != nullptr) ppu_capture_frame_line(p->capture, p, line);
    if (p->direct_capture != nullptr) ppu_capture_record_line(p->direct_capture, line - 1, p, line, 0, false);
}
