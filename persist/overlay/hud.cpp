/*
 * Keeps one global HUD state and draws two images on demand: a text box holding the
 * frame-rate/Turbo label and a toast, and a volume bar. The setters (toasts, frame-rate and Turbo
 * switches, samples, volume) change only the text and mark an image dirty. hud_toast_image and
 * hud_volume_image check expiry against the millisecond clock, redraw a dirty image and hand out
 * its pixels. Each redraw raises image_generation, and changed records that an image went away
 * until hud_mark_clean. Every entry point except hud_reset and hud_image_generation first resets
 * the state once through state().
 */
#include "persist/overlay/hud.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/clock.h"

namespace {
// 64 characters at 16 px plus 8 gives the 1032 width; two lines of text need 42 rows.
const int text_max_width = 1032, text_max_height = 42;
const int volume_width = 60, volume_height = 160;
const uint32_t box_colour = 0xFF202020u, text_colour = 0xFFFFFFFFu;

struct hud_state {
    char toast_text[64];
    int toast_active;
    uint32_t toast_until;
    char label_text[64];
    int label_visible;
    int fps_enabled;
    int turbo;
    float fps_samples[64];
    float fps_sum;
    int fps_next;
    int fps_filled;
    uint64_t fps_last_counter;
    uint32_t text_image[text_max_width * text_max_height];
    int text_width, text_height;
    int text_dirty;
    int volume_shown;
    int volume_visible;
    uint32_t volume_until;
    uint32_t volume_image[volume_width * volume_height];
    int volume_dirty;
    int changed;
};

hud_state hud;
bool hud_started;
// Counts redraws of either image; kept across resets so that a number never
// names two different pictures.
uint64_t image_generation;

// The first use from any entry point sets up the state, so callers need no explicit start.
hud_state& state() {
    if (!hud_started) hud_reset();
    return hud;
}

// The difference is read as signed, so expiry survives clock wraparound: until 0xFFFFFF00 and a
// tick of 0x10 differ by 0x110, which counts as expired.
bool expired(uint32_t until) { return (int32_t)(platform_tick_ms() - until) >= 0; }

void fps_reset(hud_state& s) {
    std::memset(s.fps_samples, 0, sizeof s.fps_samples);
    s.fps_sum = 0;
    s.fps_next = 0;
    s.fps_filled = 0;
    s.fps_last_counter = 0;
}

void hud_label_update(hud_state& s) {
    char text[64] = "";
    if (s.fps_enabled) {
        float average = 0;
        // fps_sum holds the sum of the samples divided by 64, so it is the mean once the ring is
        // full. Before that, * 64 / fps_next rescales it: ten samples of 60 give 9.375 * 64 / 10 =
        // 60.
        if (s.fps_filled) average = s.fps_sum;
        else if (s.fps_next) average = s.fps_sum * 64 / s.fps_next;
        const int n = (int)(average + 0.5f);
        std::snprintf(text, sizeof text, s.turbo ? "%d FPS  TURBO" : "%d FPS", n);
    } else if (s.turbo) {
        std::snprintf(text, sizeof text, "TURBO");
    }
    // Identical text leaves the image alone and does not force a redraw.
    if (std::strcmp(text, s.label_text) == 0) return;
    // changed is raised only when a visible label disappears.
    if (s.label_visible && !text[0]) s.changed = 1;
    std::memcpy(s.label_text, text, sizeof text);
    s.label_visible = text[0] != 0;
    s.text_dirty = 1;
}

// Ends an expired toast; true when it did.
bool toast_expire(hud_state& s) {
    if (!s.toast_active || !expired(s.toast_until)) return false;
    s.toast_active = 0;
    s.toast_text[0] = 0;
    s.changed = 1;
    return true;
}

void hud_text_render(hud_state& s) {
    toast_expire(s);
    const bool toast = s.toast_active != 0, label = s.label_visible != 0;
    int longest = 0;
    if (toast) longest = (int)std::strlen(s.toast_text);
    if (label && (int)std::strlen(s.label_text) > longest) longest = (int)std::strlen(s.label_text);
    if (longest > 64) longest = 64;
    const int lines = (toast ? 1 : 0) + (label ? 1 : 0);
    // Example: the label "60 FPS" (6 characters) alone gives a box 104 wide and 24 high.
    s.text_width = 16 * longest + 8;
    s.text_height = lines == 0 ? 8 : lines == 1 ? 24 : 42;
    for (int i = 0; i < s.text_width * s.text_height; ++i) s.text_image[i] = box_colour;
    if (label) hud_draw_text2x(s.text_image, s.text_width, s.text_height, 2, 2, s.label_text, text_colour);
    if (toast)
        hud_draw_text2x(s.text_image, s.text_width, s.text_height, 2, label ? 11 : 2, s.toast_text,
                        text_colour);
    s.text_dirty = 0;
    image_generation += 1;
}

void hud_volume_render(hud_state& s) {
    const int w = volume_width, h = volume_height;
    overlay_fill_rect(s.volume_image, w, h, 0, 0, w, h, 0xC0202020u);
    overlay_fill_rect(s.volume_image, w, h, 22, 4, 16, 128, 0xFF505050u);
    // The volume maps to 0..64 with rounding, then doubles to pixels. At 100 the bar fills 128 px
    // from y 4 to 132; at 50, fill is 32 and 64 px are lit from y 68.
    const int fill = (s.volume_shown * 64 + 50) / 100;
    overlay_fill_rect(s.volume_image, w, h, 22, 132 - 2 * fill, 16, 2 * fill, 0xFFFFFFFFu);
    for (int t : {36, 68, 100})
        for (int col : {20, 21, 38, 39}) overlay_fill_rect(s.volume_image, w, h, col, t, 1, 2, 0xFFC0C0C0u);
    char text[8];
    const int length = std::snprintf(text, sizeof text, "%d%%", s.volume_shown);
    // "50%" has length 3 and starts at x (30 - 24) / 2 = 3.
    hud_draw_text2x(s.volume_image, w, h, (30 - 8 * length) / 2, 69, text, text_colour);
    s.volume_dirty = 0;
    image_generation += 1;
}

void toast_slot(const char* format, int slot) {
    char text[64];
    std::snprintf(text, sizeof text, format, slot);
    hud_toast(text, 2000);
}
}  // namespace

void hud_reset() {
    // Everything is zeroed. volume_shown -1 makes the first hud_volume_show of any clamped volume
    // mark the bar dirty, and text_dirty forces the first text render.
    std::memset(&hud, 0, sizeof hud);
    hud.text_dirty = 1;
    hud.volume_shown = -1;
    hud_started = true;
}

void hud_toast(const char* text, int duration_ms) {
    if (!text || !text[0]) return;
    hud_state& s = state();
    std::snprintf(s.toast_text, sizeof s.toast_text, "%s", text);
    s.toast_active = 1;
    // Durations of 0 or less fall back to 2000 ms; the unsigned sum wraps like the clock, which
    // expired allows for.
    s.toast_until = platform_tick_ms() + (uint32_t)(duration_ms > 0 ? duration_ms : 2000);
    s.changed = 0;
    s.text_dirty = 1;
}

void hud_toast_slot_empty(int slot) { toast_slot("Slot %d empty", slot); }
void hud_toast_slot_loaded(int slot) { toast_slot("Slot %d loaded", slot); }
void hud_toast_slot_saved(int slot) { toast_slot("Slot %d saved", slot); }

void hud_fps_set(int on) {
    hud_state& s = state();
    // on is normalized to 0 or 1 so it compares equal to fps_enabled.
    on = on != 0;
    if (on == s.fps_enabled) return;
    s.fps_enabled = on;
    // Switching on restarts the samples, so the average starts from this moment.
    if (on) fps_reset(s);
    hud_label_update(s);
}

void hud_fps_toggle() {
    hud_state& s = state();
    s.fps_enabled = !s.fps_enabled;
    if (s.fps_enabled) fps_reset(s);
    hud_label_update(s);
}

void hud_turbo_set(int on) {
    hud_state& s = state();
    on = on != 0;
    if (on == s.turbo) return;
    s.turbo = on;
    hud_label_update(s);
}

void hud_fps_sample() {
    hud_state& s = state();
    const uint64_t now = platform_perf_counter(), f = platform_perf_frequency();
    // The first sample only records the counter. A zero frequency or an unchanged counter is
    // skipped, which avoids a division by zero.
    if (s.fps_last_counter != 0 && f != 0 && now != s.fps_last_counter) {
        const float rate = (float)((double)f / (double)(uint64_t)(now - s.fps_last_counter));
        // Adds (new - replaced) / 64 to keep fps_sum the running sum over 64. The replaced slot
        // holds 0 until the ring has filled once.
        s.fps_sum += (rate - s.fps_samples[s.fps_next]) * 0.015625f;
        s.fps_samples[s.fps_next] = rate;
        s.fps_next = (s.fps_next + 1) % 64;
        if (s.fps_next == 0) s.fps_filled = 1;
        if (s.fps_enabled) hud_label_update(s);
    }
    s.fps_last_counter = now;
}

void hud_volume_show(int volume) {
    hud_state& s = state();
    if (volume < 0) volume = 0;
    if (volume > 100) volume = 100;
    if (volume != s.volume_shown) s.volume_dirty = 1;
    s.volume_shown = volume;
    s.volume_visible = 1;
    s.volume_until = platform_tick_ms() + 1500;
}

int hud_toast_image(const uint32_t** pixels, int* width, int* height) {
    hud_state& s = state();
    *pixels = nullptr;
    *width = *height = 0;
    if (s.toast_active) {
        // An expired toast forces a text redraw; with no label left, there is nothing to show.
        if (toast_expire(s)) {
            s.text_dirty = 1;
            if (!s.label_visible) return 0;
        }
    } else if (!s.label_visible) {
        return 0;
    }
    if (s.text_dirty) hud_text_render(s);
    *pixels = s.text_image;
    *width = s.text_width;
    *height = s.text_height;
    return 1;
}

int hud_volume_image(const uint32_t** pixels, int* width, int* height) {
    hud_state& s = state();
    *pixels = nullptr;
    *width = *height = 0;
    if (!s.volume_visible) return 0;
    // An expired bar is hidden and raises changed so the host redraws without it.
    if (expired(s.volume_until)) {
        s.volume_visible = 0;
        s.changed = 1;
        return 0;
    }
    if (s.volume_dirty) hud_volume_render(s);
    *pixels = s.volume_image;
    *width = volume_width;
    *height = volume_height;
    return 1;
}

uint64_t hud_image_generation() { return image_generation; }

const char* hud_toast_text() {
    const hud_state& s = state();
    return s.toast_active ? s.toast_text : "";
}

void hud_mark_clean() { state().changed = 0; }
int hud_changed() { return state().changed; }
