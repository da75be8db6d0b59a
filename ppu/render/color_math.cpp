/*
 * Turns BGR555 colours into output pixels through per-brightness tables and applies colour math.
 * The tables are rebuilt only when the brightness changes, and the palette cache reconverts only
 * the CGRAM entries that differ. ppu_compose_span decides once per span whether math applies, then
 * adds or subtracts a second colour per pixel through the full or half table.
 * ppu_colour_math_pixel does the same arithmetic per pixel, with explicit clamps and the
 * brightness applied last.
 */
#include "ppu/render/color_math.h"

#include <algorithm>
#include <cstring>

void ppu_colour_tables_build(ppu_colour_tables* t, int brightness) {
    // Entries 32..62 copy entry 31, so a sum of two components saturates. For example, 20 + 20
    // indexes full[40], which equals full[31].
    brightness &= 15;
    for (int i = 0; i < 32; i++) t->full[i] = static_cast<uint8_t>(ppu_brightness_scale(i, brightness));
    for (int i = 32; i < 63; i++) t->full[i] = t->full[31];
    // Halving is folded into the index: a sum of 35 gives half[35] = full[17]. The largest sum,
    // 62, gives full[31].
    for (int s = 0; s < 64; s++) t->half[s] = t->full[s >> 1];
    t->brightness = static_cast<int16_t>(brightness);
}

void ppu_colour_tables_update(ppu_colour_tables* t, int brightness) {
    // The stored brightness is compared with the masked value, so the -1 held after power-on
    // always forces a build.
    if (t->brightness != (brightness & 15)) ppu_colour_tables_build(t, brightness);
}

void ppu_palette_out_update(ppu_palette_out* t, const ppu_colour_tables* tables, const uint16_t* cgram) {
    // When the brightness changes, all 256 entries are converted again and CGRAM is copied. When
    // it is unchanged, one memcmp skips the update entirely, and otherwise only the entries that
    // differ are converted.
    if (t->brightness != tables->brightness) {
        t->brightness = tables->brightness;
        for (int i = 0; i < 256; i++) t->pixel[i] = ppu_colour_out(tables, cgram[i]);
        std::memcpy(t->cgram, cgram, sizeof t->cgram);
        return;
    }
    if (std::memcmp(t->cgram, cgram, sizeof t->cgram) == 0) return;
    for (int i = 0; i < 256; i++) {
        if (t->cgram[i] == cgram[i]) continue;
        t->cgram[i] = cgram[i];
        t->pixel[i] = ppu_colour_out(tables, cgram[i]);
    }
}

namespace {

// CGWSEL two-bit region fields: 0 always, 1 inside the colour window,
// 2 outside, 3 never.
bool region_holds(int field, bool inside) {
    switch (field & 3) {
        case 0: return true;
        case 1: return inside;
        case 2: return !inside;
        default: return false;
    }
}

// The math half of ppu_compose_span, one loop per direction.
template <bool subtract>
void compose_math(const ppu_colour_tables* t, const ppu_colour_math_regs& regs, const uint16_t* cgram,
                  const uint16_t* main_keys, const uint16_t* sub_keys, uint16_t keep, int count, uint32_t* out) {
    // Bit 6 of CGADSUB halves the result, and bit 1 of CGWSEL takes the second colour from the sub
    // screen instead of the fixed colour.
    const bool halve = regs.cgadsub & 0x40;
    const bool use_sub = regs.cgwsel & 2;
    // Sources 0-5 with their CGADSUB bit take part; 6-15 never do.
    const uint16_t math_sources = regs.cgadsub & 0x3F;
    for (int i = 0; i < count; i++) {
        const uint16_t key = main_keys[i];
        // A keep mask of 0 clips the main colour to black while still letting math act on it.
        const uint16_t main = cgram[key & 255] & keep;
        const int source = (key >> 8) & 15;
        // A source without its CGADSUB bit gets a plain conversion of its main colour.
        if (!((math_sources >> source) & 1)) {
            out[i] = ppu_colour_out(t, main);
            continue;
        }
        uint16_t second = regs.fixed;
        const uint8_t* table = halve ? t->half : t->full;
        if (use_sub) {
            const uint8_t sub_index = sub_keys[i] & 255;
            // A sub-screen CGRAM index of 0 counts as an empty sub screen.
            if (sub_index != 0) {
                second = cgram[sub_index];
            } else {
                table = t->full;  // an empty sub screen adds the fixed colour unhalved
            }
        }
        const int r = main & 31, g = (main >> 5) & 31, b = (main >> 10) & 31;
        const int sr = second & 31, sg = (second >> 5) & 31, sb = (second >> 10) & 31;
        // Subtraction clamps each component at 0 before the lookup. Addition indexes with the raw
        // sum of at most 62, which both tables cover.
        if (subtract) {
            out[i] = uint32_t(table[std::max(r - sr, 0)]) << 16 | uint32_t(table[std::max(g - sg, 0)]) << 8 |
                     table[std::max(b - sb, 0)];
        } else {
            out[i] = uint32_t(table[r + sr]) << 16 | uint32_t(table[g + sg]) << 8 | table[b + sb];
        }
    }
}

}  // namespace

bool ppu_colour_main_kept(uint8_t cgwsel, bool inside) { return region_holds(cgwsel >> 6, inside); }
bool ppu_colour_math_allowed(uint8_t cgwsel, bool inside) { return region_holds(cgwsel >> 4, inside); }

// Math is skipped when the window bars it, when no source bit is set, or when the second colour is
// a fixed 0 with no halving and no sub screen drawn. Adding or subtracting 0 through the full
// table gives the same bytes as the plain conversion.
bool ppu_compose_span_has_math(const ppu_colour_math_regs& regs, bool sub_drawn, bool inside) {
    return ppu_colour_math_allowed(regs.cgwsel, inside) && (regs.cgadsub & 0x3F) != 0 &&
           ((regs.fixed & 0x7FFF) != 0 || (regs.cgadsub & 0x40) != 0 || sub_drawn);
}

void ppu_compose_span(const ppu_colour_tables* t, const ppu_colour_math_regs& regs, const uint16_t* cgram,
                      const uint16_t* main_keys, const uint16_t* sub_keys, bool sub_drawn, bool inside, int count,
                      uint32_t* out) {
    // Bits 6-7 of CGWSEL decide whether the main colour survives in this window state.
    const uint16_t keep = ppu_colour_main_kept(regs.cgwsel, inside) ? 0x7FFF : 0;
    if (!ppu_compose_span_has_math(regs, sub_drawn, inside)) {
        for (int i = 0; i < count; i++) out[i] = ppu_colour_out(t, cgram[main_keys[i] & 255] & keep);
        return;
    }
    // Bit 7 of CGADSUB picks the subtracting instantiation, so the direction is decided once per
    // span rather than per pixel.
    if (regs.cgadsub & 0x80) {
        compose_math<true>(t, regs, cgram, main_keys, sub_keys, keep, count, out);
    } else {
        compose_math<false>(t, regs, cgram, main_keys, sub_keys, keep, count, out);
    }
}

uint32_t ppu_colour_math_pixel(uint16_t main, uint16_t second, bool subtract, bool halve, int brightness) {
    uint32_t out = 0;
    // Components go from red at bit 0 upward and each is shifted in at the bottom, so red ends in
    // bits 16-23 and blue in bits 0-7. Halving happens before the clamp: 3 - 9 = -6 halves to -3
    // and clamps to 0.
    for (int shift = 0; shift < 15; shift += 5) {
        const int a = (main >> shift) & 31;
        const int b = (second >> shift) & 31;
        int v = subtract ? a - b : a + b;
        if (halve) v >>= 1;
        v = std::clamp(v, 0, 31);
        out = out << 8 | ppu_brightness_scale(v, brightness);
    }
    return out;
}
