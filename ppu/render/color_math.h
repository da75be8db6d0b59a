// Colour math and brightness: the tables that turn 5-bit components into
// output bytes, and the per-pixel form of the same arithmetic.
#pragma once
#include <cstdint>

// Rebuilt whenever the INIDISP brightness changes. full[0..31] maps a 5-bit
// component to its output byte and full[32..62] saturates, so an unclamped
// sum of two components indexes it directly; half[s] = full[s >> 1].
struct ppu_colour_tables {
    uint8_t full[63];
    uint8_t half[64];
    int16_t brightness;  // the brightness the tables hold; all-zero tables are those of 0
};

void ppu_colour_tables_build(ppu_colour_tables* t, int brightness);
// Builds when the brightness differs from the one the tables hold.
void ppu_colour_tables_update(ppu_colour_tables* t, int brightness);

// One output pixel (red bits 16-23, green 8-15, blue 0-7) of a BGR555 colour.
inline uint32_t ppu_colour_out(const ppu_colour_tables* t, uint16_t bgr) {
    return uint32_t(t->full[bgr & 31]) << 16 | uint32_t(t->full[(bgr >> 5) & 31]) << 8 | t->full[(bgr >> 10) & 31];
}

// CGRAM as output pixels through the brightness tables, for lines whose
// colours need no math. Entries are converted again only where CGRAM or the
// brightness changed since the last update; the all-zero record is CGRAM
// of zeros at brightness 0, which is what it holds.
struct ppu_palette_out {
    int16_t brightness;
    uint16_t cgram[256];
    uint32_t pixel[256];
};
void ppu_palette_out_update(ppu_palette_out* t, const ppu_colour_tables* tables, const uint16_t* cgram);

// The colour-math inputs of one line, taken from the registers.
struct ppu_colour_math_regs {
    uint8_t cgwsel;   // bits 6-7 clip to black, 4-5 prevent math, 1 sub screen, 0 direct colour
    uint8_t cgadsub;  // bit 7 subtract, 6 halve, 0-5 layers
    uint16_t fixed;   // BGR555
};

// Main colour kept (not clipped to black) in a span with colour window state
// inside; and colour math allowed there.
bool ppu_colour_main_kept(uint8_t cgwsel, bool inside);
bool ppu_colour_math_allowed(uint8_t cgwsel, bool inside);

// Whether ppu_compose_span does colour math in a span; without it every
// kept pixel is its CGRAM entry through the brightness.
bool ppu_compose_span_has_math(const ppu_colour_math_regs& regs, bool sub_drawn, bool inside);

// The span renderer's arithmetic for one span of a row: keys of the main and
// sub screens in, output pixels out. Keys hold the source layer in bits 8-11
// and the CGRAM index in bits 0-7.
void ppu_compose_span(const ppu_colour_tables* t, const ppu_colour_math_regs& regs, const uint16_t* cgram,
                      const uint16_t* main_keys, const uint16_t* sub_keys, bool sub_drawn, bool inside, int count,
                      uint32_t* out);

// The per-pixel renderer's arithmetic: 5-bit components, explicit clamps,
// brightness applied last. second is the fixed or sub colour; halve is
// already decided by the caller.
uint32_t ppu_colour_math_pixel(uint16_t main, uint16_t second, bool subtract, bool halve, int brightness);
// One 5-bit component through the brightness, as the per-pixel renderer scales it.
inline uint32_t ppu_brightness_scale(int v, int brightness) { return uint32_t(brightness * ((v << 3) | (v >> 2)) / 15); }
