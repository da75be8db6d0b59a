// SA-1 bitmap view of BW-RAM, normal DMA and both character conversions.
#include "coprocessors/sa1/sa1.h"

namespace {

// When there is no BW-RAM, reads return last_bus.
inline uint8_t bwram_byte(const sa1* c, uint32_t offset) {
    if (c->bwram == nullptr || c->bwram_size == 0) return c->last_bus;
    return c->bwram[offset % c->bwram_size];
}

}  // namespace

// In 2-bit mode four pixels share a byte, and in 4-bit mode two do, with pixel 0 in the low bits.
// For example, 2-bit pixel 5 is byte 1, shift 2.
uint8_t sa1_bitmap_read(sa1* c, uint32_t pixel) {
    bool two_bit = c->regs.bbf_2bit;
    uint32_t index = two_bit ? pixel / 4 : pixel / 2;
    uint32_t shift = two_bit ? (pixel & 3) * 2 : (pixel & 1) * 4;
    uint8_t mask = two_bit ? 0x03 : 0x0F;
    return uint8_t(bwram_byte(c, index) >> shift & mask);
}

// Works as a read-modify-write. The old byte is read directly, but the merged byte goes through
// sa1_bwram_write, so write protection decides whether the whole byte changes.
void sa1_bitmap_write(sa1* c, uint32_t pixel, uint8_t value) {
    if (c->bwram == nullptr || c->bwram_size == 0) return;
    bool two_bit = c->regs.bbf_2bit;
    uint32_t index = two_bit ? pixel / 4 : pixel / 2;
    uint32_t shift = two_bit ? (pixel & 3) * 2 : (pixel & 1) * 4;
    uint8_t mask = uint8_t((two_bit ? 0x03 : 0x0F) << shift);
    uint8_t old = c->bwram[index % c->bwram_size];
    sa1_bwram_write(c, index, uint8_t((old & ~mask) | ((value << shift) & mask)));
}

// Copies every byte at once and charges the time to wait_cycles, which sa1_run adds to the current
// step. ROM to I-RAM costs 1 cycle per byte and every other route costs 2. For example, dtc=0x100
// from BW-RAM costs 512 cycles. A dtc of 0 moves 65536 bytes.
void sa1_dma_run(sa1* c) {
    sa1_regs& r = c->regs;
    uint32_t count = r.dtc == 0 ? 0x10000 : r.dtc;
    uint32_t cost = (r.dma_source == 0 && !r.dma_dest_bwram) ? 1 : 2;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t source = r.sda;
        r.sda = (r.sda + 1) & 0xFFFFFF;
        uint8_t value;
        switch (r.dma_source) {
        case 0: value = sa1_rom_read(c, uint8_t(source >> 16), uint16_t(source), c->last_bus); break;
        case 1: value = bwram_byte(c, source); break;
        case 2: value = c->iram[source & 0x7FF]; break;
        default: value = c->last_bus; break;
        }
        if (r.dma_dest_bwram)
            sa1_bwram_write(c, r.dda, value);
        else
            c->iram[r.dda & 0x7FF] = value;
        r.dda = (r.dda + 1) & 0xFFFFFF;
    }
    c->wait_cycles += cost * count;
    r.dtc = 0;
    // dma_irq feeds the SA-1 IRQ line in sa1_run when cie_dma is set.
    r.dma_irq = 1;
}

// Depth 0, 1 and 2 give 8, 4 and 2 bits per pixel. A tile takes 64>>depth bytes, and a bitmap line
// spans 1<<cdma_chars characters. Reading a tile's first byte converts the whole tile from packed
// BW-RAM into planar bytes at dda, and later offsets are served from there. So reads must begin at
// each tile's start.
uint8_t sa1_cc1_read(sa1* c, uint32_t offset) {
    const sa1_regs& r = c->regs;
    const uint32_t depth = r.cdma_depth;
    const uint32_t width = r.cdma_chars;
    const uint32_t tile_size = 1u << (6 - depth);
    const uint32_t row_bytes = 2u << (2 - depth);
    const uint32_t bits_per_pixel = 8u >> depth;
    const uint32_t line_bytes = (8u << width) >> depth;
    if (offset % tile_size == 0) {
        uint32_t distance = c->bwram_size ? (offset - r.sda) % c->bwram_size : 0;
        uint32_t tile = distance >> (6 - depth);
        // For example, at 4 bits per pixel with 4 characters per line, tile 1 starts at sda+4, and
        // tile 4 starts 8 lines down at sda+128.
        uint32_t row_start = r.sda + (tile >> width) * 8 * line_bytes + (tile & ((1u << width) - 1)) * row_bytes;
        for (uint32_t row = 0; row < 8; ++row) {
            uint64_t bits = 0;
            for (uint32_t i = 0; i < row_bytes; ++i) bits |= uint64_t(bwram_byte(c, row_start + i)) << (8 * i);
            for (uint32_t plane = 0; plane < bits_per_pixel; ++plane) {
                uint8_t planar = 0;
                for (uint32_t pixel = 0; pixel < 8; ++pixel)
                    planar |= uint8_t((bits >> (pixel * bits_per_pixel + plane) & 1) << (7 - pixel));
                // Plane pairs are interleaved per row: planes 0-1 at dda+2*row, planes 2-3 16
                // bytes further, and so on up to planes 6-7 at +48.
                c->iram[(r.dda + 2 * row + (plane & 1) + ((plane >> 1) & 3) * 16) & 0x7FF] = planar;
            }
            row_start += line_bytes;
        }
    }
    return c->iram[(r.dda + offset % tile_size) & 0x7FF];
}

// Converts one row of eight pixel bytes from brf into planar bytes. Even rows use brf[0-7] and odd
// rows use brf[8-15]. cc2_row counts 0-15, and rows 8-15 land one tile further on, because (row &
// 8) * planes equals the tile size.
void sa1_cc2_row(sa1* c) {
    const sa1_regs& r = c->regs;
    const uint32_t depth = r.cdma_depth;
    const uint32_t planes = 2u << (2 - depth);
    const uint32_t row = c->cc2_row;
    const uint8_t* pixels = r.brf + (row & 1) * 8;
    // dda is aligned down to the size of two tiles, so the row number alone places each byte.
    uint32_t start = (r.dda & (~0u << (7 - depth))) + (row & 8) * planes + (row & 7) * 2;
    for (uint32_t plane = 0; plane < planes; ++plane) {
        uint8_t planar = 0;
        for (uint32_t pixel = 0; pixel < 8; ++pixel) planar |= uint8_t((pixels[pixel] >> plane & 1) << (7 - pixel));
        // (plane & 6) * 8 puts planes 2-3 at +16, 4-5 at +32 and 6-7 at +48, the same layout as
        // sa1_cc1_read.
        c->iram[(start + (plane & 1) + (plane & 6) * 8) & 0x7FF] = planar;
    }
    c->cc2_row = uint8_t((row + 1) & 15);
}
