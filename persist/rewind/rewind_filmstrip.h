// The rewind screen: a 512 x 176 band of up to six thumbnails of the rewind
// history with the selected moment's age, scrubbed by keys or the pad.
#pragma once
#include <cstdint>

constexpr int filmstrip_width = 512, filmstrip_height = 176;

// While browsing: draws the band and returns 1 with its size; else 0.
int rewind_overlay_image(const uint32_t** pixels, int* width, int* height);
void rewind_fill_rect(int x, int y, int w, int h, uint32_t colour);
// Return/Space apply, Escape cancels, Left/Right scrub (auto-repeat too).
void rewind_filmstrip_key(int key, int repeat);

// Pad handling of one pump of the filmstrip's modal loop.
struct filmstrip_scrub {
    uint32_t held;          // Left or Right held, or 0
    uint32_t first_held;    // ms when it was first held
    uint32_t last_repeat;   // ms of the last repeat step
    uint32_t previous_pad;
    int a_armed;            // A has been up since the filmstrip opened
};
// A fresh scrub state for an opening filmstrip.
filmstrip_scrub filmstrip_scrub_start();
void rewind_filmstrip_pad(filmstrip_scrub* scrub, uint32_t pad, uint32_t now_ms);
