/*
 * Drives single SA-1 units through register writes and checks the results in chip state. It covers
 * the multiply, divide and cumulative-sum unit (read back through the five MR bytes), the bit
 * stream over ROM, I-RAM and BW-RAM, DMA copies and their wait-cycle cost, the 2- and 4-bit bitmap
 * views of BW-RAM, and both character conversion types. Each test builds its own sa1_fake_cart and
 * writes SA-1 registers with sa1_reg_write, using cart.scpu for the S-CPU side registers. The
 * helpers arith and dma write a unit's registers with the one that starts the operation last.
 */
#include <gtest/gtest.h>

#include "tests/coprocessors/sa1_fake_rom.h"

namespace {

// One row of the arithmetic table: mcnt 0 multiplies and 1 divides in these cases, mr is the
// expected 40-bit result and ma_after the MA left behind.
struct arith_case {
    uint8_t mcnt;
    int16_t ma;
    uint16_t mb;
    uint64_t mr;
    int16_t ma_after;
};

// Writes MCNT, then MA and MB low byte first; the write of MB's high byte at $2254 runs the
// operation, so it has to come last.
void arith(sa1* chip, uint8_t mcnt, int16_t ma, uint16_t mb) {
    sa1_reg_write(chip, 0x2250, mcnt);
    sa1_reg_write(chip, 0x2251, uint8_t(ma));
    sa1_reg_write(chip, 0x2252, uint8_t(uint16_t(ma) >> 8));
    sa1_reg_write(chip, 0x2253, uint8_t(mb));
    sa1_reg_write(chip, 0x2254, uint8_t(mb >> 8));
}

// Assembles MR from $2306-$230A, little-endian, into the low 40 bits; bytes 01 00 00 00 80 give
// 0x8000000001.
uint64_t read_mr(sa1* chip) {
    uint64_t mr = 0;
    for (int i = 0; i < 5; ++i) mr |= uint64_t(sa1_cpu_read(chip, uint32_t(0x2306 + i))) << (8 * i);
    return mr;
}

TEST(Sa1Arith, MultiplyAndDivideTable) {
    // Multiply is 16x16 signed, so MB 0xFFFF counts as -1. Divide packs the remainder in bits
    // 16-31 and the quotient in bits 0-15, with the quotient rounded down and the remainder
    // non-negative: -7 / 2 gives -4 (0xFFFC) remainder 1, and -32768 / 65535 gives -1 remainder
    // 32767.
    const arith_case cases[] = {
        {0, int16_t(0x8000), 0x8000, 0x40000000, int16_t(0x8000)},
        {0, -1, 1, 0xFFFFFFFF, -1},
        {0, 300, 200, 60000, 300},
        {0, 0x7FFF, 0xFFFF, 0xFFFF8001, 0x7FFF},  // MB is signed: x -1
        {1, -7, 2, (1ull << 16) | 0xFFFC, 0},
        {1, 100, 7, (2ull << 16) | 14, 0},
        {1, -32768, 65535, (32767ull << 16) | 0xFFFF, 0},  // MB unsigned
        {1, 1234, 0, 0, 0},                                // divide by zero
    };
    for (const arith_case& t : cases) {
        SCOPED_TRACE(testing::Message() << "mcnt " << int(t.mcnt) << " " << t.ma << " " << t.mb);
        sa1_fake_cart cart(0);
        // MR starts as all ones so each case shows the operation writes all 40 bits: -1 x 1 leaves
        // 0x00FFFFFFFF, not 0xFFFFFFFFFF.
        cart.chip->regs.mr = 0xFFFFFFFFFFull;
        arith(cart.chip, t.mcnt, t.ma, t.mb);
        EXPECT_EQ(read_mr(cart.chip), t.mr);
        // Multiply leaves MA as written, divide clears it, and every case clears MB.
        EXPECT_EQ(cart.chip->regs.ma, t.ma_after);
        EXPECT_EQ(cart.chip->regs.mb, 0);
    }
}

TEST(Sa1Arith, CumulativeSumAndOverflow) {
    sa1_fake_cart cart(0);
    // Writing MCNT 2 clears MR, and the $2254 write then adds -1 x 1, giving a 40-bit -1 with
    // $230B reading 0x80.
    arith(cart.chip, 2, -1, 1);
    EXPECT_EQ(read_mr(cart.chip), 0xFFFFFFFFFFull);
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x230B), 0x80);
    sa1_reg_write(cart.chip, 0x2250, 2);  // clears MR
    EXPECT_EQ(read_mr(cart.chip), 0u);
    int64_t expected = 0;
    // MCNT stays 2 through the loop, so each $2254 write adds one signed product to the running
    // sum; the expected sum is masked to the 40 bits MR holds.
    for (int i = 0; i < 40; ++i) {
        int16_t a = int16_t(1000 * i - 17000);
        uint16_t b = uint16_t(int16_t(31 * i - 500));
        sa1_reg_write(cart.chip, 0x2251, uint8_t(a));
        sa1_reg_write(cart.chip, 0x2252, uint8_t(uint16_t(a) >> 8));
        sa1_reg_write(cart.chip, 0x2253, uint8_t(b));
        sa1_reg_write(cart.chip, 0x2254, uint8_t(b >> 8));
        expected += int64_t(a) * int16_t(b);
    }
    EXPECT_EQ(read_mr(cart.chip), uint64_t(expected) & 0xFFFFFFFFFFull);
    // $230B bit 7 tracks the sign of the accumulated sum here, as the -1 x 1 case showed.
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x230B), expected < 0 ? 0x80 : 0);
}

TEST(Sa1BitStream, FixedAndAutoIncrement) {
    sa1_fake_cart cart;
    // Stream from ROM at $00:8000.
    auto bits = [&](uint32_t bit_offset, int length) {
        // Builds the expected window LSB-first from ROM offset 0, which is where $00:8000 lands in
        // the fake cart: bit i is bit (bit_offset + i) % 8 of byte (bit_offset + i) / 8.
        uint32_t value = 0;
        for (int i = 0; i < length; ++i) {
            uint32_t b = bit_offset + uint32_t(i);
            value |= uint32_t(fake_rom_byte(b / 8) >> (b % 8) & 1) << i;
        }
        return value;
    };
    // 0x85 selects auto-increment with 5-bit steps; the $225B write that completes VDA starts the
    // stream at $00:8000.
    sa1_reg_write(cart.chip, 0x2258, 0x85);  // auto, 5 bits
    sa1_reg_write(cart.chip, 0x2259, 0x00);
    sa1_reg_write(cart.chip, 0x225A, 0x80);
    sa1_reg_write(cart.chip, 0x225B, 0x00);
    uint32_t position = 0;
    // Each pass reads the 16-bit window, low byte then high. The $230D read advances the stream 5
    // bits, so after 20 reads the position is 100 bits and VDA has moved 12 bytes to 0x800C.
    for (int i = 0; i < 20; ++i) {
        uint8_t low = sa1_cpu_read(cart.chip, 0x230C);
        uint8_t high = sa1_cpu_read(cart.chip, 0x230D);
        ASSERT_EQ(uint32_t(low | high << 8), bits(position, 16)) << i;
        position += 5;
    }
    EXPECT_EQ(cart.chip->regs.vda, 0x8000u + position / 8);
    // Fixed mode: each VBD write advances at once; length 0 means 16.
    sa1_reg_write(cart.chip, 0x2258, 0x03);
    position += 3;
    // Only the low byte is compared: the 8 bits starting at position 103.
    EXPECT_EQ(uint32_t(sa1_cpu_read(cart.chip, 0x230C)), bits(position, 8));
    // Auto mode with a zero length field steps 16 bits, so the next $230D read moves VDA two
    // bytes.
    sa1_reg_write(cart.chip, 0x2258, 0x80);
    EXPECT_EQ(cart.chip->regs.vbd_length, 16);
    uint32_t vda = cart.chip->regs.vda;
    sa1_cpu_read(cart.chip, 0x230D);
    EXPECT_EQ(cart.chip->regs.vda, vda + 2);
    // $225B resets the bit position.
    sa1_reg_write(cart.chip, 0x225B, 0x00);
    EXPECT_EQ(cart.chip->regs.vbr_bit, 0);
}

// sa1_vbr_read maps $00:3010 to iram[0x10], $42:0005 to BW-RAM offset 0x20005 and $7E:0000 to
// 0xFF; a stream started at $00:3010 then shows iram[0x11] in $230D.
TEST(Sa1BitStream, SourcesOtherThanRom) {
    sa1_fake_cart cart;
    cart.chip->iram[0x10] = 0x34;
    cart.chip->iram[0x11] = 0x12;
    EXPECT_EQ(sa1_vbr_read(cart.chip, 0x003010), 0x34);
    cart.bwram[0x20005] = 0x99;
    EXPECT_EQ(sa1_vbr_read(cart.chip, 0x420005), 0x99);
    EXPECT_EQ(sa1_vbr_read(cart.chip, 0x7E0000), 0xFF);
    sa1_reg_write(cart.chip, 0x2259, 0x10);
    sa1_reg_write(cart.chip, 0x225A, 0x30);
    sa1_reg_write(cart.chip, 0x225B, 0x00);
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x230D), 0x12);
}

// Writes DCNT, DTC and SDA before DDA, so the count and source are in place when the destination
// write sets off the copy; every address goes low byte first.
void dma(sa1* chip, uint8_t dcnt, uint32_t sda, uint32_t dda, uint16_t dtc) {
    sa1_reg_write(chip, 0x2230, dcnt);
    sa1_reg_write(chip, 0x2238, uint8_t(dtc));
    sa1_reg_write(chip, 0x2239, uint8_t(dtc >> 8));
    for (int i = 0; i < 3; ++i) sa1_reg_write(chip, uint16_t(0x2232 + i), uint8_t(sda >> (8 * i)));
    for (int i = 0; i < 3; ++i) sa1_reg_write(chip, uint16_t(0x2235 + i), uint8_t(dda >> (8 * i)));
}

TEST(Sa1Dma, SourcesDestinationsAndCost) {
    sa1_fake_cart cart;
    cart.scpu(0x2226, 0x80);
    // ROM -> I-RAM: 1 wait cycle per byte.
    dma(cart.chip, 0x80, 0x008010, 0x000100, 32);
    // DCNT 0x80 is enabled, ROM source, I-RAM destination; SDA $00:8010 is ROM offset 0x10.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(cart.chip->iram[0x100 + i], fake_rom_byte(0x10 + i));
    // 32 bytes at one wait cycle each. The transfer leaves DTC at 0, sets the DMA IRQ flag and
    // moves SDA past the data: 0x8010 + 32 = 0x8030.
    EXPECT_EQ(cart.chip->wait_cycles, 32u);
    EXPECT_EQ(cart.chip->regs.dtc, 0);
    EXPECT_EQ(cart.chip->regs.dma_irq, 1);
    EXPECT_EQ(cart.chip->regs.sda, 0x008030u);
    // I-RAM -> BW-RAM: 2 per byte.
    cart.chip->wait_cycles = 0;
    // 0x86 copies I-RAM to BW-RAM at two cycles a byte, 32 x 2 = 64.
    dma(cart.chip, 0x86, 0x000100, 0x001000, 32);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(cart.bwram[0x1000 + i], fake_rom_byte(0x10 + i));
    EXPECT_EQ(cart.chip->wait_cycles, 64u);
    // BW-RAM -> I-RAM.
    dma(cart.chip, 0x81, 0x001008, 0x000400, 8);
    // 0x81 reads BW-RAM back; $1008 holds the ninth byte copied from ROM offset 0x10, which is
    // offset 0x18.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(cart.chip->iram[0x400 + i], fake_rom_byte(0x18 + i));
    // Disabled: nothing moves.
    dma(cart.chip, 0x00, 0x008000, 0x000700, 4);
    // With DCNT bit 7 clear the DDA write starts nothing, so iram[0x700] keeps its zero.
    EXPECT_EQ(cart.chip->iram[0x700], 0);
}

TEST(Sa1Dma, ZeroCountCopies65536Bytes) {
    sa1_fake_cart cart(0x20000);
    cart.scpu(0x2226, 0x80);
    // A DTC of 0 copies 65536 bytes: DDA ends just past the last byte at 0x10000, and BW-RAM
    // offset 0x10000 stays zero.
    dma(cart.chip, 0x84, 0xC00000, 0x000000, 0);
    EXPECT_EQ(cart.chip->regs.dda, 0x010000u);
    EXPECT_EQ(cart.bwram[0xFFFF], fake_rom_byte(0xFFFF));
    EXPECT_EQ(cart.bwram[0x10000], 0);
}

TEST(Sa1Bitmap, TwoAndFourBitViews) {
    sa1_fake_cart cart;
    cart.scpu(0x2226, 0x80);
    sa1_reg_write(cart.chip, 0x223F, 0x80);  // 2-bit
    // In the 2-bit view four pixels share a byte. Pixel 5 is byte 5 / 4 = 1, bits (5 % 4) x 2 =
    // 2-3, and only the low two bits of 0xFE (2) are stored, giving 0x08.
    sa1_cpu_write(cart.chip, 0x600005, 0xFE);  // pixel 5: byte 1, bits 2-3
    EXPECT_EQ(cart.bwram[1], 0x08);
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x600005), 2);
    sa1_reg_write(cart.chip, 0x223F, 0x00);  // 4-bit
    // In the 4-bit view pixel 3 is byte 1's high nibble: 0x0C lands as 0xC0 and keeps the 0x08
    // below, giving 0xC8.
    sa1_cpu_write(cart.chip, 0x600003, 0x0C);  // byte 1 high nibble
    EXPECT_EQ(cart.bwram[1], 0xC8);
    // $2225 0x81 points the SA-1's $6000 window at the bitmap view, block 1, which reads the same
    // as sa1_bitmap_read at 0x2000.
    sa1_reg_write(cart.chip, 0x2225, 0x81);  // window shows the bitmap, block 1
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x006000), sa1_bitmap_read(cart.chip, 0x2000));
}

// Planar bytes of one 8-pixel row: plane k collects bit k of each pixel.
uint8_t plane_of(const uint8_t pixels[8], int plane) {
    uint8_t out = 0;
    // Pixel 0 goes to bit 7, the leftmost place in a planar byte.
    for (int p = 0; p < 8; ++p) out |= uint8_t((pixels[p] >> plane & 1) << (7 - p));
    return out;
}

TEST(Sa1CharConversion, Type2FromBitmapRegisters) {
    for (uint8_t depth = 0; depth < 3; ++depth) {
        SCOPED_TRACE(int(depth));
        sa1_fake_cart cart;
        // Depth 0, 1 and 2 give 8, 4 and 2 planes.
        const int planes = 8 >> depth;
        sa1_reg_write(cart.chip, 0x2230, 0xA0);  // enable, conversion, type 2
        sa1_reg_write(cart.chip, 0x2231, depth);
        sa1_reg_write(cart.chip, 0x2235, 0x00);
        sa1_reg_write(cart.chip, 0x2236, 0x02);  // DDA $0200
        uint8_t rows[16][8];
        for (int row = 0; row < 16; ++row) {
            for (int p = 0; p < 8; ++p) {
                rows[row][p] = uint8_t((row * 37 + p * 11) & ((1 << planes) - 1));
                // Even rows go through $2240-$2247 and odd rows through $2248-$224F, and all
                // sixteen converted rows land in I-RAM from DDA $0200.
                sa1_reg_write(cart.chip, uint16_t(0x2240 + (row & 1) * 8 + p), rows[row][p]);
            }
        }
        for (int row = 0; row < 16; ++row) {
            // Rows 0-7 form the first tile and rows 8-15 the next, 8 x planes bytes on. Planes
            // pair up in 16-byte blocks, with plane k at (k & 1) + (k & 6) x 8 from the row's
            // start; at 4 planes, row 9 plane 3 is at 0x200 + 32 + 2 + 1 + 16 = 0x233.
            uint32_t start = 0x200 + (row & 8) * planes + (row & 7) * 2;
            for (int k = 0; k < planes; ++k)
                ASSERT_EQ(cart.chip->iram[start + (k & 1) + (k & 6) * 8], plane_of(rows[row], k))
                    << "row " << row << " plane " << k;
        }
        // After 16 rows the row counter is back at 0.
        EXPECT_EQ(cart.chip->cc2_row, 0);
    }
}

TEST(Sa1CharConversion, Type1ServesTilesFromABitmap) {
    for (uint8_t depth = 0; depth < 3; ++depth) {
        SCOPED_TRACE(int(depth));
        sa1_fake_cart cart;
        const int bpp = 8 >> depth;
        const uint32_t width_code = 1;  // two characters per line
        // Bytes per bitmap line are 16 pixels x bpp / 8: 16, 8 and 4 for depths 0-2.
        const uint32_t line_bytes = (8u << width_code) >> depth;
        const uint32_t source = 0x2000;
        auto pixel = [&](uint32_t x, uint32_t y) { return uint8_t((x * 5 + y * 3 + 1) & ((1 << bpp) - 1)); };
        // Pack a 16x16 bitmap, pixel 0 in the low bits.
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                uint32_t bit = x * uint32_t(bpp);
                // Pixel x sits at bit x x bpp of its line, low bits first; at 2 bpp, pixel 5 goes
                // to byte 1, bits 2-3.
                cart.bwram[source + y * line_bytes + bit / 8] |= uint8_t(pixel(x, y) << (bit % 8));
            }
        sa1_reg_write(cart.chip, 0x2230, 0xB0);  // enable, conversion, type 1
        sa1_reg_write(cart.chip, 0x2231, uint8_t(width_code << 2 | depth));
        for (int i = 0; i < 3; ++i) sa1_reg_write(cart.chip, uint16_t(0x2232 + i), uint8_t(source >> (8 * i)));
        sa1_reg_write(cart.chip, 0x2235, 0x00);
        sa1_reg_write(cart.chip, 0x2236, 0x03);  // DDA $0300: starts conversion
        EXPECT_EQ(cart.chip->cc1_active, 1);
        // With bit 5 of $2201 set from the S-CPU side, the running conversion makes
        // sa1_irq_to_scpu_pending report true.
        cart.scpu(0x2201, 0x20);
        EXPECT_TRUE(sa1_irq_to_scpu_pending(cart.chip));
        // A tile holds 8 rows x bpp bytes: 64, 32 or 16.
        const uint32_t tile_size = 1u << (6 - depth);
        // Read four tiles through the S-CPU window at bank $40.
        for (uint32_t tile = 0; tile < 4; ++tile) {
            uint8_t got[64];
            for (uint32_t i = 0; i < tile_size; ++i)
                got[i] = sa1_scpu_read(cart.chip, 0x40, uint16_t(source + tile * tile_size + i), 0);
            // With two characters per line, tiles 0-3 cover the 16x16 bitmap left to right, then
            // top to bottom; tile 3 starts at x 8, y 8.
            uint32_t tx = (tile & 1) * 8, ty = (tile >> 1) * 8;
            for (uint32_t r = 0; r < 8; ++r) {
                uint8_t row[8];
                for (uint32_t p = 0; p < 8; ++p) row[p] = pixel(tx + p, ty + r);
                for (int k = 0; k < bpp; ++k)
                    ASSERT_EQ(got[2 * r + (k & 1) + ((k >> 1) & 3) * 16], plane_of(row, k))
                        << "tile " << tile << " row " << r << " plane " << k;
            }
        }
        // An S-CPU write of $2231 with bit 7 set ends the conversion, after which bank $40 shows
        // raw BW-RAM again.
        cart.scpu(0x2231, 0x80);
        EXPECT_EQ(cart.chip->cc1_active, 0);
        EXPECT_EQ(sa1_scpu_read(cart.chip, 0x40, uint16_t(source), 0), cart.bwram[source]);
    }
}

}  // namespace
