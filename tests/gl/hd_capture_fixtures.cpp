/*
 * Builds seeded Mode 7 capture sets for the HD renderer tests. fixture_builder owns the set, a
 * random VRAM image and palette, and one reusable line record. Each scene calls begin_line, then
 * decorate, then sets m7sel and the parameters (fixed, plus doubles on HD lines), then put; finish
 * completes the set and hands the fixture over. A refused line or an incomplete set yields a null
 * fixture. All randomness comes from one std::mt19937 drawn in a fixed order, so the same seed
 * gives the same fixture.
 */
#include "tests/gl/hd_capture_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "host/mode7_hd/hd_gpu.h"
#include "ppu/debug/mode7_capture.h"

namespace {

using random_source = std::mt19937;

// count must be nonzero; the result lies in [0, count).
uint32_t pick(random_source& rng, uint32_t count) { return uint32_t(rng() % count); }

// VRAM with a random 128 x 128 tile map and 256 patterned tiles: each tile
// has its own base colour and a diagonal of transparent pixels.
std::vector<uint16_t> random_vram(random_source& rng) {
    // Only the first 16384 words are filled: their low bytes hold the 128 x 128 map, and their
    // high bytes hold 256 tiles x 64 pixel colours; the upper half stays zero.
    std::vector<uint16_t> vram(32768, 0);
    for (uint32_t w = 0; w < 16384; w++) vram[w] = uint16_t(pick(rng, 256));
    for (uint32_t tile = 0; tile < 256; tile++) {
        const uint32_t base = 1 + pick(rng, 250);
        for (uint32_t p = 0; p < 64; p++) {
            const uint32_t row = p / 8, column = p % 8;
            // Colour 0 (transparent) falls where row + column is a multiple of 5; other pixels get
            // base plus 0 to 4, so colours stay within 1 to 254. For example, row 1, column 2
            // gives (3 + 2) % 5 = 0, which is colour base.
            const uint32_t colour = (row + column) % 5 == 0 ? 0 : base + (row * 3 + column) % 5;
            vram[tile * 64 + p] = uint16_t(vram[tile * 64 + p] | (colour & 255) << 8);
        }
    }
    return vram;
}

// A square sprite, size x size pixels, whose top-left corner sits at screen column x on line
// `line`.
struct sprite_rect {
    int x, line, size;
    uint16_t key_base;  // priority and source layer; the CGRAM index is added per pixel
};

// Per-line colour settings (CGWSEL, CGADSUB): none, add/subtract with and
// without halving against the fixed colour and the sub screen, clipping and
// prevention inside and outside the colour window, every layer enabled.
struct colour_setting {
    uint8_t cgwsel, cgadsub;
};
constexpr colour_setting colour_settings[] = {
    {0x00, 0x00}, {0x00, 0x21}, {0x00, 0x61}, {0x00, 0xA1}, {0x00, 0xE1}, {0x02, 0x31}, {0x02, 0x71},
    {0x02, 0xB1}, {0x02, 0xF1}, {0x50, 0x21}, {0x60, 0x01}, {0xC0, 0x00}, {0x90, 0x21}, {0x20, 0x3F},
    {0x10, 0x7F}, {0x80, 0x61}, {0x40, 0xE1}, {0x30, 0x21},
};
constexpr uint32_t colour_setting_count = sizeof colour_settings / sizeof colour_settings[0];

class fixture_builder {
public:
    // VRAM is drawn before the palette, so reordering these steps changes every fixture for a
    // given seed. The initial VRAM becomes the first interned snapshot.
    fixture_builder(uint32_t seed, uint32_t width, uint32_t lines, int first_x)
        : rng_(seed), fixture_(new hd_fixture), record_(new ppu_capture_line), width_(width), first_x_(first_x) {
        fixture_->set = ppu_capture_set_create(width, lines);
        vram_ = random_vram(rng_);
        snapshot_ = ppu_capture_intern_vram(fixture_->set, vram_.data());
        // 15-bit colours, 0 to 0x7FFF.
        for (uint16_t& c : cgram_) c = uint16_t(pick(rng_, 0x8000));
    }

    random_source& rng() { return rng_; }
    ppu_capture_line& record() { return *record_; }
    hd_fixture& fixture() { return *fixture_; }
    uint32_t width() const { return width_; }

    // Rewrites `words` random VRAM words (map and graphics) and makes the
    // result the snapshot of the lines that follow: VRAM written mid-frame.
    void change_vram(uint32_t words) {
        // Writes land only in the map and tile words. Re-interning creates a new snapshot index,
        // which begin_line stamps on the lines that follow.
        for (uint32_t i = 0; i < words; i++) vram_[pick(rng_, 16384)] = uint16_t(rng_());
        snapshot_ = ppu_capture_intern_vram(fixture_->set, vram_.data());
    }

    // Starts a record: native pixels of a recognisable pattern, full bounds,
    // Mode 7 on the main screen, no sprites, brightness 15.
    ppu_capture_line& begin_line(uint32_t line, uint8_t state) {
        // The one record is reused, so clearing it drops everything the previous line set,
        // including the m7, hd and extra tilemap fields.
        ppu_capture_line& r = *record_;
        std::memset(&r, 0, sizeof r);
        for (uint32_t i = 0; i < width_; i++)
            r.pixels[i] = ((i * 3 + line) & 255) << 16 | ((line * 5) & 255) << 8 | ((i ^ line) & 255);
        r.first_x = int16_t(first_x_);
        r.left = int16_t(first_x_);
        // Bounds cover [first_x, first_x + width); for the rotated scene that is -8 to 264.
        r.right = int16_t(first_x_ + int(width_));
        r.vram_snapshot = int16_t(snapshot_);
        r.state = state;
        r.brightness = 15;
        std::memcpy(r.cgram, cgram_, sizeof cgram_);
        for (uint32_t i = 0; i < width_; i++) {
            // Defaults: BG1 and sprites on the main screen at every column, with one fixed sprite
            // key and cgram_[0]. decorate overwrites the coverage.
            r.coverage[i] = ppu_cover_bg1_main | ppu_cover_obj_main;
            r.obj_keys[i] = 0x500;
            r.obj_colours[i] = cgram_[0];
        }
        return r;
    }

    // Windows, sprites, colour math, brightness and bounds that vary by line.
    void decorate(uint32_t line, const std::vector<sprite_rect>& sprites) {
        ppu_capture_line& r = *record_;
        const int colour_left = int((line * 13) % 200) - 16, colour_right = colour_left + 70;
        for (uint32_t i = 0; i < width_; i++) {
            const int x = first_x_ + int(i);
            uint8_t cover = 0;
            // BG1 main is cut on lines where line % 5 == 1, from column 40 + line % 30 to 120.
            // Sprites on main are cut between 100 and 180 on lines where line % 7 == 2.
            if (!(line % 5 == 1 && x >= 40 + int(line % 30) && x <= 120)) cover |= ppu_cover_bg1_main;
            if (line % 3 == 0) cover |= ppu_cover_bg1_sub;
            if (!(line % 7 == 2 && x >= 100 && x <= 180)) cover |= ppu_cover_obj_main;
            if (line % 4 == 0) cover |= ppu_cover_obj_sub;
            if (x >= colour_left && x <= colour_right) cover |= ppu_cover_colour_window;
            r.coverage[i] = cover;
        }
        for (const sprite_rect& s : sprites) {
            // Inside a sprite, the index (dx + row within the sprite) % 16 runs diagonally. Index
            // 0 stays transparent, and columns outside the record are skipped, so sprites can hang
            // past either edge.
            if (int(line) < s.line || int(line) >= s.line + s.size) continue;
            for (int dx = 0; dx < s.size; dx++) {
                const int i = s.x + dx - first_x_;
                const uint32_t colour = uint32_t(dx + int(line) - s.line) % 16;
                if (i < 0 || i >= int(width_) || colour == 0) continue;
                // The key's low byte is key_base's low byte plus the index, and it selects the
                // CGRAM colour stored beside the key.
                const uint16_t key = uint16_t(s.key_base + colour);
                r.obj_keys[i] = key;
                r.obj_colours[i] = cgram_[key & 255];
            }
        }
        const colour_setting& c = colour_settings[(line * 7 + line / 5) % colour_setting_count];
        r.cgwsel = c.cgwsel;
        r.cgadsub = c.cgadsub;
        r.fixed_colour = uint16_t(pick(rng_, 0x8000));
        r.brightness = uint8_t(line % 8 == 7 ? (line / 8) % 16 : 15);
        if (line % 7 == 0) r.left = int16_t(r.left + 6);
        if (line % 13 == 0) r.right = int16_t(r.right - 10);
    }

    void set_fixed(const double params[6]) {
        // The conversion truncates toward zero, so callers that need exact values round first with
        // round_params.
        for (int i = 0; i < 6; i++) record_->m7[i] = int32_t(params[i]);
    }

    void set_doubles(const double params[6], double step_change_x, double step_change_y) {
        // Keeps the unrounded parameters beside the truncated fixed copy, adds the per-line
        // changes of the X and Y steps, and flags the fixture as carrying doubles.
        for (int i = 0; i < 6; i++) record_->hd[i] = params[i];
        record_->hd[6] = step_change_x;
        record_->hd[7] = step_change_y;
        fixture_->has_doubles = true;
    }

    // Adds an extra tilemap of random cells; returns its 1-based number.
    uint16_t add_tilemap(uint64_t key, uint32_t width, uint32_t height) {
        ppu_capture_set* set = fixture_->set;
        // calloc zeroes the fields that are not set here. The returned number is the count after
        // the increment, so 0 is free to mean no extra tilemap on a line.
        hd_gpu_tilemap* map = static_cast<hd_gpu_tilemap*>(std::calloc(1, sizeof(hd_gpu_tilemap)));
        map->key = key;
        map->width = width;
        map->height = height;
        for (uint32_t i = 0; i < width * height; i++) map->cells[i] = uint8_t(pick(rng_, 256));
        set->extras[set->extra_count] = map;
        return uint16_t(++set->extra_count);
    }

    // Stores the record; false (and the fixture is useless) when the set refuses it.
    bool put(uint32_t line) { return ppu_capture_set_put_line(fixture_->set, line, record_.get()); }

    hd_fixture_ptr finish() {
        // On failure the fixture stays in the builder and is destroyed with it, and the caller
        // gets null.
        if (!ppu_capture_set_complete(fixture_->set)) return nullptr;
        return std::move(fixture_);
    }

private:
    random_source rng_;
    hd_fixture_ptr fixture_;
    std::unique_ptr<ppu_capture_line> record_;
    uint32_t width_;
    int first_x_;
    std::vector<uint16_t> vram_;
    int snapshot_ = -1;
    // Copied into every record by begin_line; sprite colours are also looked up here.
    uint16_t cgram_[256];
};

// Line parameters of a rotated and zoomed view (x 256): start X, start Y, X
// and Y step per pixel, X and Y step per line.
void rotation_params(double angle, double zoom, double centre_x, double centre_y, uint32_t line, double out[6]) {
    const double a = 256.0 * zoom * std::cos(angle), c = 256.0 * zoom * std::sin(angle);
    const double b = -c, d = a;
    const double rows = double(line) - 112.0;
    out[0] = centre_x * 256.0 - 128.0 * a + rows * b;
    out[1] = centre_y * 256.0 - 128.0 * c + rows * d;
    out[2] = a;
    out[3] = c;
    out[4] = b;
    out[5] = d;
}

void round_params(double p[6]) {
    // With whole-number parameters, the truncated fixed copy equals the doubles.
    for (int i = 0; i < 6; i++) p[i] = std::round(p[i]);
}

std::vector<sprite_rect> scene_sprites(int width) {
    return {
        {-6, 3, 32, 0x2400 | 0xC0},            // priority 0, palettes 4-7: under the plane
        {40, 10, 24, 0x6600 | 0x90},           // priority 1, palettes 0-3: above it, no colour math
        {width / 2, 30, 48, 0xE400 | 0xE0},    // priority 3, palettes 4-7
        {width - 20, 60, 40, 0xA600 | 0x80},   // priority 2, palettes 0-3, into the right margin
        {90, 150, 64, 0x2600 | 0xA0},          // priority 0, palettes 0-3
    };
}

// The outside mode of a line: wrap, transparent or tile 0, with flip bits
// (which the captured parameters already contain).
uint8_t outside_mode(uint32_t band, random_source& rng) {
    // band % 3 selects the mode, and the low two bits are random. For example, band 4 gives 0x80
    // plus 0 to 3.
    static constexpr uint8_t modes[] = {0x00, 0x80, 0xC0};
    return uint8_t(modes[band % 3] | pick(rng, 4));
}

// Whole- or fractional-double lines among fixed and copy lines.
hd_fixture_ptr doubles_scene(uint32_t seed, bool whole) {
    constexpr uint32_t lines = 96;
    fixture_builder b(seed, 256, lines, 0);
    const std::vector<sprite_rect> sprites = scene_sprites(256);
    for (uint32_t line = 0; line < lines; line++) {
        const uint8_t state = line % 10 == 3 ? ppu_capture_native : line % 10 == 6 ? ppu_capture_mode7 : ppu_capture_mode7_hd;
        ppu_capture_line& r = b.begin_line(line, state);
        b.decorate(line, sprites);
        r.m7sel = outside_mode(line / 8, b.rng());
        double p[6];
        const double angle = whole ? 0.4 + line * 0.05 : 0.4 + line * 0.0537;
        rotation_params(angle, 0.3 + line * 0.02, line < 48 ? 200.3 : -150.7, line < 70 ? 120.9 : 1100.2, line, p);
        double change_x = double(int(line % 5) - 2), change_y = double(2 - int(line % 3));
        if (whole) {
            round_params(p);
        } else {
            change_x *= 0.37;
            change_y *= 1.25;
        }
        if (line == 20) p[2] = change_x = 0;    // no X step
        if (line == 40) p[3] = change_y = 0;    // no Y step
        // In fractional mode, 70000.5 truncates to 70000 in the fixed copy, so only the doubles
        // keep the half.
        if (line == 60) p[2] = whole ? 70000 : 70000.5;  // beyond the coordinate plane's range
        b.set_fixed(p);
        if (state == ppu_capture_mode7_hd) b.set_doubles(p, change_x, change_y);
        if (!b.put(line)) return nullptr;
    }
    return b.finish();
}

hd_fixture_ptr overlay_scene(uint32_t seed) {
    // 64 lines, where line % 9 == 4 is native. Each overlay row is stored in the record's pixels
    // after ppu_capture_max_width, and reserved marks a 40-column by 20-line block.
    constexpr uint32_t lines = 64;
    fixture_builder b(seed, 256, lines, 0);
    const std::vector<sprite_rect> sprites = scene_sprites(256);
    for (uint32_t line = 0; line < lines; line++) {
        ppu_capture_line& r = b.begin_line(line, line % 9 == 4 ? ppu_capture_native : ppu_capture_mode7);
        b.decorate(line, sprites);
        r.m7sel = outside_mode(line, b.rng());
        double p[6];
        rotation_params(1.1, 0.6, 512.0, 512.0, line, p);
        b.set_fixed(p);
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t overlay = 0;
            if (line >= 10 && line < 50 && i >= 30 && i < 200) {
                const uint32_t a = (i * 5 + line) & 255;
                overlay = a << 24 | (a * (i % 7) / 6) << 16 | (a * (line % 5) / 4) << 8 | (a / 2);
            } else if (line >= 50 && i < 40) {
                overlay = 0x00102030;  // additive: no alpha, colour added
            } else if (line < 6 && i >= 200) {
                overlay = 0xFF80C040;  // opaque
            }
            r.pixels[ppu_capture_max_width + i] = overlay;
            if (line >= 20 && line < 40 && i >= 100 && i < 140) r.reserved[i] = 1;
        }
        if (!b.put(line)) return nullptr;
    }
    return b.finish();
}

}  // namespace

// The fixture owns its capture set and frees it here.
hd_fixture::~hd_fixture() { ppu_capture_set_free(set); }

hd_fixture_ptr hd_fixture_rotated_scene(uint32_t seed) {
    // 272-pixel lines starting at column -8 leave an 8-pixel margin on each side. The sprites are
    // still laid out for 256, so one reaches into the right margin.
    constexpr uint32_t lines = 224, margin = 8, width = 256 + 2 * margin;
    fixture_builder b(seed, width, lines, -int(margin));
    const std::vector<sprite_rect> sprites = scene_sprites(256);
    for (uint32_t line = 0; line < lines; line++) {
        if (line == 60 || line == 130) b.change_vram(4000);
        ppu_capture_line& r = b.begin_line(line, line % 11 == 5 ? ppu_capture_native : ppu_capture_mode7);
        b.decorate(line, sprites);
        // Over 224 lines, line / 75 is 0, 1 or 2, which indexes centres.
        const uint32_t band = line / 75;
        r.m7sel = outside_mode(band, b.rng());
        static constexpr double centres[3][2] = {{300, 200}, {-400, 900}, {1500, -300}};
        double p[6];
        rotation_params(line < 112 ? 0.7 : 2.5, 0.4 + line * 0.01, centres[band][0], centres[band][1], line, p);
        b.set_fixed(p);
        if (!b.put(line)) return nullptr;
    }
    return b.finish();
}

hd_fixture_ptr hd_fixture_whole_doubles(uint32_t seed) { return doubles_scene(seed, true); }

hd_fixture_ptr hd_fixture_fractional_doubles(uint32_t seed) { return doubles_scene(seed, false); }

hd_fixture_ptr hd_fixture_extra_tilemaps(uint32_t seed) {
    constexpr uint32_t lines = 64;
    fixture_builder b(seed, 256, lines, 0);
    // These become tilemaps 1 and 2. Lines cycle wide, small, none by line % 3, and their origins
    // move by 37 and -11 per line.
    const uint16_t wide = b.add_tilemap(0x5EEDF00D12345678ull, 256, 128);
    const uint16_t small = b.add_tilemap(0x0123456789ABCDEFull, 64, 64);
    const std::vector<sprite_rect> sprites = scene_sprites(256);
    for (uint32_t line = 0; line < lines; line++) {
        if (line == 40) b.change_vram(2000);
        // Lines alternate between plain Mode 7 and HD; HD lines carry step changes of 0.5 and
        // -0.25.
        const uint8_t state = line % 2 == 0 ? ppu_capture_mode7 : ppu_capture_mode7_hd;
        ppu_capture_line& r = b.begin_line(line, state);
        b.decorate(line, sprites);
        r.m7sel = outside_mode(line / 4, b.rng());
        r.extra_tilemap = line % 3 == 0 ? wide : line % 3 == 1 ? small : 0;
        r.extra_x = -5000 + int32_t(line) * 37;
        r.extra_y = 300 - int32_t(line) * 11;
        double p[6];
        rotation_params(0.3 + line * 0.01, 1.5, line < 32 ? 40.25 : 2000.5, 10.75, line, p);
        b.set_fixed(p);
        if (state == ppu_capture_mode7_hd) b.set_doubles(p, 0.5, -0.25);
        if (!b.put(line)) return nullptr;
    }
    return b.finish();
}

hd_fixture_ptr hd_fixture_overlay_native(uint32_t seed) { return overlay_scene(seed); }

hd_fixture_ptr hd_fixture_frame_and_overlay(uint32_t seed) {
    hd_fixture_ptr f = overlay_scene(seed);
    if (!f) return f;
    const uint32_t width = f->set->width, lines = f->set->line_count;
    // The rows are padded with filler, so neither pitch equals width * 4. For example, width 256
    // gives 1036 and 1044 bytes.
    const uint32_t frame_row = width + 3, overlay_row = width + 5;
    f->frame.assign(size_t(frame_row) * lines, 0xDEADBEEF);
    f->overlay.assign(size_t(overlay_row) * lines, 0xDEADBEEF);
    f->frame_pitch = int(frame_row * 4);
    f->overlay_pitch = int(overlay_row * 4);
    for (uint32_t y = 0; y < lines; y++) {
        for (uint32_t x = 0; x < width; x++) {
            // The backend's frame may carry an alpha byte; the native plane ignores it.
            f->frame[y * frame_row + x] = (~f->set->lines[y].pixels[x] & 0xFFFFFF) | (y % 2 ? 0xFF000000u : 0);
            const uint32_t a = (x + y * 3) & 255;
            // Rows with y % 4 == 0 are empty. Elsewhere alpha a = (x + 3y) & 255, with channels
            // a/3, a/4 and a/5.
            f->overlay[y * overlay_row + x] = (y % 4 == 0) ? 0 : a << 24 | (a / 3) << 16 | (a / 4) << 8 | (a / 5);
        }
    }
    return f;
}

// The same rounded parameters appear either as fixed-only Mode 7 lines or as HD lines whose
// doubles match, with zero step changes, so both variants of a seed carry equal values.
hd_fixture_ptr hd_fixture_fixed_or_doubles(uint32_t seed, bool as_doubles) {
    constexpr uint32_t lines = 48;
    fixture_builder b(seed, 256, lines, 0);
    const std::vector<sprite_rect> sprites = scene_sprites(256);
    for (uint32_t line = 0; line < lines; line++) {
        ppu_capture_line& r = b.begin_line(line, as_doubles ? ppu_capture_mode7_hd : ppu_capture_mode7);
        b.decorate(line, sprites);
        r.m7sel = outside_mode(line / 6, b.rng());
        double p[6];
        rotation_params(0.9 + line * 0.02, 0.5 + line * 0.01, line < 24 ? 100.0 : -60.0, 300.0, line, p);
        round_params(p);
        b.set_fixed(p);
        if (as_doubles) b.set_doubles(p, 0, 0);
        if (!b.put(line)) return nullptr;
    }
    return b.finish();
}
