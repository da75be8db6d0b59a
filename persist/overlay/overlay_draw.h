// CPU drawing into 32-bit 0xAARRGGBB images for the HUD and the overlays.
// Every routine clips per pixel and allocates nothing. Packed images take a
// width and height; blits and the frame copy take a row pitch in bytes.
#pragma once
#include <cstdint>

// Sets the pixels of (x, y, w, h) inside the image to the colour, alpha too.
void overlay_fill_rect(uint32_t* image, int width, int height, int x, int y, int w, int h,
                       uint32_t colour);
// One-pixel outline of (x, y, w, h).
void overlay_draw_rect(uint32_t* image, int width, int height, int x, int y, int w, int h,
                       uint32_t colour);
void overlay_fill_circle(uint32_t* image, int width, int height, int cx, int cy, int r,
                         uint32_t colour);
// Upper-case glyph set: a..z fold to A..Z, anything outside space..Z is '?'.
void overlay_draw_glyph(uint32_t* image, int width, int height, int x, int y, char character,
                        uint32_t colour, int scale);
void overlay_draw_text(uint32_t* image, int width, int height, int x, int y, const char* text,
                       uint32_t colour, int scale);
// A letter in a 19 x 19 ring on a dark disc.
void overlay_draw_badge(uint32_t* image, int width, int height, int x, int y, char character,
                        uint32_t colour);
// Full printable set at twice the size, at most 64 characters; x and y are in
// half-size units.
void hud_draw_text2x(uint32_t* image, int width, int height, int x, int y, const char* text,
                     uint32_t colour);

// Nearest-neighbour scaled copy of the source into (x, y, w, h), clipped to
// the destination; alpha 0 skipped, 255 copied, others blended per channel
// with an opaque result.
void overlay_blit_alpha(uint32_t* dst, int dst_pitch, int dst_width, int dst_height,
                        const uint32_t* src, int src_width, int src_height, int x, int y, int w,
                        int h);
// The largest centred aspect-preserving rectangle, then overlay_blit_alpha.
void overlay_blit_fit(uint32_t* dst, int dst_pitch, int dst_width, int dst_height,
                      const uint32_t* src, int src_width, int src_height);
// Nearest-neighbour copy of the whole source onto the whole destination.
void overlay_scale_copy(uint32_t* dst, int dst_pitch, int dst_width, int dst_height,
                        const uint32_t* src, int src_pitch, int src_width, int src_height);
