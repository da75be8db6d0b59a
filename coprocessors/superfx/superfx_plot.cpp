// PLOT and RPIX: the plot address of a pixel, the two pixel caches and their
// flush into the bitplane graphics in game RAM.
#include <cstdint>
#include <cstring>

#include "coprocessors/superfx/superfx.h"
#include "coprocessors/superfx/superfx_memory.h"

namespace {

// Indexed by SCMR bits 0-1: mode 0 has 2 planes, modes 1 and 2 have 4, and mode 3 has 8.
constexpr uint32_t bitplanes_by_mode[4] = {2, 4, 4, 8};

uint32_t bitplanes(const superfx* c) { return bitplanes_by_mode[c->scmr & 3]; }

// Address of plane pair 0 of the row holding pixel (x, y).
uint32_t plot_address(const superfx* c, uint32_t x, uint32_t y) {
    x &= 0xFF;
    y &= 0xFF;
    bool height_bits_both = (c->scmr & 0x24) == 0x24;
    uint32_t character;
    if ((c->por & 0x10) || height_bits_both) {
        // A 256x256 screen is split into four 128x128 quadrants of 16x16 characters. Example: y =
        // 0x80 and x = 0 give (0x80 << 2) = character 512.
        character = ((y & 0x80) << 2) + ((x & 0x80) << 1) + ((y & 0x78) << 1) + ((x & 0x78) >> 3);
    } else {
        uint32_t columns = (c->scmr & 0x20) ? 24 : (c->scmr & 0x04) ? 20 : 16;
        // Characters run down a column first. With 16 columns, x = 20 and y = 10 give 1 + 2 * 16 =
        // 33. At 4 planes that is 33 * 32 bytes past the screen base, plus (10 & 7) * 2 = 4 for
        // the row.
        character = (y >> 3) + (x >> 3) * columns;
    }
    return 0x700000 + uint32_t(c->scbr) * 1024 + character * 8 * bitplanes(c) + (y & 7) * 2;
}

// Planes are stored in interleaved pairs: planes 0 and 1 sit at base and base + 1, and plane 3
// sits at base + 17.
uint32_t plane_address(uint32_t base, uint32_t plane) { return base + (plane >> 1) * 16 + (plane & 1); }

void flush(superfx* c, superfx_pixel_cache* cache) {
    if (cache->pending == 0) return;
    // The offset is (y << 5) | (x >> 3), so this recovers the row's first x and its y.
    uint32_t x = (uint32_t(cache->offset) << 3) & 0xFF;
    uint32_t y = cache->offset >> 5;
    uint32_t base = plot_address(c, x, y);
    uint32_t planes = bitplanes(c);
    uint32_t cost = superfx_access_cost(c);
    for (uint32_t i = 0; i < planes; i++) {
        uint8_t value = 0;
        // Bit i of each of the 8 pixels forms plane byte i. PLOT stores pixel x at index (x & 7) ^
        // 7, so the leftmost pixel lands in bit 7.
        for (uint32_t b = 0; b < 8; b++) value |= uint8_t(((cache->pixels[b] >> i) & 1) << b);
        uint32_t address = plane_address(base, i);
        // A partly filled row needs a read-modify-write that costs two accesses, and only its
        // pending bits replace memory. A full row is just written.
        if (cache->pending != 0xFF) {
            superfx_consume(c, cost);
            value = uint8_t((superfx_bus_read(c, address) & ~cache->pending) | (value & cache->pending));
        }
        superfx_consume(c, cost);
        uint32_t bank = address >> 16;
        // Addresses past bank 0x71 cost cycles but are not stored.
        if (bank == 0x70 || bank == 0x71) superfx_ram_store(c, address, value);
    }
    cache->pending = 0;
}

void move_cache0_to_cache1(superfx* c) {
    // Cache 1 holds the older row, so it is written out before cache 0 overwrites it.
    flush(c, &c->pixel_cache[1]);
    std::memcpy(&c->pixel_cache[1], &c->pixel_cache[0], sizeof(superfx_pixel_cache));
    // The offset is kept, and the caller sets the new one.
    c->pixel_cache[0].pending = 0;
}

bool transparent(const superfx* c) {
    // POR bit 0 disables transparency. Otherwise a colour is transparent when its low nibble is 0,
    // or in 8-plane mode without POR bit 3, when the whole byte is 0.
    if (c->por & 0x01) return false;
    if ((c->scmr & 3) != 3 || (c->por & 0x08)) return (c->colr & 0x0F) == 0;
    return c->colr == 0;
}

}  // namespace

void superfx_plot(superfx* c) {
    uint16_t x = c->r[1].value, y = c->r[2].value;
    if (!transparent(c)) {
        uint8_t colour = c->colr;
        // With dithering in modes other than 8-plane, the parity of x ^ y picks the high or the
        // low nibble of COLR.
        if ((c->por & 0x02) && (c->scmr & 3) != 3) colour = ((x ^ y) & 1) ? colour >> 4 : colour & 0x0F;
        uint16_t offset = uint16_t(((y & 0xFF) << 5) + ((x & 0xFF) >> 3));
        superfx_pixel_cache* cache0 = &c->pixel_cache[0];
        if (offset != cache0->offset) {
            move_cache0_to_cache1(c);
            cache0->offset = offset;
        }
        uint32_t index = (x & 7) ^ 7;
        cache0->pixels[index] = colour;
        cache0->pending |= uint8_t(1u << index);
        // A complete row moves to cache 1 at once, so the next plot starts fresh.
        if (cache0->pending == 0xFF) move_cache0_to_cache1(c);
    }
    // X advances even when the pixel was transparent and nothing was cached.
    c->r[1].value = uint16_t(x + 1);
    c->r[1].written = 1;
}

void superfx_rpix(superfx* c) {
    // Both caches are flushed, the older one first, so the read sees every pending plot.
    flush(c, &c->pixel_cache[1]);
    flush(c, &c->pixel_cache[0]);
    uint16_t x = c->r[1].value, y = c->r[2].value;
    uint32_t base = plot_address(c, x, y);
    uint32_t bit = (x & 7) ^ 7;
    uint32_t planes = bitplanes(c);
    uint32_t cost = superfx_access_cost(c);
    uint16_t result = 0;
    for (uint32_t i = 0; i < planes; i++) {
        superfx_consume(c, cost);
        result |= uint16_t(((superfx_bus_read(c, plane_address(base, i)) >> bit) & 1) << i);
    }
    c->r[c->dreg].value = result;
    c->r[c->dreg].written = 1;
    // S is always cleared, and Z is set only for a zero result.
    c->sfr = uint16_t((c->sfr & ~(superfx_sfr_s | superfx_sfr_z)) | (result == 0 ? superfx_sfr_z : 0));
}
