/*
 * Draws the rewind picker into a static image: the time offset of the selection, a position bar,
 * six thumbnail cells and button hints, all from the rewind ring. The image is redrawn on each
 * rewind_overlay_image call while rewind is active. Keys and pad presses map to rewind_step,
 * rewind_apply and rewind_cancel. The caller keeps a filmstrip_scrub made by filmstrip_scrub_start
 * and passes it each frame, so pad edges and hold-to-repeat timing carry across frames.
 */
#include "persist/rewind/rewind_filmstrip.h"

#include <cstdio>
#include <cstring>

#include "persist/overlay/overlay_draw.h"
#include "persist/rewind/rewind_ring.h"

namespace {
const uint32_t pad_b = 0x001, pad_left = 0x040, pad_right = 0x080, pad_a = 0x100;
const int key_return = 13, key_space = 32, key_escape = 27;
const int key_right = 0x4000004F, key_left = 0x40000050;
const int cell_width = 72, cell_height = 63;

uint32_t image[filmstrip_width * filmstrip_height];

void draw_cell_thumb(const uint32_t* thumb, int x) {
    for (int r = 0; r < cell_height; ++r)
        for (int c = 0; c < cell_width; ++c)
            image[(42 + r) * filmstrip_width + x + 1 + c] =
                thumb[(r * thumb_height / cell_height) * thumb_width + c * thumb_width / cell_width] |
                0xFF000000u;
}

void render() {
    const rewind_ring& ring = rewind_state();
    const int w = filmstrip_width, h = filmstrip_height;
    overlay_fill_rect(image, w, h, 0, 0, w, h, 0xE0101014u);
    overlay_draw_text(image, w, h, 12, 10, "REWIND", 0xFFFFD24Du, 2);
    // The offset is interval × selection / 60. With interval 10 and selection 9 that is 1.5, shown
    // as "-1.5S".
    const float seconds = (float)ring.interval * (float)ring.selection / 60.0f;
    int whole = (int)seconds;
    int tenth = (int)((seconds - (float)whole) * 10.0f + 0.5f);
    // Rounding the tenth can reach 10, for example 1.96 giving 9.6 + 0.5, so the value carries
    // into the whole seconds and shows 2.0.
    if (tenth > 9) {
        ++whole;
        tenth = 0;
    }
    char label[32];
    const int length = std::snprintf(label, sizeof label, "-%d.%dS", whole, tenth);
    // Each 2× glyph is 16 pixels wide, so the label is right-aligned to x = 500; "-1.5S" (length
    // 5) starts at 420.
    overlay_draw_text(image, w, h, 500 - 16 * length, 10, label, 0xFFE2E5EBu, 2);
    rewind_fill_rect(12, 30, 488, 4, 0xFF303030u);
    if (ring.count > 1) {
        // The bar shrinks as the selection goes further back. With count 11 and selection 5 it is
        // 244 pixels; at the oldest entry it would be 0 and is held at 2.
        int bar = 488 - ring.selection * 488 / (ring.count - 1);
        if (bar < 2) bar = 2;
        rewind_fill_rect(12, 30, bar, 4, 0xFFE0E0E0u);
    }
    overlay_fill_rect(image, w, h, 0, 132, 512, 44, 0xFF171B25u);
    overlay_draw_badge(image, w, h, 12, 145, 'A', 0xFF6BE06Bu);
    overlay_draw_text(image, w, h, 36, 150, "SELECT", 0xFFE2E5EBu, 1);
    overlay_draw_badge(image, w, h, 120, 145, 'B', 0xFFFF6B6Bu);
    overlay_draw_text(image, w, h, 144, 150, "BACK", 0xFFE2E5EBu, 1);
    // Six cells around the selection, clamped to the ring. With count 20 and selection 18, first
    // becomes 14, so cells show entries 19 down to 14. Rings shorter than six start at 0, and
    // missing entries are skipped.
    int first = ring.selection - 3;
    if (first < 0) first = 0;
    if (first + 6 > ring.count) first = ring.count - 6;
    if (first < 0) first = 0;
    for (int p = 0; p < 6; ++p) {
        // Cells run from higher indices on the left to lower on the right, 78 pixels apart. Each
        // 74-pixel frame holds a 72-pixel picture at x + 1.
        const int x = 11 + 78 * p, k = first + 5 - p;
        const rewind_slot* slot = rewind_entry(k);
        if (!slot) continue;
        if (slot->has_thumbnail) draw_cell_thumb(slot->thumbnail, x);
        else rewind_fill_rect(x + 1, 42, cell_width, cell_height, 0xFF202028u);
        const bool selected = k == ring.selection;
        // The selected cell gets a two-pixel white frame; the others get one-pixel grey frames.
        const int f = selected ? 2 : 1;
        const uint32_t colour = selected ? 0xFFFFFFFFu : 0xFF404048u;
        rewind_fill_rect(x, 41, 74, f, colour);
        rewind_fill_rect(x, 106 - f, 74, f, colour);
        rewind_fill_rect(x, 41, f, 65, colour);
        rewind_fill_rect(x + 74 - f, 41, f, 65, colour);
    }
}
}  // namespace

// Fills a rectangle in the filmstrip's own image, clipped like overlay_fill_rect.
void rewind_fill_rect(int x, int y, int w, int h, uint32_t colour) {
    overlay_fill_rect(image, filmstrip_width, filmstrip_height, x, y, w, h, colour);
}

int rewind_overlay_image(const uint32_t** pixels, int* width, int* height) {
    *pixels = nullptr;
    *width = *height = 0;
    if (!rewind_active()) return 0;
    render();
    *pixels = image;
    *width = filmstrip_width;
    *height = filmstrip_height;
    return 1;
}

void rewind_filmstrip_key(int key, int /*repeat: auto-repeat keeps scrubbing*/) {
    if (key == key_return || key == key_space) rewind_apply();
    else if (key == key_escape) rewind_cancel();
    else if (key == key_right) rewind_step(1);
    else if (key == key_left) rewind_step(-1);
}

// The value-initialised scrub has A unarmed, so an A held from before does nothing until it is
// released.
filmstrip_scrub filmstrip_scrub_start() { return filmstrip_scrub{}; }

void rewind_filmstrip_pad(filmstrip_scrub* s, uint32_t pad, uint32_t now) {
    const uint32_t rising = pad & ~s->previous_pad;
    // An A held while asking for rewind must not apply a moment unasked: it
    // counts once it has been released.
    if (!(pad & pad_a)) s->a_armed = 1;
    if (rising & pad_left) rewind_step(-1);
    if (rising & pad_right) rewind_step(1);
    if ((rising & pad_a) && s->a_armed) rewind_apply();
    if (rising & pad_b) rewind_cancel();
    // No direction, or both held, stops the repeat. A new direction restarts the timing; the press
    // itself already stepped once above. After 350 ms of holding, each 90 ms brings one more step,
    // and the unsigned differences stay correct across a timer wrap.
    const uint32_t d = pad & (pad_left | pad_right);
    if (d == 0 || d == (pad_left | pad_right)) {
        s->held = 0;
    } else if (d != s->held) {
        s->held = d;
        s->first_held = s->last_repeat = now;
    } else if (now - s->first_held >= 350 && now - s->last_repeat >= 90) {
        rewind_step(d == pad_left ? -1 : 1);
        s->last_repeat = now;
    }
    s->previous_pad = pad;
}
