// Register decoding, data ports with their address steps and latches, and
// the values read back from $2134-$213F.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ppu_core_fixture.h"
#include "runtime/system/snes_system.h"

namespace {

// The VRAM address after each half of one data-port write, for one $2115 value.
struct vmain_case {
    uint8_t vmain;
    uint16_t after_low;   // address after the $2118 write
    uint16_t after_high;  // after the following $2119 write
};

// The low two bits of $2115 choose a step of 1, 32 or 128, where 3 also steps 128. Bit 7 moves the
// step from the $2118 write to the $2119 write. For example, 0x81 leaves 0x1000 after the low byte
// and reaches 0x1020 after the high byte.
TEST(ppu_ports, vram_data_port_address_steps) {
    const vmain_case cases[] = {
        {0x00, 0x1001, 0x1001}, {0x01, 0x1020, 0x1020}, {0x02, 0x1080, 0x1080}, {0x03, 0x1080, 0x1080},
        {0x80, 0x1000, 0x1001}, {0x81, 0x1000, 0x1020}, {0x82, 0x1000, 0x1080}, {0x83, 0x1000, 0x1080},
    };
    for (const vmain_case& c : cases) {
        SCOPED_TRACE(c.vmain);
        ppu_owner p;
        ppu_write(p.p, 0x15, c.vmain);
        ppu_write_pair(p.p, 0x16, 0x1000);
        ppu_write(p.p, 0x18, 0x34);
        EXPECT_EQ(p->vram_addr, c.after_low);
        ppu_write(p.p, 0x19, 0x12);
        EXPECT_EQ(p->vram_addr, c.after_high);
        // Stepping after the low byte sends the high byte to the next word.
        EXPECT_EQ(p->vram[0x1000] & 0xFF, 0x34);
        EXPECT_EQ(p->vram[c.after_low] >> 8, 0x12);
        // Two byte writes count as two changes.
        EXPECT_EQ(p->vram_changes, 2u);
    }
}

// Bits 2-3 of $2115 select translations 1, 2 and 3. The cases show these rotate the low 8, 9 or 10
// address bits left by 3: 0x0020 becomes 0x0001 and 0x0001 becomes 0x0008 under 1. The upper bits
// stay, so 0xAB21 becomes 0xAB09.
TEST(ppu_ports, vram_address_translation) {
    struct remap_case {
        uint8_t translation;
        uint16_t address;
        uint16_t translated;
    };
    const remap_case cases[] = {
        {0, 0x1234, 0x1234}, {1, 0x00FF, 0x00FF}, {1, 0x0001, 0x0008}, {1, 0x0020, 0x0001},
        {1, 0xAB21, 0xAB09}, {2, 0x0040, 0x0001}, {2, 0x0001, 0x0008}, {2, 0x01FF, 0x01FF},
        {3, 0x0080, 0x0001}, {3, 0x0001, 0x0008}, {3, 0xFC00 | 0x3FF, 0xFFFF},
    };
    for (const remap_case& c : cases) {
        SCOPED_TRACE(c.address);
        ppu_owner p;
        ppu_write(p.p, 0x15, uint8_t(c.translation << 2));
        ppu_write_pair(p.p, 0x16, c.address);
        EXPECT_EQ(ppu_vram_addr(p.p), c.translated);
    }
    EXPECT_EQ(ppu_vram_addr(nullptr), 0);
}

// Writing the address loads the prefetch from word 0x2000. Reads alternate between $2139 and
// $213A.
TEST(ppu_ports, vram_reads_return_the_prefetch_then_reload) {
    ppu_owner p;
    for (int i = 0; i < 4; i++) p->vram[0x2000 + i] = uint16_t(0x1100 * (i + 1) + i);
    ppu_write(p.p, 0x15, 0x80);  // step after the high byte
    ppu_write_pair(p.p, 0x16, 0x2000);
    EXPECT_EQ(p->vram_prefetch, 0x1100);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 6; i++) bytes.push_back(ppu_read(p.p, 0x39 + (i & 1)));
    // The reload reads the address before it steps, so the first word comes twice.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x11, 0x00, 0x11, 0x01, 0x22}));
    EXPECT_EQ(p->vram_addr, 0x2003);

    ppu_write(p.p, 0x15, 0x00);  // step after the low byte
    ppu_write_pair(p.p, 0x16, 0x2000);
    // With the step after the low byte, reading $2139 steps once.
    EXPECT_EQ(ppu_read(p.p, 0x39), 0x00);
    EXPECT_EQ(p->vram_addr, 0x2001);
    EXPECT_EQ(ppu_read(p.p, 0x3A), 0x11);  // the high read does not step
    EXPECT_EQ(p->vram_addr, 0x2001);
}

// The address register holds 0xFFFF, yet the write lands at 0x7FFF and the step wraps to 0.
TEST(ppu_ports, vram_write_address_wraps_to_15_bits) {
    ppu_owner p;
    ppu_write_pair(p.p, 0x16, 0xFFFF);
    ppu_write(p.p, 0x15, 0x80);
    ppu_write_pair(p.p, 0x18, 0xBEEF);
    EXPECT_EQ(p->vram[0x7FFF], 0xBEEF);
    EXPECT_EQ(p->vram_addr, 0x0000);
}

// Stores at the address without its top bit, ignoring the translation, and steps by 32 once. The
// register keeps bit 15, so it reads 0x8030.
TEST(ppu_ports, bus_word_store_writes_one_word_and_steps_once) {
    ppu_owner p;
    ppu_write(p.p, 0x15, 0x05);  // step 32, translation 1: ignored by the word path
    ppu_write_pair(p.p, 0x16, 0x8010);
    ppu_vram_store_word(p.p, 0xCAFE);
    EXPECT_EQ(p->vram[0x0010], 0xCAFE);
    EXPECT_EQ(p->vram_addr, 0x8030);
    EXPECT_EQ(p->vram_changes, 1u);
}

// 256 double writes fill the low table, one change per word, and then switch to the high table.
// 512 bytes there wrap around the 32 bytes 16 times and return to the low table at address 0.
TEST(ppu_ports, oam_low_table_then_high_table_and_back) {
    ppu_owner p;
    ppu_write(p.p, 0x02, 0);
    ppu_write(p.p, 0x03, 0);
    for (int i = 0; i < 256; i++) ppu_write_word(p.p, 0x04, uint16_t(i * 3));
    EXPECT_EQ(p->oam[0], 0);
    EXPECT_EQ(p->oam[255], 765);
    EXPECT_EQ(p->oam_table, 1);
    EXPECT_EQ(p->oam_changes, 256u);
    for (int i = 0; i < 512; i++) ppu_write(p.p, 0x04, uint8_t(i));
    // Each high-table byte was written 16 times; the last pass wrote 480..511.
    for (int i = 0; i < 32; i++) EXPECT_EQ(p->oam_high[i], uint8_t(480 + i)) << i;
    EXPECT_EQ(p->oam_table, 0);
    EXPECT_EQ(p->oam_addr, 0);
    EXPECT_EQ(p->oam_changes, 256u + 512u);
}

// From word address 0xFF in the low table, two reads give the low and then the high byte of
// oam[255] and move to the high table. With bit 0 of $2103 set, address 0xFF starts the high table
// at byte 30. After byte 31, reading wraps back to the low table with phase 0.
TEST(ppu_ports, oam_reads_follow_the_write_sequencing) {
    ppu_owner p;
    for (int i = 0; i < 256; i++) p->oam[i] = uint16_t(0xA000 + i);
    for (int i = 0; i < 32; i++) p->oam_high[i] = uint8_t(0x40 + i);
    ppu_write(p.p, 0x02, 0xFF);
    ppu_write(p.p, 0x03, 0x00);
    EXPECT_EQ(ppu_read(p.p, 0x38), 0xFF);
    EXPECT_EQ(ppu_read(p.p, 0x38), 0xA0);
    EXPECT_EQ(p->oam_table, 1);
    EXPECT_EQ(ppu_read(p.p, 0x38), 0x40);
    EXPECT_EQ(ppu_read(p.p, 0x38), 0x41);
    EXPECT_EQ(p->oam_addr, 1);
    // $2103 bit 0 selects the high table directly.
    ppu_write(p.p, 0x02, 0xFF);
    ppu_write(p.p, 0x03, 0x01);
    EXPECT_EQ(ppu_read(p.p, 0x38), 0x40 + 30);
    EXPECT_EQ(ppu_read(p.p, 0x38), 0x40 + 31);
    EXPECT_EQ(p->oam_table, 0);
    EXPECT_EQ(p->oam_phase, 0);
}

// Entry 255 keeps all 16 bits written, and the address wraps to 0. Reading gives the low byte and
// then the high byte with bit 15 cleared, and the two reads wrap the address to 0 again.
TEST(ppu_ports, cgram_keeps_bit_15_and_reads_it_back_cleared) {
    ppu_owner p;
    ppu_write(p.p, 0x21, 0xFF);
    ppu_write_word(p.p, 0x22, 0xFFFF);
    EXPECT_EQ(p->cgram[255], 0xFFFF);
    EXPECT_EQ(p->cgram_addr, 0);  // wrapped
    ppu_write(p.p, 0x21, 0xFF);
    EXPECT_EQ(ppu_read(p.p, 0x3B), 0xFF);
    EXPECT_EQ(ppu_read(p.p, 0x3B), 0x7F);
    EXPECT_EQ(p->cgram_addr, 0);
}

// Each write must land at a fixed byte offset in the register block. Writes to neighbouring
// indexes fill different bytes of one wider field, such as 0x0B and 0x0C at offset 10.
TEST(ppu_ports, register_fields_of_plain_writes) {
    struct field_case {
        uint16_t index;
        uint8_t value;
        size_t offset;  // in the register block
        uint32_t expected;
        int width;
    };
    const field_case cases[] = {
        {0x00, 0x8F, 0, 0x8F, 1},        {0x01, 0x63, 1, 0x63, 1},        {0x05, 0x19, 4, 0x19, 1},
        {0x08, 0x7C, 7, 0x7C, 1},        {0x0B, 0x21, 10, 0x0021, 2},     {0x0C, 0x43, 10, 0x4300, 2},
        {0x1A, 0xC1, 12, 0xC1, 1},       {0x33, 0x4D, 13, 0x4D, 1},       {0x23, 0x12, 48, 0x000012, 4},
        {0x24, 0x34, 48, 0x003400, 4},   {0x25, 0x56, 48, 0x560000, 4},   {0x28, 0x99, 54, 0x99, 1},
        {0x2A, 0xE4, 56, 0x00E4, 2},     {0x2B, 0x0B, 56, 0x0B00, 2},     {0x2C, 0x13, 58, 0x13, 1},
        {0x2D, 0x04, 59, 0x04, 1},       {0x2E, 0x11, 60, 0x11, 1},       {0x2F, 0x02, 61, 0x02, 1},
        {0x30, 0x32, 63, 0x32, 1},       {0x31, 0xA1, 62, 0xA1, 1},
    };
    for (const field_case& c : cases) {
        SCOPED_TRACE(c.index);
        ppu_owner p;
        ppu_write(p.p, 0x2100 | c.index, c.value);  // the whole address works too
        const uint8_t* block = reinterpret_cast<const uint8_t*>(&p->regs);
        uint32_t got = 0;
        // Joins the field's bytes low byte first.
        for (int i = 0; i < c.width; i++) got |= uint32_t(block[c.offset + i]) << (8 * i);
        EXPECT_EQ(got, c.expected);
    }
}

// BG1HOFS keeps 10 bits, while the Mode 7 copy of the same writes keeps 13: 0x1234 becomes 0x234
// for vofs but stays whole for m7vofs.
TEST(ppu_ports, scroll_pairs_and_mode7_latch) {
    ppu_owner p;
    ppu_write(p.p, 0x0D, 0xFF);  // BG1HOFS low
    ppu_write(p.p, 0x0D, 0x03);  // high
    EXPECT_EQ(p->regs.hofs[0], 0x3FF);
    EXPECT_EQ(p->regs.m7hofs, 0x03FF);
    ppu_write(p.p, 0x0E, 0x34);
    ppu_write(p.p, 0x0E, 0x12);
    EXPECT_EQ(p->regs.vofs[0], 0x234);
    EXPECT_EQ(p->regs.m7vofs, 0x1234);
    // BG2HOFS: bits 3-7 of the low byte come from the previous byte written.
    ppu_write(p.p, 0x0F, 0xAD);
    ppu_write(p.p, 0x0F, 0x01);
    // Evaluates to 0x1AD.
    EXPECT_EQ(p->regs.hofs[1], (0x01 << 8 | (0xAD & ~7) | (0xAD & 7)) & 0x3FF);
    ppu_write(p.p, 0x1B, 0x00);
    ppu_write(p.p, 0x1B, 0x80);
    EXPECT_EQ(p->regs.m7a, int16_t(0x8000));
    ppu_write(p.p, 0x1F, 0xFF);
    ppu_write(p.p, 0x1F, 0xFF);
    EXPECT_EQ(p->regs.m7x, 0x1FFF);
}

// m7a as a signed 16-bit value times the last byte written to $201C as a signed 8-bit value. The
// 24-bit product reads from $2134 to $2136, low byte first, so -1 * 1 reads 0xFFFFFF. The 0x55
// written first does not count.
TEST(ppu_ports, multiply_result_of_m7a_by_m7b_high_byte) {
    struct product_case {
        int16_t a;
        int8_t b;
    };
    const product_case cases[] = {{0x0100, 2}, {-1, 1}, {0x7FFF, -128}, {-32768, -128}, {1234, -3}};
    for (const product_case& c : cases) {
        ppu_owner p;
        ppu_write_word(p.p, 0x1B, uint16_t(c.a));
        ppu_write(p.p, 0x1C, 0x55);
        ppu_write(p.p, 0x1C, uint8_t(c.b));
        const uint32_t expected = uint32_t(int32_t(c.a) * c.b) & 0xFFFFFF;
        const uint32_t got = ppu_read(p.p, 0x34) | ppu_read(p.p, 0x35) << 8 | ppu_read(p.p, 0x36) << 16;
        EXPECT_EQ(got, expected) << c.a << " x " << int(c.b);
    }
}

// Bits 5-7 choose which components take the 5-bit value. 0x40 with 5 sets green only, leaving red
// and blue at 31, and with no bit set nothing changes.
TEST(ppu_ports, fixed_colour_components) {
    ppu_owner p;
    ppu_write(p.p, 0x32, 0xE0 | 0x1F);
    EXPECT_EQ(p->regs.fixed_colour, 0x7FFF);
    ppu_write(p.p, 0x32, 0x40 | 0x05);
    EXPECT_EQ(p->regs.fixed_colour, 0x7C1F | 5 << 5);
    ppu_write(p.p, 0x32, 0x00 | 0x1F);  // no component selected
    EXPECT_EQ(p->regs.fixed_colour, 0x7C1F | 5 << 5);
}

// Writes to indexes 0x34-0xFF must leave every byte of the PPU unchanged.
TEST(ppu_ports, write_only_and_unknown_indexes) {
    ppu_owner p;
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(p.p), reinterpret_cast<uint8_t*>(p.p) + sizeof(ppu));
    for (uint16_t index = 0x34; index <= 0xFF; index++) ppu_write(p.p, index, 0xFF);
    EXPECT_EQ(std::memcmp(before.data(), p.p, sizeof(ppu)), 0);
    // Reads of the write-only registers and of indexes past $3F give 0.
    for (uint16_t index = 0x00; index <= 0x33; index++) EXPECT_EQ(ppu_read(p.p, index), 0) << index;
    for (uint16_t index = 0x40; index <= 0xFF; index++) EXPECT_EQ(ppu_read(p.p, index), 0) << index;
    EXPECT_EQ(ppu_read(nullptr, 0x3F), 0);
}

// A fresh PPU reads 0x01 and 0x03. time_over and range_over set bits 7 and 6 of $213E, and field
// sets bit 7 of $213F.
TEST(ppu_ports, status_reads) {
    ppu_owner p;
    EXPECT_EQ(ppu_read(p.p, 0x3E), 0x01);
    EXPECT_EQ(ppu_read(p.p, 0x3F), 0x03);
    p->time_over = 1;
    p->range_over = 1;
    p->field = 1;
    EXPECT_EQ(ppu_read(p.p, 0x3E), 0xC1);
    EXPECT_EQ(ppu_read(p.p, 0x3F), 0x83);
}

class ppu_ports_counters : public system_ppu_test {};

// Reading $2137 latches both counters, and hpos 1000 latches as 250. $213D then gives the low byte
// of 261 followed by its high bit.
TEST_F(ppu_ports_counters, latch_and_byte_order) {
    sys->hpos = 1000;
    sys->vpos = 261;
    EXPECT_EQ(ppu_read(p, 0x37), 0);
    EXPECT_EQ(p->hcount_latched, 250);
    EXPECT_EQ(p->vcount_latched, 261);
    EXPECT_EQ(ppu_read(p, 0x3C), 250);
    EXPECT_EQ(ppu_read(p, 0x3D), 261 & 0xFF);
    EXPECT_EQ(ppu_read(p, 0x3D), 1);  // high bit of 261
    // A new latch resets the byte order of both counters.
    EXPECT_EQ(ppu_read(p, 0x37), 0);
    EXPECT_EQ(ppu_read(p, 0x3D), 261 & 0xFF);
    EXPECT_EQ(ppu_read(p, 0x3F) & 0x40, 0x40);
    // So does STAT78, which also clears the latched flag.
    EXPECT_EQ(ppu_read(p, 0x3D), 261 & 0xFF);
    EXPECT_EQ(ppu_read(p, 0x3F) & 0x40, 0);
}

// Bits 0 and 2 of $2133 are latched for interlace and overscan. The vblank reload restores the
// address and table last written to $2102/$2103, undoing both the $2104 write and the direct
// change to 0x77.
TEST(ppu_ports, frame_start_latches) {
    ppu_owner p;
    ppu_write(p.p, 0x33, 0x05);
    ppu_write(p.p, 0x02, 0x20);
    ppu_write(p.p, 0x03, 0x01);
    ppu_write(p.p, 0x04, 0x11);
    p->oam_addr = 0x77;
    p->oam_table = 0;
    ppu_latch_overscan(p.p);
    ppu_vblank_reload(p.p);
    EXPECT_EQ(p->overscan_latch, 1);
    EXPECT_EQ(p->interlace_latch, 1);
    EXPECT_EQ(p->oam_addr, 0x20);
    EXPECT_EQ(p->oam_table, 1);
    EXPECT_EQ(p->oam_phase, 0);
    // In forced blank the OAM address stays.
    ppu_write(p.p, 0x00, 0x80);
    p->oam_addr = 0x77;
    ppu_vblank_reload(p.p);
    EXPECT_EQ(p->oam_addr, 0x77);
}

}  // namespace
