// The OpenGL presentation backend: uploads the host frame into a texture and
// draws it into an aspect-correct viewport, through a shader preset when one
// is configured, or presents the high-resolution Mode 7 picture instead.
#pragma once
#include <cstdint>

#include "host/video/present.h"

struct SDL_Window;
struct ppu_capture_set;
struct game_viewport_rect;

using gl_viewport_hook_fn = void (*)(int width, int height, int output_width, int output_height,
                                     game_viewport_rect* viewport);

struct gl_viewport {
    int x, y, w, h;
};

// Asks SDL for a 3.3 core context and fills `table` with the six operations.
void gl_install_ops(present_ops* table);
// The swap interval init and reconfigure apply (0 off, 1 vsync, -1 adaptive,
// which becomes 1 when refused); until one is given, 1 (0 with [General]
// DisableFrameDelay).
void gl_set_swap_interval(int interval);
// The descriptor's viewport hook (may be null); its rectangle counts y from
// the top, like the SDL backend's.
void gl_set_viewport_hook(gl_viewport_hook_fn hook);
// The high-resolution hand-off of the frame being presented; cleared by
// begin_frame.
void gl_set_hd_capture(const ppu_capture_set* set, const uint32_t* overlay, int overlay_pitch);
// Asks for a screenshot at the next end_frame (the one pending flag,
// screenshot_pending, that screenshot_request also sets).
void gl_request_screenshot();
// The hand-off set for the frame being presented, or null.
const ppu_capture_set* gl_hd_capture_handed(const uint32_t** overlay, int* overlay_pitch);
// Test seam: called at the end of end_frame, after everything is drawn and
// before the swap, with the drawable size (null removes it).
void gl_set_before_swap_hook(void (*hook)(int drawable_width, int drawable_height));

// Destination of a sw x sh frame in a dw x dh drawable (aspect index 0 4:3,
// 1 square pixels, 2 square frame), y counted from the top. Integer scaling
// keeps whole multiples and skips the edge snapping.
gl_viewport compute_viewport(int sw, int sh, int dw, int dh, int aspect, uint8_t ignore_aspect,
                             uint8_t integer_scale);
// Writes the back buffer (width x height) to a new screenshots/ BMP and
// starts the flash.
void screenshot_bmp(int width, int height);
