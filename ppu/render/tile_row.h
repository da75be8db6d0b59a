// Tilemap addressing and tile-row decoding shared by both renderers, inline
// so that a line loop can fetch a tile row without a call per column.
#pragma once
#include <cstdint>
#include <cstring>

#include "ppu/ppu.h"
#include "ppu/render/render.h"

// Byte k of of[b] holds bit 7 - k of b: one bit plane of a tile row spread
// over its eight pixels, leftmost first.
struct ppu_plane_spread {
    uint64_t of[256];
};
constexpr ppu_plane_spread ppu_make_plane_spread() {
    ppu_plane_spread t{};
    for (int b = 0; b < 256; b++)
        for (int k = 0; k < 8; k++) t.of[b] |= uint64_t((b >> (7 - k)) & 1) << (8 * k);
    return t;
}
inline constexpr ppu_plane_spread ppu_spread = ppu_make_plane_spread();

// The eight pixels of a tile row as bytes of one word, leftmost in the
// lowest byte; the usual depths unrolled.
[[gnu::always_inline]] inline uint64_t ppu_tile_row_word(const uint16_t* vram, uint16_t row, int bpp) {
    const auto planes = [&](int pair) {
        const uint16_t w = vram[(row + pair * 8) & 0x7FFF];
        return ppu_spread.of[w & 255] << (pair * 2) | ppu_spread.of[w >> 8] << (pair * 2 + 1);
    };
    switch (bpp) {
        case 2: return planes(0);
        case 4: return planes(0) | planes(1);
        case 8: return planes(0) | planes(1) | planes(2) | planes(3);
        default: {
            uint64_t pixels = 0;
            for (int pair = 0; pair < bpp / 2; pair++) pixels |= planes(pair);
            return pixels;
        }
    }
}

// Word address of the tilemap entry of layer at scrolled (bx, by), both
// wrapped to 10 bits; wide / tall: 16-pixel tiles across / down.
inline uint16_t ppu_bg_map_word(const ppu* p, int layer, int bx, int by, bool wide, bool tall) {
    const uint8_t sc = p->regs.bgsc[layer];
    const int x_shift = wide ? 4 : 3, y_shift = tall ? 4 : 3;
    uint32_t address = (sc >> 2) * 1024u + ((by >> y_shift) & 31) * 32 + ((bx >> x_shift) & 31);
    if ((sc & 2) && (by & (tall ? 512 : 256))) address += (sc & 1) ? 2048 : 1024;
    if ((sc & 1) && (bx & (wide ? 512 : 256))) address += 1024;
    return static_cast<uint16_t>(address & 0x7FFF);
}

// Fills row with the tile row under (bx, by) of layer: the eight pixels of
// its 8-pixel column (flips applied), its palette and priority bit, keyed.
inline void ppu_bg_fill_row(const ppu* p, const uint16_t* vram, ppu_bg_row* row, int layer, int bpp, int bx, int by,
                            bool wide, bool tall) {
    const uint16_t entry = vram[ppu_bg_map_word(p, layer, bx, by, wide, tall)];
    const int width_mask = wide ? 15 : 7, height_mask = tall ? 15 : 7;
    const bool hflip = entry & 0x4000;
    // The half of a wide tile and the fine row are the same for the
    // whole 8-pixel column.
    const int px = hflip ? width_mask - (bx & width_mask) : (bx & width_mask);
    const int py = (entry & 0x8000) ? height_mask - (by & height_mask) : (by & height_mask);
    const int tile = ((entry & 0x3FF) + (px >> 3) + (py >> 3) * 16) & 0x3FF;
    uint64_t pixels = ppu_tile_row_word(vram, ppu_bg_char_row(p, layer, bpp, tile, py & 7), bpp);
    if (hflip) pixels = __builtin_bswap64(pixels);  // the byte order is the pixel order
    std::memcpy(row->pixels, &pixels, 8);
    row->palette = (entry >> 10) & 7;
    row->priority = (entry >> 13) & 1;
    row->key = (bx >> 3) | by << 7;
}

// The tilemap row and character base of an 8x8-tile layer at scrolled
// line by, worked out once per line.
struct ppu_tile_line {
    uint32_t map_row;       // word address of the row's entries in the left screen
    uint32_t right_screen;  // added for bx 256-511 when the map is two screens wide
    uint32_t char_base;
    int fine_y;
};

inline ppu_tile_line ppu_tile_line_of(const ppu* p, int layer, int by) {
    const uint8_t sc = p->regs.bgsc[layer];
    ppu_tile_line t;
    t.map_row = (sc >> 2) * 1024u + ((by >> 3) & 31) * 32;
    if ((sc & 2) && (by & 256)) t.map_row += (sc & 1) ? 2048 : 1024;
    t.right_screen = (sc & 1) ? 1024 : 0;
    t.char_base = ((p->regs.bgnba >> (layer * 4)) & 15) * 4096u;
    t.fine_y = by & 7;
    return t;
}

// Word address of the tilemap entry under bx (as ppu_bg_map_word for 8x8 tiles).
[[gnu::always_inline]] inline uint16_t ppu_tile_line_map_word(const ppu_tile_line& t, int bx) {
    return static_cast<uint16_t>((t.map_row + ((bx >> 3) & 31) + ((bx & 256) ? t.right_screen : 0)) & 0x7FFF);
}

// The eight pixels of the tile row that entry names on this line, flips
// applied, leftmost in the lowest byte.
[[gnu::always_inline]] inline uint64_t ppu_tile_line_pixels(const uint16_t* vram, const ppu_tile_line& t, int bpp,
                                                            uint16_t entry) {
    const int fine_y = (entry & 0x8000) ? 7 - t.fine_y : t.fine_y;
    const uint16_t row = static_cast<uint16_t>((t.char_base + (entry & 0x3FF) * 4u * bpp + fine_y) & 0x7FFF);
    const uint64_t pixels = ppu_tile_row_word(vram, row, bpp);
    return (entry & 0x4000) ? __builtin_bswap64(pixels) : pixels;  // the byte order is the pixel order
}
