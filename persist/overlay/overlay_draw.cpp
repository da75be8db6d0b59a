/*
 * Drawing routines for 32-bit ARGB images. Rectangles, circles and glyphs overwrite pixels (alpha
 * included) and clip each pixel to the image; text and badges are built from glyphs drawn as
 * filled squares. overlay_blit_alpha scales a packed source onto a pitched destination by nearest
 * neighbour and blends it source-over into an opaque result, with fast paths for 1:1 and exact 2:1
 * horizontal ratios that work on blocks of eight pixels. overlay_blit_fit only picks a centred
 * rectangle that keeps the aspect ratio and hands it to overlay_blit_alpha, while
 * overlay_scale_copy copies without blending.
 */
#include "persist/overlay/overlay_draw.h"

#include <algorithm>
#include <cstring>

#include "persist/overlay/overlay_font.h"

namespace {
// Colour of the inner disc that turns a badge's filled circle into a ring; its top byte is 0xFF,
// so the disc is opaque.
const uint32_t badge_hole = 0xFF171B25u;

// Rows are found by byte pitch, not by width, so padded rows work; the 64-bit product keeps row *
// pitch from overflowing int on large images.
inline uint32_t* row_at(uint32_t* base, int pitch, int row) {
    return (uint32_t*)((uint8_t*)base + (int64_t)row * pitch);
}

inline const uint32_t* row_at(const uint32_t* base, int pitch, int row) {
    return (const uint32_t*)((const uint8_t*)base + (int64_t)row * pitch);
}

// (v / 255) for v up to 255 * 255 in each 16-bit lane, exactly, two lanes at once.
inline uint32_t div255_lanes(uint32_t v) {
    // Adding 1 plus the lane's own high byte, then shifting by 8, gives the exact quotient for
    // 0..65025. For example, 65025 gives (65025 + 1 + 254) >> 8 = 255 and 254 gives 0. The inner
    // mask keeps each lane's high byte inside its own lane. A lane peaks at 65280, so nothing
    // carries into the next lane.
    return ((v + 0x00010001u + ((v >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Source over destination: alpha 0 keeps the destination, others mix each
// channel as (s * a + d * (255 - a)) / 255 with an opaque result (at 255
// that is the source itself). Branch-free so that blocks of pixels vectorize.
inline uint32_t blend_over(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, na = 255 - a;
    // Red and blue go through one multiply in the two 16-bit lanes. Because a + na is 255, each
    // lane's sum stays at or below 255 * 255, which is the range div255_lanes needs. For example,
    // s = 0x80FF0000 over d = 0xFF0000FF gives red 32640 / 255 = 128 and blue 32385 / 255 = 127,
    // that is 0xFF80007F.
    const uint32_t red_blue = div255_lanes((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * na);
    const uint32_t green = div255_lanes(((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * na);
    const uint32_t mixed = 0xFF000000u | red_blue | green << 8;
    // The select comes last so that the mixing stays branch-free. Alpha 0 returns d untouched,
    // including d's own alpha, and every other alpha forces the result opaque.
    return a == 0 ? d : mixed;
}

// Pixels per block: a fixed count lets the compiler blend a block at once.
constexpr int blend_block = 8;

// Blends eight source pixels onto eight destination pixels. The local arrays give the compiler
// fixed-size, non-aliased data to vectorize.
void blend_block_into(uint32_t* line, const uint32_t* source) {
    uint32_t s[blend_block], d[blend_block];
    std::memcpy(s, source, sizeof s);
    // Whole blocks of opaque or clear pixels (the HUD's boxes) need no mixing.
    uint32_t all = ~0u, any = 0;
    for (int k = 0; k < blend_block; ++k) {
        all &= s[k];
        any |= s[k];
    }
    // AND-ing every pixel leaves an alpha byte of 255 only when all eight alphas are 255, so the
    // block is copied outright.
    if (all >> 24 == 255) {
        std::memcpy(line, s, sizeof s);
        return;
    }
    // OR-ing leaves alpha 0 only when all eight alphas are 0, so the destination is left as it is.
    if (any >> 24 == 0) return;
    std::memcpy(d, line, sizeof d);
    for (int k = 0; k < blend_block; ++k) d[k] = blend_over(s[k], d[k]);
    std::memcpy(line, d, sizeof d);
}
}  // namespace

// Writes into a packed image (row stride = width). The end is computed in 64 bits, so a large x +
// w cannot overflow. A zero or negative w or h, or a rectangle wholly outside the image, leaves an
// empty loop range. A null image does nothing.
void overlay_fill_rect(uint32_t* image, int width, int height, int x, int y, int w, int h,
                       uint32_t colour) {
    if (!image) return;
    const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int64_t x1 = (int64_t)x + w < width ? (int64_t)x + w : width;
    const int64_t y1 = (int64_t)y + h < height ? (int64_t)y + h : height;
    for (int64_t row = y0; row < y1; ++row)
        for (int64_t col = x0; col < x1; ++col) image[row * width + col] = colour;
}

void overlay_draw_rect(uint32_t* image, int width, int height, int x, int y, int w, int h,
                       uint32_t colour) {
    // Four one-pixel strips: top, bottom, left and right. When w or h is 1 they overlap on the
    // same pixels.
    overlay_fill_rect(image, width, height, x, y, w, 1, colour);
    overlay_fill_rect(image, width, height, x, y + h - 1, w, 1, colour);
    overlay_fill_rect(image, width, height, x, y, 1, h, colour);
    overlay_fill_rect(image, width, height, x + w - 1, y, 1, h, colour);
}

void overlay_fill_circle(uint32_t* image, int width, int height, int cx, int cy, int r,
                         uint32_t colour) {
    // Fills every pixel with dx² + dy² ≤ r², so r = 0 draws only the centre and r = 1 draws a
    // five-pixel plus.
    if (!image || r < 0) return;
    for (int dy = -r; dy <= r; ++dy) {
        const int64_t py = (int64_t)cy + dy;
        if (py < 0 || py >= height) continue;
        for (int dx = -r; dx <= r; ++dx) {
            const int64_t px = (int64_t)cx + dx;
            if (px < 0 || px >= width || dx * dx + dy * dy > r * r) continue;
            image[py * width + px] = colour;
        }
    }
}

void overlay_draw_glyph(uint32_t* image, int width, int height, int x, int y, char character,
                        uint32_t colour, int scale) {
    if (!image || scale <= 0) return;
    // Going through signed char turns bytes of 0x80 and above negative, so they fall into the '?'
    // case below.
    int code = (signed char)character;
    if (code >= 'a' && code <= 'z') code -= 32;
    if (code < 0x20 || code > 'Z') code = '?';
    const uint8_t* glyph = overlay_glyph(code);
    // Bit c of row byte r is column c from the left, and each set bit becomes a scale × scale
    // square clipped by overlay_fill_rect.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (glyph[r] >> c & 1)
                overlay_fill_rect(image, width, height, x + c * scale, y + r * scale, scale, scale,
                                  colour);
}

void overlay_draw_text(uint32_t* image, int width, int height, int x, int y, const char* text,
                       uint32_t colour, int scale) {
    if (!text || scale <= 0) return;
    // Each character advances 8 * scale pixels with no wrapping; a null image is caught inside
    // overlay_draw_glyph.
    for (; *text; ++text, x += 8 * scale)
        overlay_draw_glyph(image, width, height, x, y, *text, colour, scale);
}

void overlay_draw_badge(uint32_t* image, int width, int height, int x, int y, char character,
                        uint32_t colour) {
    // A radius-9 disc centred at (x + 9, y + 9) spans x..x+18. The radius-8 dark disc drawn over
    // it leaves a ring about one pixel wide, and the glyph at +5 covers columns 5..12, around the
    // centre.
    overlay_fill_circle(image, width, height, x + 9, y + 9, 9, colour);
    overlay_fill_circle(image, width, height, x + 9, y + 9, 8, badge_hole);
    overlay_draw_glyph(image, width, height, x + 5, y + 5, character, colour, 1);
}

void hud_draw_text2x(uint32_t* image, int width, int height, int x, int y, const char* text,
                     uint32_t colour) {
    if (!image || !text) return;
    for (int i = 0; i < 64 && text[i]; ++i) {
        // Unlike overlay_draw_glyph, the byte is passed unsigned and unfolded, so lower case keeps
        // its own glyphs and codes outside 0x20..0x7E come back from overlay_glyph as '?'.
        const uint8_t* glyph = overlay_glyph((uint8_t)text[i]);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                if (!(glyph[r] >> c & 1)) continue;
                // Each lit font bit becomes a 2 × 2 block at doubled coordinates; x = 3, i = 1, c
                // = 2 gives px = 2 * (3 + 8 + 2) = 26.
                const int64_t px = 2 * ((int64_t)x + 8 * i + c), py = 2 * ((int64_t)y + r);
                for (int by = 0; by < 2; ++by)
                    for (int bx = 0; bx < 2; ++bx) {
                        // Unsigned compare: negative positions clip like far ones.
                        const uint64_t col = (uint64_t)(px + bx), row = (uint64_t)(py + by);
                        if (col < (uint64_t)width && row < (uint64_t)height)
                            image[row * width + col] = colour;
                    }
            }
    }
}

void overlay_blit_alpha(uint32_t* dst, int dst_pitch, int dst_width, int dst_height,
                        const uint32_t* src, int src_width, int src_height, int x, int y, int w,
                        int h) {
    if (!dst || !src || dst_pitch <= 0 || dst_width <= 0 || dst_height <= 0 || w <= 0 || h <= 0 ||
        src_width <= 0 || src_height <= 0)
        return;
    // Clip once per call rather than testing every pixel.
    const int first_col = (int)std::min<int64_t>(std::max<int64_t>(0, -(int64_t)x), w);
    const int end_col = (int)std::min<int64_t>(w, (int64_t)dst_width - x);
    if (first_col >= end_col) return;
    // Destination column col samples source column col * src_width / w. This is split into step
    // whole columns plus a carry that is accumulated against w.
    const int step = src_width / w, carry = src_width % w;
    // The stepping state for the first visible column, so that clipped columns do not shift the
    // sampling.
    const int start_col = (int)((int64_t)first_col * src_width / w);
    const int start_remainder = (int)((int64_t)first_col * src_width % w);
    for (int row = 0; row < h; ++row) {
        const int64_t dy = (int64_t)y + row;
        // Rows are clipped one at a time; rows above or below the destination are skipped.
        if (dy < 0 || dy >= dst_height) continue;
        uint32_t* line = row_at(dst, dst_pitch, (int)dy) + (x + first_col);
        // Source row row * src_height / h in the packed source.
        const uint32_t* source = src + ((int64_t)row * src_height / h) * src_width;
        const int count = end_col - first_col;
        int done = 0;
        // Same width: a straight block-wise blend plus a per-pixel tail.
        if (step == 1 && carry == 0) {
            source += first_col;
            for (; done + blend_block <= count; done += blend_block) blend_block_into(line + done, source + done);
            for (; done < count; ++done) line[done] = blend_over(source[done], line[done]);
            continue;
        }
        if (step == 2 && carry == 0) {  // half size: the HUD on every presented frame
            // Exact halving: destination column col reads source column 2 * col. Sixteen source
            // pixels are copied and the even ones are gathered into one block, so the block fast
            // path still applies.
            source += 2 * first_col;
            for (; done + blend_block <= count; done += blend_block) {
                uint32_t pairs[2 * blend_block], samples[blend_block];
                std::memcpy(pairs, source + 2 * done, sizeof pairs);
                for (int k = 0; k < blend_block; ++k) samples[k] = pairs[2 * k];
                blend_block_into(line + done, samples);
            }
            for (; done < count; ++done) line[done] = blend_over(source[2 * done], line[done]);
            continue;
        }
        // Source column (col * src_width) / w, stepped without a division per pixel.
        int source_col = start_col, remainder = start_remainder;
        // General ratio, as in the worked example above. With src_width 5 and w 3 (step 1, carry
        // 2), columns 0, 1 and 2 read 0, 1 and 3, matching col * 5 / 3.
        for (; done < count; ++done) {
            line[done] = blend_over(source[source_col], line[done]);
            source_col += step;
            remainder += carry;
            if (remainder >= w) {
                remainder -= w;
                ++source_col;
            }
        }
    }
}

void overlay_blit_fit(uint32_t* dst, int dst_pitch, int dst_width, int dst_height,
                      const uint32_t* src, int src_width, int src_height) {
    if (src_width <= 0 || src_height <= 0 || dst_width <= 0 || dst_height <= 0) return;
    // Compares the aspect ratios by cross-multiplying, so there is no division. A destination
    // narrower than the source's ratio is limited by width; otherwise the height sets the width.
    int64_t fw = (int64_t)dst_width * src_height < (int64_t)dst_height * src_width
                     ? dst_width
                     : (int64_t)dst_height * src_width / src_height;
    // The integer division can still give a height one too large, which the clamp below corrects.
    // For example, 640 × 480 with a 256 × 224 source gives fw 548, fh 479, and an offset of (46,
    // 0).
    int64_t fh = fw * src_height / src_width;
    if (fh > dst_height) {
        fh = dst_height;
        fw = (int64_t)dst_height * src_width / src_height;
    }
    overlay_blit_alpha(dst, dst_pitch, dst_width, dst_height, src, src_width, src_height,
                       (int)((dst_width - fw) / 2), (int)((dst_height - fh) / 2), (int)fw, (int)fh);
}

// Unlike overlay_blit_alpha, both images are pitched and pixels are copied as they are, alpha
// included.
void overlay_scale_copy(uint32_t* dst, int dst_pitch, int dst_width, int dst_height,
                        const uint32_t* src, int src_pitch, int src_width, int src_height) {
    if (!dst || !src || dst_pitch <= 0 || src_pitch <= 0 || dst_width <= 0 || dst_height <= 0 ||
        src_width <= 0 || src_height <= 0)
        return;
    for (int row = 0; row < dst_height; ++row) {
        uint32_t* line = row_at(dst, dst_pitch, row);
        const uint32_t* source = row_at(src, src_pitch, (int)((int64_t)row * src_height / dst_height));
        const int step = src_width / dst_width, carry = src_width % dst_width;
        int source_col = 0, remainder = 0;
        // The remainder is checked before each read, which gives the same column sequence as
        // overlay_blit_alpha's general loop: 5 → 3 gives columns 0, 1, 3.
        for (int col = 0; col < dst_width; ++col, source_col += step, remainder += carry) {
            if (remainder >= dst_width) {
                remainder -= dst_width;
                ++source_col;
            }
            line[col] = source[source_col];
        }
    }
}
