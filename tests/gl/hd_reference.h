// A plain CPU rendition of the high-resolution Mode 7 composite, pixel by
// pixel, for comparing with what the GPU renderer draws. It follows the
// renderer's rules literally (integer steps with floor division, the
// coordinate texels of double-precision lines and their certainty rule) and
// shares no code with it.
#pragma once
#include <cstdint>
#include <vector>

struct ppu_capture_set;
struct ppu_capture_line;

struct hd_reference_input {
    const ppu_capture_set* set = nullptr;
    uint32_t scale = 1;
    uint32_t width = 0;   // target size the renderer chose
    uint32_t height = 0;
    bool affine_program = true;  // the renderer has its double-precision variant (OpenGL 4.0)
    const uint32_t* frame = nullptr;  // replaces the lines' own pixels when set
    int frame_pitch = 0;              // bytes
    const uint32_t* overlay = nullptr;  // premultiplied ARGB; else each line's second pixel area
    int overlay_pitch = 0;              // bytes
};

// One texel of the coordinate plane: whole texel position and its fraction
// x 65,536 (plus 65,536 when the step along that axis is zero).
struct hd_reference_coordinate {
    int32_t whole_x, whole_y;
    int32_t fraction_x, fraction_y;
};

// The line's affine flags: bit 0 the coordinate plane serves it, bit 1 its
// interpolation is exact. Zero for lines other than state 3.
uint32_t hd_reference_affine_flags(const ppu_capture_line& line, uint32_t scale, bool affine_program);

// The coordinate texel at column `column` (0..capture width) of target row `row`.
hd_reference_coordinate hd_reference_coordinate_texel(const hd_reference_input& in, const ppu_capture_line& line,
                                                      uint32_t row, uint32_t column);

// Target pixel (x, y) as R | G << 8 | B << 16 | A << 24, the byte order of an
// RGBA8 read-back. Row y is the texture's row y: the row the fragment at
// gl_FragCoord.y = y + 0.5 writes, and the y-th row glGetTexImage returns.
uint32_t hd_reference_pixel(const hd_reference_input& in, uint32_t x, uint32_t y);

// Every target pixel, width x height, rows in texture order, 4 bytes each
// (R, G, B, A). False when the input cannot be drawn (no set, a zero size).
bool hd_reference_render(const hd_reference_input& in, std::vector<uint8_t>* rgba);

// Division rounding toward minus infinity.
int64_t hd_reference_floor_div(int64_t a, int64_t b);
