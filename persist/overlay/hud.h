// The HUD drawn over the game picture without stopping it: a top-left text
// box (frame-rate / Turbo label and short toasts) and a right-edge volume bar.
// Main thread only; times come from the platform's millisecond clock.
#pragma once
#include <cstdint>

#include "persist/overlay/overlay_draw.h"

// Shows text for duration_ms (2000 when 0 or less); null or empty is ignored.
void hud_toast(const char* text, int duration_ms);
void hud_toast_slot_empty(int slot);
void hud_toast_slot_loaded(int slot);
void hud_toast_slot_saved(int slot);

void hud_fps_set(int on);
void hud_fps_toggle();
void hud_turbo_set(int on);
// One frame-rate sample; call once per simulated frame.
void hud_fps_sample();
// Shows the bar for 1500 ms at the volume clamped to 0..100.
void hud_volume_show(int volume);

// 1 with the toast / frame-rate label image (32-bit ARGB) while one is
// visible, else 0 with null and zero sizes.
int hud_toast_image(const uint32_t** pixels, int* width, int* height);
// 1 with the 60 x 160 volume bar while it is visible, else 0.
int hud_volume_image(const uint32_t** pixels, int* width, int* height);
// Grows whenever either image is redrawn: the same number means the same
// pictures.
uint64_t hud_image_generation();
// The toast being shown (until its expiry is noticed), else "".
const char* hud_toast_text();
// The host has composed the HUD.
void hud_mark_clean();
// 1 when a HUD image went away since the last hud_mark_clean.
int hud_changed();
// Back to the start state (for tests and a fresh run).
void hud_reset();
