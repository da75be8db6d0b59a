// Mode 7: the integer line start and pixel fetch both renderers share, the
// span renderer's BG1, and the double-precision parameters of a line that
// the high-resolution capture records.
#pragma once
#include <cstdint>

#include "ppu/ppu.h"

// Line parameters in double precision, without the hardware's truncation.
struct ppu_mode7_params {
    double start_x, start_y;
    double step_x, step_y;  // per pixel
    double line_x, line_y;  // per line
    uint8_t m7sel;
};

// Start of a line in 8 fractional bits, at x' = 0 (screen x = 0, or 255
// under the horizontal flip).
struct ppu_mode7_start {
    int32_t x0, y0;
};

// y is the line number, already mosaic-adjusted by the caller.
ppu_mode7_start ppu_mode7_line_start(const ppu_regs& r, int y);
// 8-bit colour at map position (X, Y) in 8 fractional bits; 0 is transparent.
uint8_t ppu_mode7_fetch(const uint16_t* vram, uint8_t m7sel, int32_t X, int32_t Y);
// Colour at screen x of a line whose start is s.
inline uint8_t ppu_mode7_at(const uint16_t* vram, const ppu_regs& r, ppu_mode7_start s, int x) {
    const int xs = (r.m7sel & 1) ? 255 - x : x;
    return ppu_mode7_fetch(vram, r.m7sel, s.x0 + xs * r.m7a, s.y0 + xs * r.m7c);
}
void ppu_mode7_affine(ppu_mode7_params* out, const ppu_regs& r, uint8_t m7sel, int line);

// Span renderer: BG1 of Mode 7 as the screen shows it (its enable and
// window) into a key buffer (key $5000 + colour).
void ppu_draw_mode7(ppu* p, int line, int screen, uint16_t* buffer);
// The supersampled output of a rendered line, when one is bound: n rows of n
// pixels per screen pixel, BG1 resampled between pixels where the line allows
// it, else the native row repeated.
void ppu_mode7_hires(ppu* p, int line);
// Binds the supersampled output: width native pixels (256 + 2 x margin) at
// scale n (1-16) per row, room for `lines` rows (n per line), row stride in
// bytes; null pixels unbind it. False, changing nothing, for a scale outside
// 1-16, no width or rows, or a stride below width x n x 4.
bool ppu_set_mode7_hires_output(ppu* p, uint32_t* pixels, uint32_t stride_bytes, uint32_t width, uint32_t lines,
                                uint32_t scale);
