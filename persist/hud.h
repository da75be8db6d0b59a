// The on-screen images the host composes over a presented frame, and the
// scaled alpha blit that draws them.
#pragma once
#include <cstdint>

// 1 with the toast / frame-rate label image (32-bit ARGB) while one is
// visible, else 0 with null and zero sizes.
int hud_toast_image(const uint32_t** pixels, int* width, int* height);
// 1 with the 60 x 160 volume bar while it is visible, else 0.
int hud_volume_image(const uint32_t** pixels, int* width, int* height);
// The host has composed the HUD.
void hud_mark_clean();

// Nearest-neighbour scaled copy of the source into (x, y, w, h), clipped to
// the destination; alpha 0 skipped, 255 copied, others blended per channel
// with an opaque result.
void overlay_blit_alpha(uint32_t* dst, int dst_pitch, int dst_width, int dst_height,
                        const uint32_t* src, int src_width, int src_height, int x, int y, int w,
                        int h);
