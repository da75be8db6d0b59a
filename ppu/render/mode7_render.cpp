/*
 * Renders the Mode 7 background. An integer start position and a step per pixel walk the visible
 * window spans of a line, mosaic runs are handled here, and colour keys are written into the line
 * buffer. A floating-point form of the same transform feeds an optional output of n by n subpixels
 * per native pixel. That output reads the native row line-1 of out_pixels and the sprite buffer,
 * so it runs after the line has been drawn. When resampling is ruled out, it copies each native
 * pixel as a block instead.
 */
#include "ppu/render/mode7_render.h"

#include <algorithm>
#include <cmath>

#include "ppu/render/color_math.h"
#include "ppu/render/render.h"

namespace {

// Sign-extends the low 13 bits by moving bit 12 up to bit 31 and shifting back. For example,
// 0x1FFF gives -1 and 0x1000 gives -4096.
int32_t s13(uint16_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 19) >> 19; }
// A value with bit 13 set keeps its low 10 bits as a negative number, so -5 stays -5. Any other
// value keeps its low 10 bits, so 1500 becomes 476.
int32_t clip10(int32_t v) { return (v & 0x2000) ? (v | ~0x3FF) : (v & 0x3FF); }

}  // namespace

ppu_mode7_start ppu_mode7_line_start(const ppu_regs& r, int y) {
    const int32_t cx = s13(r.m7x);
    const int32_t cy = s13(r.m7y);
    const int32_t h = clip10(s13(r.m7hofs) - cx);
    const int32_t v = clip10(s13(r.m7vofs) - cy);
    const int32_t yy = (r.m7sel & 2) ? 255 - y : y;
    ppu_mode7_start s;
    // X and Y carry 8 fractional bits. Each product is cut to a multiple of 64 before the sum, and
    // the centre times 256 moves into the same scale.
    s.x0 = ((h * r.m7a) & ~63) + ((r.m7b * yy) & ~63) + ((v * r.m7b) & ~63) + cx * 256;
    s.y0 = ((h * r.m7c) & ~63) + ((yy * r.m7d) & ~63) + ((v * r.m7d) & ~63) + cy * 256;
    return s;
}

uint8_t ppu_mode7_fetch(const uint16_t* vram, uint8_t m7sel, int32_t X, int32_t Y) {
    // The fine index is the pixel's row in its tile times 8 plus its column, in the range 0..63.
    // Pixel data sits in the high byte of word tile*64 + fine.
    const int fine = ((Y >> 8) & 7) * 8 + ((X >> 8) & 7);
    // 1 << 18 in this fixed-point scale is 1024 pixels. Outside that range, with M7SEL bit 7 set,
    // bit 6 selects tile 0's pixel and otherwise the pixel is transparent.
    if ((m7sel & 0x80) && (static_cast<uint32_t>(X) >= (1u << 18) || static_cast<uint32_t>(Y) >= (1u << 18))) {
        if (!(m7sel & 0x40)) return 0;
        return static_cast<uint8_t>(vram[fine] >> 8);
    }
    // The tile map occupies the low bytes of the first 128 by 128 words. The & 127 wraps positions
    // outside the map when M7SEL bit 7 is clear.
    const uint8_t tile = static_cast<uint8_t>(vram[((Y >> 11) & 127) * 128 + ((X >> 11) & 127)]);
    return static_cast<uint8_t>(vram[tile * 64 + fine] >> 8);
}

void ppu_mode7_affine(ppu_mode7_params* out, const ppu_regs& r, uint8_t m7sel, int line) {
    const double cx = s13(r.m7x);
    const double cy = s13(r.m7y);
    const double h = clip10(s13(r.m7hofs) - static_cast<int32_t>(cx));
    const double v = clip10(s13(r.m7vofs) - static_cast<int32_t>(cy));
    const double yy = (m7sel & 2) ? 255 - line : line;
    // The partial products are not truncated here as they are in ppu_mode7_line_start, so this
    // form can differ from the integer path by a fraction of a pixel.
    out->start_x = ((v + yy) * r.m7b + h * r.m7a) / 256.0 + cx;
    out->start_y = ((v + yy) * r.m7d + h * r.m7c) / 256.0 + cy;
    out->step_x = r.m7a / 256.0;
    out->step_y = r.m7c / 256.0;
    out->line_x = r.m7b / 256.0;
    out->line_y = r.m7d / 256.0;
    // Bit 0 mirrors horizontally: the start moves to column 255 and the column step is negated.
    // Bit 1 negates the step down within a line, matching the flipped row already used in yy.
    if (m7sel & 1) {
        out->start_x += 255.0 * r.m7a / 256.0;
        out->start_y += 255.0 * r.m7c / 256.0;
        out->step_x = -out->step_x;
        out->step_y = -out->step_y;
    }
    if (m7sel & 2) {
        out->line_x = -out->line_x;
        out->line_y = -out->line_y;
    }
    out->m7sel = m7sel;
}

void ppu_draw_mode7(ppu* p, int line, int screen, uint16_t* buffer) {
    // Bit 0 of the screen's layer mask is BG1; without it the buffer is left untouched.
    if (!(ppu_screen_layers(p, screen) & 1)) return;
    const ppu_regs& r = p->regs;
    const bool mosaic = ppu_mosaic_on(p, 0);
    const int size = ppu_mosaic_size(p);
    // With mosaic, every line of a block uses the row that mosaic_table gives for it.
    const ppu_mode7_start start = ppu_mode7_line_start(r, mosaic ? p->mosaic_table[line & 255] : line);
    const uint16_t* vram = ppu_vram_view(p);
    const int step = (r.m7sel & 1) ? -1 : 1;
    ppu_for_visible_spans(p, ppu_window_bg1, line, screen, [&](int x0, int x1) {
        // With a horizontal flip, the span's first pixel samples the mirrored column and each
        // later pixel steps back by one.
        const int xs = (r.m7sel & 1) ? 255 - x0 : x0;
        int32_t X = start.x0 + xs * r.m7a, Y = start.y0 + xs * r.m7c;
        const int32_t dx = step * r.m7a, dy = step * r.m7c;
        int x = x0;
        while (x < x1) {
            int run = 1;
            if (mosaic) {
                // A run lasts until the end of the current mosaic block. For example, size 3 with
                // mosaic_table[5] = 4 gives run = 4 + 3 + 1 - 5 = 3, covering pixels 5 to 7. The
                // run is capped at the end of the span.
                run = p->mosaic_table[x < 0 ? 0 : x > 255 ? 255 : x] + size + 1 - x;
                if (run <= 0) run = x1 - x;
                if (run > x1 - x) run = x1 - x;
            }
            const uint8_t colour = ppu_mode7_fetch(vram, r.m7sel, X, Y);
            // Colour 0 is transparent and leaves whatever the buffer held.
            for (int k = 0; k < run; k++)
                if (colour) buffer[x + k + ppu_line_buffer_origin] = static_cast<uint16_t>(0x5000 + colour);
            // The position advances by the whole run, so a mosaic block samples once, at its first
            // pixel.
            X += dx * run;
            Y += dy * run;
            x += run;
        }
    });
}

namespace {

bool hires_resample(const ppu* p) {
    const ppu_regs& r = p->regs;
    // Resampling applies only to Mode 7 with a scale above 1. It also needs no forced blank,
    // SETINI bits 6, 3 and 0 clear, no direct colour, no BG1 mosaic, no pixel filter, ws_rules
    // inactive and no side outputs. Otherwise native pixels are copied as blocks.
    if (p->hires_output.scale <= 1 || (r.bgmode & 7) != 7) return false;
    if ((r.inidisp & 0x80) || (r.setini & (0x40 | 0x08 | 0x01)) || (r.cgwsel & 1) || ppu_mosaic_on(p, 0)) return false;
    if (p->pixel_filter != nullptr || p->ws_rules.active) return false;
    for (const ppu_side_output& side : p->side_outputs)
        if (side.pixels != nullptr) return false;
    return true;
}

// Visible on the screen at x: enabled there and not hidden by its window.
bool layer_visible(const ppu* p, int screen, int layer, const ppu_window_span_list& spans, int span) {
    // A layer hidden by its window counts as absent only in the spans where that window's on_mask
    // bit is set.
    const uint8_t bit = static_cast<uint8_t>(1u << layer);
    if (!(ppu_screen_layers(p, screen) & bit)) return false;
    return !((ppu_screen_windows(p, screen) & bit) && ((spans.on_mask >> span) & 1));
}

}  // namespace

bool ppu_set_mode7_hires_output(ppu* p, uint32_t* pixels, uint32_t stride_bytes, uint32_t width, uint32_t lines,
                                uint32_t scale) {
    if (p == nullptr) return false;
    // A null pixel pointer unbinds the output.
    if (pixels == nullptr) {
        p->hires_output = ppu_hires_output{};
        return true;
    }
    // The check is done in 64 bits so a large width times scale cannot wrap. For example, width
    // 288 at scale 4 needs a stride of at least 288 * 4 * 4 = 4608 bytes.
    if (scale < 1 || scale > 16 || width == 0 || lines == 0 || uint64_t(stride_bytes) < uint64_t(width) * scale * 4)
        return false;
    p->hires_output = ppu_hires_output{pixels, stride_bytes, width, lines, scale};
    return true;
}

void ppu_mode7_hires(ppu* p, int line) {
    const ppu_hires_output& h = p->hires_output;
    const uint32_t n = h.scale;
    // Lines are 1-based: line L fills output rows (L-1)*n through L*n-1, which must fit within
    // h.lines.
    if (h.pixels == nullptr || n == 0 || line < 1 || uint32_t(line) * n > h.lines) return;
    const int width = 256 + 2 * p->margin_width;
    auto hires_row = [&](uint32_t i) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(h.pixels) + size_t((line - 1) * n + i) * h.stride);
    };
    // When the native output is missing or its width does not match, the line's rows are
    // zero-filled across the full stride.
    if (p->out_pixels == nullptr || h.width != uint32_t(width) || h.stride < h.width * n * 4) {
        for (uint32_t i = 0; i < n; i++) std::fill(hires_row(i), hires_row(i) + h.stride / 4, 0u);
        return;
    }
    const uint32_t* native = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(p->out_pixels) +
                                                               size_t(line - 1) * p->out_stride);
    if (!hires_resample(p)) {
        for (uint32_t i = 0; i < n; i++) {
            uint32_t* row = hires_row(i);
            for (int x = 0; x < width; x++) std::fill(row + x * n, row + (x + 1) * n, native[x]);
        }
        return;
    }

    const ppu_regs& r = p->regs;
    ppu_mode7_params m;
    ppu_mode7_affine(&m, r, r.m7sel, line);
    const int left = p->margin_left, right = p->margin_right;
    const ppu_window_span_list bg1 = ppu_window_spans(p, ppu_window_bg1, line, left, right);
    const ppu_window_span_list obj = ppu_window_spans(p, ppu_window_obj, line, left, right);
    const ppu_window_span_list colour = ppu_window_spans(p, ppu_window_colour, line, left, right);
    // The sub screen is used only when math is not barred in both window states, sub-screen math
    // is selected and some source takes part. It is drawn only when TS enables a layer as well.
    const bool sub_used = (r.cgwsel & 0x30) != 0x30 && (r.cgwsel & 2) && (r.cgadsub & 0x3F);
    const bool sub_drawn = sub_used && r.ts != 0;
    const ppu_colour_math_regs math{r.cgwsel, r.cgadsub, r.fixed_colour};
    const uint16_t* vram = ppu_vram_view(p);
    // x only increases, so each span index moves forward. bounds[s + 1] is where span s ends.
    int sb = 0, so = 0, sc = 0;  // current span of each list
    for (int x = -left; x < 256 + right; x++) {
        while (x >= bg1.bounds[sb + 1]) sb++;
        while (x >= obj.bounds[so + 1]) so++;
        while (x >= colour.bounds[sc + 1]) sc++;
        const uint16_t sprite = p->obj_buf[x + ppu_line_buffer_origin];
        const bool bg_main = layer_visible(p, ppu_screen_main, 0, bg1, sb);
        const bool bg_sub = layer_visible(p, ppu_screen_sub, 0, bg1, sb);
        const uint16_t obj_main = layer_visible(p, ppu_screen_main, 4, obj, so) ? sprite : ppu_backdrop_key;
        const uint16_t obj_sub = layer_visible(p, ppu_screen_sub, 4, obj, so) ? sprite : ppu_backdrop_key;
        for (uint32_t i = 0; i < n; i++) {
            uint32_t* out = hires_row(i) + size_t(x + p->margin_width) * n;
            for (uint32_t j = 0; j < n; j++) {
                // fy moves the sample down within the native row along the line direction, and
                // multiplying by 256 with floor returns to the fixed-point scale that
                // ppu_mode7_fetch expects.
                const double fx = x + double(j) / n, fy = double(i) / n;
                const int32_t X = int32_t(std::floor((m.start_x + fx * m.step_x + fy * m.line_x) * 256));
                const int32_t Y = int32_t(std::floor((m.start_y + fx * m.step_y + fy * m.line_y) * 256));
                const uint8_t c = ppu_mode7_fetch(vram, r.m7sel, X, Y);
                const uint16_t bg_key = c ? static_cast<uint16_t>(0x5000 + c) : ppu_backdrop_key;
                // The larger key wins, so whichever of BG1, the sprite and the backdrop ranks
                // higher is in front.
                const uint16_t main_key = std::max(bg_main ? bg_key : ppu_backdrop_key, obj_main);
                const uint16_t sub_key =
                    sub_drawn ? std::max(bg_sub ? bg_key : ppu_backdrop_key, obj_sub) : ppu_backdrop_key;
                // Each subpixel is composed as a span of one pixel, with the colour window state
                // of its native column.
                ppu_compose_span(&p->colours, math, p->cgram, &main_key, &sub_key, sub_drawn,
                                 (colour.on_mask >> sc) & 1, 1, out + j);
            }
        }
    }
}
