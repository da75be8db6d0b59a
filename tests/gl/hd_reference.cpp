/*
 * Computes on the CPU the RGBA value that each target pixel is expected to have.
 * hd_reference_render walks the output raster and calls hd_reference_pixel, which maps each pixel
 * back to a native line and column plus a sub-position within the scale. It then copies the native
 * pixel, or finds a Mode 7 texel from the line's fixed-point or double parameters and looks it up
 * in VRAM or an extra tilemap. From there it picks the main and sub words against sprites, applies
 * the colour window, colour math, brightness and the overlay. The affine branch interpolates
 * texels between neighbouring columns from hd_reference_coordinate_texel, and uses the direct
 * double formula for any axis whose interpolated texel is not certain.
 */
#include "tests/gl/hd_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/mode7_hd/hd_gpu.h"
#include "ppu/debug/mode7_capture.h"

namespace {

uint32_t native_pixel(const hd_reference_input& in, uint32_t line, uint32_t column) {
    // A frame image replaces the captured pixels; rows are found by frame_pitch in bytes, so the
    // pitch may be wider than the capture.
    if (in.frame != nullptr) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(in.frame) + size_t(line) * size_t(in.frame_pitch);
        return reinterpret_cast<const uint32_t*>(row)[column];
    }
    return in.set->lines[line].pixels[column];
}

uint32_t overlay_pixel(const hd_reference_input& in, uint32_t line, uint32_t column) {
    // Without an overlay image, the overlay is read from the same line record, just past
    // ppu_capture_max_width.
    if (in.overlay != nullptr) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(in.overlay) + size_t(line) * size_t(in.overlay_pitch);
        return reinterpret_cast<const uint32_t*>(row)[column];
    }
    return in.set->lines[line].pixels[ppu_capture_max_width + column];
}

// Red goes in the low byte and alpha is always 255.
uint32_t opaque_rgba(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16 | 0xFFu << 24; }

// In native xrgb, red sits in bits 16 to 23 and is moved to the low byte.
uint32_t rgba_of_native(uint32_t xrgb) { return opaque_rgba((xrgb >> 16) & 255, (xrgb >> 8) & 255, xrgb & 255); }

// Position of the target pixel in the requested raster (one axis).
uint32_t requested_position(uint32_t pixel, uint32_t requested, uint32_t output) {
    // Samples at the pixel centre, (2p + 1) * requested / (2 * output), floored: with requested
    // 2048 and output 1024, pixel 0 maps to 1 and pixel 1 to 3; equal sizes map p to p.
    return uint32_t((uint64_t(2) * pixel + 1) * requested / (uint64_t(2) * output));
}

// Texel of one axis from the fixed-point line parameters.
int64_t fixed_coordinate(int64_t origin, int64_t step, int64_t row, int64_t x, int64_t scale, int64_t sx,
                         int64_t sy) {
    // q is the native pixel's coordinate in 1/256 texel, and b is its whole texel, floored.
    const int64_t q = origin + x * step;
    const int64_t b = hd_reference_floor_div(q, 256);
    // The remainder is scaled, the sub-pixel and sub-line offsets are added, and the floored
    // quotient adds extra texels: with origin 0, step 512, x 3, scale 2 and sx 1, q = 1536, b = 6,
    // and (0 + 512) / 512 adds 1, giving 7.
    return b + hd_reference_floor_div((q - 256 * b) * scale + sx * step + sy * row, 256 * scale);
}

// Texel of one axis from the line's doubles: start, per-line change of the
// start, per-pixel step and per-line change of the step.
int64_t double_coordinate(double start, double start_change, double step, double step_change, double fy,
                          double px) {
    const double origin = start + start_change * fy;
    const double step_here = step + step_change * fy;
    // floor rather than truncation, so negative coordinates move to the lower texel.
    return int64_t(std::floor((origin + px * step_here) / 256.0));
}

// certain is false when the interpolated position lies within a rounding margin of a texel edge.
struct axis_result {
    int64_t texel;
    bool certain;
};

// Interpolates one axis between the coordinate texels of this and the next
// native column.
axis_result interpolate_axis(int32_t lo_whole, int32_t lo_fraction, int32_t hi_whole, int32_t hi_fraction,
                             int64_t scale, int64_t sx) {
    // Bit 16 marks a zero step on this axis, so every sub-column stays on the same texel.
    if (lo_fraction & 65536) return {lo_whole, true};
    const int64_t frac = lo_fraction & 65535;
    // delta is the distance to the next column's position, in 1/65536 texel.
    const int64_t delta = (int64_t(hi_whole) - lo_whole) * 65536 + (hi_fraction & 65535) - frac;
    const int64_t numerator = frac * scale + sx * delta;
    const int64_t den = scale * 65536;
    const int64_t q = hd_reference_floor_div(numerator, den);
    const int64_t rest = numerator - q * den;
    // The result counts as certain only when the remainder lies more than 2 * scale units from
    // both edges: at scale 2, with frac 0x8000, delta 65536 and sx 1, the numerator is 131072, q =
    // 1 and rest = 0, so it is not certain.
    return {lo_whole + q, rest > 2 * scale && rest < den - 2 * scale};
}

// Snapshot bytes hold each word as a low byte then a high byte; the word index wraps to 15 bits.
uint8_t vram_low(const ppu_vram_snapshot* s, uint32_t word) { return s->vram[2 * (word & 32767)]; }
uint8_t vram_high(const ppu_vram_snapshot* s, uint32_t word) { return s->vram[2 * (word & 32767) + 1]; }

uint8_t mode7_index(const ppu_capture_set* set, const ppu_capture_line& line, int64_t tx, int64_t ty) {
    const ppu_vram_snapshot* vram = set->snapshots[line.vram_snapshot];
    // Texels outside 0 to 1023 on either axis count as outside the plane.
    const bool outside = tx < 0 || tx > 1023 || ty < 0 || ty > 1023;
    const bool unwrapped = line.m7sel & 0x80;
    // With m7sel bit 0x80 set, outside texels are transparent unless bit 0x40 is also set, and
    // then they use tile 0.
    if (outside && unwrapped && !(line.m7sel & 0x40)) return 0;
    uint32_t tile;
    if (outside && unwrapped) {
        tile = 0;
    } else if (line.extra_tilemap != 0) {
        // extra_tilemap is 1-based; cell coordinates wrap by masking with width - 1 and height -
        // 1.
        const hd_gpu_tilemap* map = static_cast<const hd_gpu_tilemap*>(set->extras[line.extra_tilemap - 1]);
        const int64_t cx = ((tx + line.extra_x) >> 3) & int64_t(map->width - 1);
        const int64_t cy = ((ty + line.extra_y) >> 3) & int64_t(map->height - 1);
        tile = map->cells[cy * map->width + cx];
    } else {
        // The VRAM tilemap holds 128 tiles per row in the low bytes: texel (10, 20) reads word 2 *
        // 128 + 1 = 257.
        tile = vram_low(vram, uint32_t(((ty & 1023) >> 3) * 128 + ((tx & 1023) >> 3)));
    }
    // Tile pixels sit in the high bytes, 64 per tile, in rows of 8.
    return vram_high(vram, tile * 64 + uint32_t(ty & 7) * 8 + uint32_t(tx & 7));
}

bool window_selects(uint32_t mode, bool inside) {
    // Mode 0 never selects, 1 selects outside the window, 2 inside it, and 3 always.
    return mode == 3 || (mode == 1 && !inside) || (mode == 2 && inside);
}

uint16_t word_colour(const ppu_capture_line& line, uint16_t word, uint16_t object_colour) {
    const uint32_t layer = (word >> 8) & 15;
    // Layer nibbles 4 and 6 take the sprite colour; any other word indexes CGRAM by its low byte.
    return (layer == 4 || layer == 6) ? object_colour : line.cgram[word & 255];
}

uint32_t channel_out(int q, uint32_t brightness) {
    const uint32_t v = uint32_t(q);
    // Widens 5 bits to 8 by repeating the top bits, then scales by brightness / 15: 31 becomes 248
    // | 7 = 255 at brightness 15 and 0 at brightness 0.
    return ((v << 3) | (v >> 2)) * brightness / 15;
}

uint32_t blend_overlay(uint32_t out, uint32_t overlay) {
    const uint32_t a = overlay >> 24;
    const uint32_t colour[3] = {(overlay >> 16) & 255, (overlay >> 8) & 255, overlay & 255};
    uint32_t result = 0xFFu << 24;
    for (int c = 0; c < 3; c++) {
        const uint32_t v = (out >> (8 * c)) & 255;
        // The overlay colour is added at full weight over the channel weakened by 255 - alpha,
        // rounded and capped at 255: alpha 0 adds the colour to the pixel, alpha 255 leaves only
        // the colour.
        result |= std::min(255u, (v * (255 - a) + colour[c] * 255 + 127) / 255) << (8 * c);
    }
    return result;
}

}  // namespace

int64_t hd_reference_floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    // C++ division truncates toward zero, so a mixed-sign quotient with a remainder is moved down
    // one: -1 / 256 gives -1, not 0.
    if (a % b != 0 && ((a < 0) != (b < 0))) q--;
    return q;
}

uint32_t hd_reference_affine_flags(const ppu_capture_line& line, uint32_t scale, bool affine_program) {
    // Returns 0 for lines that must not use the affine path.
    if (!affine_program || line.state != ppu_capture_mode7_hd) return 0;
    const double* d = line.hd;
    // For each axis, the step and its per-line change together must stay below 65536 in magnitude
    // for interpolation to be used.
    if (!(std::fabs(d[6]) + std::fabs(d[2]) < 65536.0 && std::fabs(d[7]) + std::fabs(d[3]) < 65536.0)) return 0;
    bool whole = true;
    for (int i = 0; i < 8; i++) whole = whole && d[i] == std::floor(d[i]);
    const bool power_of_two = (scale & (scale - 1)) == 0;
    // 3 also marks interpolated texels as certain, which needs all eight doubles whole and a
    // power-of-two scale; scale 3 with whole values gives only 1.
    return whole && power_of_two ? 3 : 1;
}

hd_reference_coordinate hd_reference_coordinate_texel(const hd_reference_input& in, const ppu_capture_line& line,
                                                      uint32_t row, uint32_t column) {
    const uint32_t requested_height = in.scale * in.set->line_count;
    // The row is mapped like hd_reference_pixel does, and fy is its fraction within the native
    // line.
    const uint32_t py = requested_position(row, requested_height, in.height);
    const double fy = double(py % in.scale) / double(in.scale);
    const double px = double(int32_t(line.first_x) + int32_t(column));
    const double* d = line.hd;
    const double origin_x = d[0] + d[4] * fy, origin_y = d[1] + d[5] * fy;
    const double step_x = d[2] + d[6] * fy, step_y = d[3] + d[7] * fy;
    const double tx = (origin_x + px * step_x) / 256.0;
    const double ty = (origin_y + px * step_y) / 256.0;
    const double floor_x = std::floor(tx), floor_y = std::floor(ty);
    hd_reference_coordinate c;
    c.whole_x = int32_t(floor_x);
    c.whole_y = int32_t(floor_y);
    // The fraction is in 1/65536 texel; 65536 is added for a zero step, the flag that
    // interpolate_axis reads.
    c.fraction_x = int32_t((tx - floor_x) * 65536.0) + (step_x == 0.0 ? 65536 : 0);
    c.fraction_y = int32_t((ty - floor_y) * 65536.0) + (step_y == 0.0 ? 65536 : 0);
    return c;
}

uint32_t hd_reference_pixel(const hd_reference_input& in, uint32_t x, uint32_t y) {
    const ppu_capture_set* set = in.set;
    const uint32_t scale = in.scale;
    // Example: scale 8, requested width 2048, output 1024, x 5 gives px 11, so column 1 and sx 3.
    const uint32_t px = requested_position(x, scale * set->width, in.width);
    const uint32_t py = requested_position(y, scale * set->line_count, in.height);
    const uint32_t column = px / scale, line_index = py / scale;
    const int64_t sx = px % scale, sy = py % scale;
    const ppu_capture_line& line = set->lines[line_index];

    // Scale 1, native-state lines and reserved columns keep the native pixel unchanged.
    if (scale == 1 || line.state == ppu_capture_native || line.reserved[column] != 0)
        return rgba_of_native(native_pixel(in, line_index, column));
    const int64_t sx_screen = int64_t(line.first_x) + column;
    // Columns outside the line's left and right bounds are opaque black.
    if (sx_screen < line.left || sx_screen >= line.right) return opaque_rgba(0, 0, 0);

    const uint8_t cover = line.coverage[column];
    // This word stays in place when BG1 does not cover the pixel or the texel index is 0.
    uint16_t mode7_word = 0x500;
    if (cover & (ppu_cover_bg1_main | ppu_cover_bg1_sub)) {
        int64_t tx = 0, ty = 0;
        // The affine branch runs only when the affine program is available; otherwise the
        // fixed-point m7 values are used.
        if (line.state == ppu_capture_mode7_hd && in.affine_program) {
            bool certain_x = false, certain_y = false;
            const uint32_t flags = hd_reference_affine_flags(line, scale, true);
            if (flags & 1) {
                const hd_reference_coordinate lo = hd_reference_coordinate_texel(in, line, y, column);
                const hd_reference_coordinate hi = hd_reference_coordinate_texel(in, line, y, column + 1);
                const axis_result ax = interpolate_axis(lo.whole_x, lo.fraction_x, hi.whole_x, hi.fraction_x, scale, sx);
                const axis_result ay = interpolate_axis(lo.whole_y, lo.fraction_y, hi.whole_y, hi.fraction_y, scale, sx);
                tx = ax.texel;
                ty = ay.texel;
                certain_x = ax.certain || (flags & 2);
                certain_y = ay.certain || (flags & 2);
            }
            // Axes that are not certain are recomputed from the doubles at the exact sub-pixel: fy
            // from sy, and the screen column plus sx / scale.
            const double fy = double(sy) / double(scale);
            const double pxd = double(sx_screen) + double(sx) / double(scale);
            const double* d = line.hd;
            if (!certain_x) tx = double_coordinate(d[0], d[4], d[2], d[6], fy, pxd);
            if (!certain_y) ty = double_coordinate(d[1], d[5], d[3], d[7], fy, pxd);
        } else {
            tx = fixed_coordinate(line.m7[0], line.m7[2], line.m7[4], sx_screen, scale, sx, sy);
            ty = fixed_coordinate(line.m7[1], line.m7[3], line.m7[5], sx_screen, scale, sx, sy);
        }
        const uint8_t index = mode7_index(set, line, tx, ty);
        if (index != 0) mode7_word = uint16_t(0x5000 | index);
    }

    const uint16_t object_word = line.obj_keys[column];
    const uint16_t object_colour = line.obj_colours[column];
    uint16_t main_word = (cover & ppu_cover_bg1_main) ? mode7_word : uint16_t(0x500);
    uint16_t sub_word = (cover & ppu_cover_bg1_sub) ? mode7_word : uint16_t(0x500);
    // A sprite replaces a screen's word only when its word is larger, so the word acts as a
    // priority.
    if ((cover & ppu_cover_obj_main) && object_word > main_word) main_word = object_word;
    if ((cover & ppu_cover_obj_sub) && object_word > sub_word) sub_word = object_word;

    const bool inside = cover & ppu_cover_colour_window;
    // Window bits 6 and 7 of cgwsel black out the main colour; bits 4 and 5 turn colour math off.
    const bool clipped = window_selects((line.cgwsel >> 6) & 3, inside);
    const uint32_t main_layer = (main_word >> 8) & 15;
    // Sprites of palettes 0-3 (source 6) never take part in colour math.
    const bool math = !window_selects((line.cgwsel >> 4) & 3, inside) && main_layer != 6 &&
                      ((line.cgadsub >> main_layer) & 1);
    const uint16_t main_colour = word_colour(line, main_word, object_colour);
    uint16_t other = line.fixed_colour;
    bool half = line.cgadsub & 0x40;
    // cgwsel bit 1 uses the sub screen as the second operand; a sub word with low byte 0 keeps the
    // fixed colour and turns halving off.
    if (line.cgwsel & 0x02) {
        if (sub_word & 255) {
            other = word_colour(line, sub_word, object_colour);
        } else {
            half = false;
        }
    }
    const bool subtract = line.cgadsub & 0x80;
    uint32_t out = 0xFFu << 24;
    // For each 5-bit channel: add, or subtract floored at 0, optionally halve, cap at 31, then
    // expand with brightness.
    for (int c = 0; c < 3; c++) {
        int q = clipped ? 0 : (main_colour >> (5 * c)) & 31;
        if (math) {
            const int o = (other >> (5 * c)) & 31;
            q = subtract ? std::max(0, q - o) : q + o;
            if (half) q >>= 1;
        }
        q = std::min(q, 31);
        out |= channel_out(q, line.brightness) << (8 * c);
    }
    return blend_overlay(out, overlay_pixel(in, line_index, column));
}

bool hd_reference_render(const hd_reference_input& in, std::vector<uint8_t>* out) {
    // Each value is checked before use; the output holds 4 bytes per pixel, rows top to bottom.
    if (in.set == nullptr || in.width == 0 || in.height == 0 || in.scale == 0 || out == nullptr) return false;
    out->resize(size_t(in.width) * in.height * 4);
    uint8_t* p = out->data();
    for (uint32_t y = 0; y < in.height; y++) {
        for (uint32_t x = 0; x < in.width; x++) {
            const uint32_t v = hd_reference_pixel(in, x, y);
            // Copies the value in host byte order.
            std::memcpy(p, &v, 4);
            p += 4;
        }
    }
    return true;
}
