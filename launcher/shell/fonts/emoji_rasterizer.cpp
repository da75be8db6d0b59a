/*
 * Turns an emoji sequence into a straight-alpha RGBA bitmap of a requested height. Flag pairs that
 * the bundled sheet has are drawn from it. Everything else is shaped with HarfBuzz and drawn by
 * FreeType from one colour font held in a file-wide backend, which opens on the first probe.
 * Glyphs are drawn onto a premultiplied BGRA canvas at the font's own size, area-averaged down to
 * the requested height, then converted. A failed open or test draw closes the backend and is not
 * retried until emoji_backend_use_font clears the probe.
 */
#include "launcher/shell/fonts/emoji_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/shell/fonts/flag_sheet.h"
#include "launcher/shell/fonts/font_lookup.h"

namespace {

// Set before the first attempt, so a failure is remembered rather than retried.
struct emoji_backend {
    bool probed = false;
    bool available = false;
    bool summary_printed = false;
    std::string font_path;  // "" looks the font up
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
};

emoji_backend backend;

// Limits the canvas height and the scaled width; the canvas before scaling may be up to 16 times
// this wide.
constexpr int largest_canvas = 1024;

// Releases the HarfBuzz font, the face, then the library, and nulls each one, so a second call
// does nothing.
void close_backend() {
    if (backend.font) hb_font_destroy(backend.font);
    if (backend.face) FT_Done_Face(backend.face);
    if (backend.library) FT_Done_FreeType(backend.library);
    backend.font = nullptr;
    backend.face = nullptr;
    backend.library = nullptr;
    backend.available = false;
}

bool open_backend() {
    const std::string path = backend.font_path.empty() ? installed_font_file("Noto Color Emoji") : backend.font_path;
    // On failure the handles opened so far stay set; emoji_backend_probe closes them.
    if (path.empty() || FT_Init_FreeType(&backend.library) != 0) return false;
    // Raw: the system's colour emoji font, a file fontconfig indexed; FreeType reads its glyphs as they are drawn.
    if (FT_New_Face(backend.library, path.c_str(), 0, &backend.face) != 0 || !FT_HAS_COLOR(backend.face))
        return false;
    // Colour bitmap fonts come in fixed strikes: take the largest, scaled down later.
    if (backend.face->num_fixed_sizes > 0) {
        // Picks the tallest fixed strike: with strikes of 64 and 128 pixels, the 128 one.
        int best = 0;
        for (int i = 1; i < backend.face->num_fixed_sizes; ++i)
            if (backend.face->available_sizes[i].height > backend.face->available_sizes[best].height) best = i;
        if (FT_Select_Size(backend.face, best) != 0) return false;
    } else if (FT_Set_Pixel_Sizes(backend.face, 0, 128) != 0) {
        return false;
    }
    backend.font = hb_ft_font_create_referenced(backend.face);
    return backend.font != nullptr;
}

// Premultiplied BGRA canvas at the font's strike size.
struct canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
};

// Source-over for premultiplied pixels: d = s + d × (255 − source alpha) / 255, rounded by the
// +127. An opaque source replaces d and a transparent one leaves it. Pixels outside the canvas are
// skipped.
void draw_glyph(canvas* c, const FT_Bitmap& bitmap, int left, int top) {
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const int cy = top + int(y);
        if (cy < 0 || cy >= c->height) continue;
        const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            const int cx = left + int(x);
            if (cx < 0 || cx >= c->width) continue;
            const uint8_t* s = row + x * 4;
            uint8_t* d = &c->bgra[(size_t(cy) * size_t(c->width) + size_t(cx)) * 4];
            const unsigned keep = 255u - s[3];
            for (int k = 0; k < 4; ++k) d[k] = uint8_t(s[k] + (d[k] * keep + 127) / 255);
        }
    }
}

// Shapes and draws the sequence; false when the font lacks a glyph of it.
bool shape_into(const char* sequence, size_t length, canvas* out) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, sequence, int(length), 0, int(length));
    // HarfBuzz picks script, direction and language from the text itself.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(backend.font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    std::vector<unsigned> glyphs;
    for (unsigned i = 0; i < count; ++i) glyphs.push_back(info[i].codepoint);
    hb_buffer_destroy(buffer);
    // Glyph id 0 is the font's missing glyph, so any 0 means the font cannot draw the whole
    // sequence.
    if (glyphs.empty()) return false;
    for (unsigned g : glyphs)
        if (g == 0) return false;

    FT_Face face = backend.face;
    // FreeType metrics are 26.6 fixed point, so shifting by 6 gives whole pixels. The descender is
    // negative, so the height below is the full line box.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int descender = int(face->size->metrics.descender >> 6);
    // Glyphs side by side by their advances; the line box is the canvas.
    int width = 0;
    for (unsigned g : glyphs) {
        // This pass only sums advances to size the canvas; each glyph is loaded again below to be
        // drawn.
        if (FT_Load_Glyph(face, g, FT_LOAD_COLOR) != 0) return false;
        width += int(face->glyph->advance.x >> 6);
    }
    const int height = ascender - descender;
    if (width <= 0 || height <= 0 || width > 16 * largest_canvas || height > largest_canvas) return false;
    out->width = width;
    out->height = height;
    out->bgra.assign(size_t(width) * size_t(height) * 4, 0);
    int pen = 0;
    for (unsigned g : glyphs) {
        if (FT_Load_Glyph(face, g, FT_LOAD_COLOR) != 0) return false;
        FT_GlyphSlot slot = face->glyph;
        // Bitmap strikes come already rendered and other formats are rendered here; anything that
        // is not BGRA is refused.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
        if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) return false;
        // The baseline is ascender rows below the canvas top, so a bitmap whose top is bitmap_top
        // above it starts at row ascender - bitmap_top.
        draw_glyph(out, slot->bitmap, pen + slot->bitmap_left, ascender - slot->bitmap_top);
        pen += int(slot->advance.x >> 6);
    }
    return true;
}

// Area-averages the premultiplied canvas to h pixels high and writes
// straight-alpha RGBA.
bool scale_to(const canvas& c, int h, emoji_bitmap* out) {
    // Keeps the canvas aspect ratio: a 136 by 128 canvas at height 18 gives round(19.125) = 19.
    const int w = int(std::lround(double(c.width) * h / c.height));
    if (w <= 0 || w > largest_canvas) return false;
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(w) * size_t(h), 4));
    if (!pixels) return false;
    const double sx = double(c.width) / w, sy = double(c.height) / h;
    for (int y = 0; y < h; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < w; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            // Each output pixel averages a box of sx by sy canvas pixels; pixels on the box edges
            // count by the fraction they cover.
            for (int py = int(y0); py < int(std::ceil(y1)) && py < c.height; ++py) {
                const double cover_y = std::min(y1, py + 1.0) - std::max(y0, double(py));
                for (int px = int(x0); px < int(std::ceil(x1)) && px < c.width; ++px) {
                    const double cover = cover_y * (std::min(x1, px + 1.0) - std::max(x0, double(px)));
                    const uint8_t* s = &c.bgra[(size_t(py) * size_t(c.width) + size_t(px)) * 4];
                    for (int k = 0; k < 4; ++k) sum[k] += cover * s[k];
                    area += cover;
                }
            }
            if (area <= 0) continue;
            const double a = sum[3] / area;
            // Pixels with mean alpha under 0.5 of 255 stay zero from calloc, which also avoids
            // dividing by a near-zero alpha.
            if (a < 0.5) continue;
            uint8_t* o = pixels + (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Premultiplied BGRA to straight RGBA.
            for (int k = 0; k < 3; ++k) {
                // Un-premultiplies and swaps BGRA to RGBA: a mean premultiplied red of 64 at alpha
                // 128 becomes 127.5, rounded to 128.
                const double v = sum[2 - k] / area * 255.0 / a;
                o[k] = uint8_t(std::min(255.0, std::round(v)));
            }
            o[3] = uint8_t(std::lround(a));
        }
    }
    out->width = w;
    out->height = h;
    out->pixels = pixels;
    return true;
}

bool freetype_rasterize(const char* sequence, size_t length, int h, emoji_bitmap* out) {
    canvas c;
    // The canvas is freed on return; only the pixels in out remain.
    return shape_into(sequence, length, &c) && scale_to(c, h, out);
}

}  // namespace

void emoji_backend_probe() {
    if (backend.probed) return;
    backend.probed = true;
    if (!open_backend()) {
        close_backend();
        return;
    }
    emoji_bitmap test;
    // A test draw at 16 pixels; the bitmap is freed whether or not it succeeded.
    backend.available = freetype_rasterize("\xF0\x9F\x98\x80", 4, 16, &test);
    emoji_bitmap_free(&test);
    if (!backend.available) close_backend();
}

bool emoji_backend_available() {
    emoji_backend_probe();
    return backend.available;
}

const char* emoji_backend_name() { return emoji_backend_available() ? "freetype" : "none"; }

void emoji_backend_summary_once() {
    if (backend.summary_printed) return;
    backend.summary_printed = true;
    std::fprintf(stderr, "[dvl] color emoji backend: %s; flags: %s\n", emoji_backend_name(),
                 flag_sheet_loaded() ? "bundled sheet" : "provider");
}

void emoji_backend_use_font(const char* path) {
    close_backend();
    // The next availability check reopens the backend with the new path.
    backend.probed = false;
    backend.summary_printed = false;
    backend.font_path = path ? path : "";
}

bool emoji_rasterize(const char* sequence, size_t length, int pixel_height, emoji_bitmap* out) {
    // out is cleared first, so after any failure it holds no pixels.
    if (!out) return false;
    *out = emoji_bitmap{};
    if (!sequence || length == 0 || pixel_height <= 0) return false;
    char first, second;
    // The sheet takes priority for the flags it has; other flags fall through to the font.
    if (flag_pair_decode(sequence, length, &first, &second) && flag_sheet_has(first, second))
        return flag_sheet_rasterize(first, second, pixel_height, out);
    return emoji_backend_available() && freetype_rasterize(sequence, length, pixel_height, out);
}
