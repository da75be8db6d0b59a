// CX4 as the S-CPU sees it: the window, the register file and the save chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "coprocessors/cx4/cx4.h"
#include "persist/stream/state_stream.h"

namespace {

struct Chip {
    // A chip with no ROM and no cartridge RAM; the window, register and save-chunk tests need
    // neither.
    cx4* chip = cx4_create(nullptr, 0, nullptr, 0);
    ~Chip() { cx4_free(chip); }
};

// Bit 12 is ignored, so $6005 and $7005 reach the same byte, and $7BFF is data RAM 0xBFF, its top
// byte. $6C00-$6F3F and its image at $7C00-$7F3F drop writes and read 0.
TEST(Cx4Window, DataRamRegisterFileAndTheGapBetween) {
    Chip c;
    cx4_write(c.chip, 0x6005, 0x11);
    EXPECT_EQ(cx4_read(c.chip, 0x7005), 0x11) << "bit 12 is ignored";
    cx4_write(c.chip, 0x7BFF, 0x22);
    EXPECT_EQ(c.chip->data_ram[0xBFF], 0x22);
    for (uint16_t address : {uint16_t(0x6C00), uint16_t(0x6F3F), uint16_t(0x7C00), uint16_t(0x7F3F)}) {
        cx4_write(c.chip, address, 0x55);
        EXPECT_EQ(cx4_read(c.chip, address), 0) << std::hex << address;
    }
    cx4_write(c.chip, 0x6F60, 0x9A);  // vector byte 0 through the $6F40 image
    EXPECT_EQ(cx4_read(c.chip, 0x7F60), 0x9A);
    // cx4_read_reg with 0xFFE0 reaches the same vector byte that $7F60 shows.
    EXPECT_EQ(cx4_read_reg(c.chip, 0xFFE0), 0x9A);
    EXPECT_EQ(cx4_read(c.chip, 0x5FFF), 0);
    EXPECT_EQ(cx4_ram_ptr(c.chip, 0x6BFF), &c.chip->data_ram[0xBFF]);
    // cx4_ram_ptr gives a pointer only inside the 3 KiB data RAM; the gap and addresses past the
    // window give null.
    EXPECT_EQ(cx4_ram_ptr(c.chip, 0x6C00), nullptr);
    EXPECT_EQ(cx4_ram_ptr(c.chip, 0x8000), nullptr);
    // Every host entry point checked here takes a null chip and reports 0 or false instead of
    // failing.
    EXPECT_EQ(cx4_read(nullptr, 0x6000), 0);
    EXPECT_FALSE(cx4_pending(nullptr));
    EXPECT_EQ(cx4_busy(nullptr), 0);
}

// Each GPR takes three bytes, low byte first, from $7F80. $7FEF is offset 0x2F = 47 = 15 * 3 + 2
// in the $7FC0 image, which is GPR 15 byte 2, the same byte as $7FAF. $7FB0 is offset 48, past all
// 16 registers, so it reads 0.
TEST(Cx4Window, GeneralRegistersThroughBothImages) {
    Chip c;
    cx4_write(c.chip, 0x7F80, 0x01);
    cx4_write(c.chip, 0x7F81, 0x02);
    cx4_write(c.chip, 0x7F82, 0x03);
    EXPECT_EQ(c.chip->regs.gpr[0], 0x030201u);
    cx4_write(c.chip, 0x7FEF, 0xFF);  // GPR 15, byte 2, through the $7FC0 image
    EXPECT_EQ(c.chip->regs.gpr[15], 0xFF0000u);
    EXPECT_EQ(cx4_read(c.chip, 0x7FAF), 0xFF);
    EXPECT_EQ(cx4_read(c.chip, 0x7FB0), 0);
}

TEST(Cx4Window, StatusAndControlRegisters) {
    Chip c;
    EXPECT_EQ(cx4_read(c.chip, 0x7F50), 0x33);
    EXPECT_EQ(cx4_read(c.chip, 0x7F52), 1);
    EXPECT_EQ(cx4_read(c.chip, 0x7F5E), 0x00);
    c.chip->regs.i = 1;
    EXPECT_EQ(cx4_read(c.chip, 0x7F5E), 0x02);
    cx4_write(c.chip, 0x7F55, 0);
    EXPECT_EQ(cx4_read(c.chip, 0x7F53), 0x03);
    EXPECT_EQ(cx4_read(c.chip, 0x7F58), 0x00) << "not a status image";
    cx4_write(c.chip, 0x7F5C, 0);
    EXPECT_EQ(c.chip->ctl.suspend_duration, 224);
    cx4_write(c.chip, 0x7F5D, 0);
    EXPECT_EQ(c.chip->ctl.suspend_enable, 0);
    c.chip->irq_line = 1;
    cx4_write(c.chip, 0x7F5E, 0);
    EXPECT_EQ(c.chip->regs.i, 0);
    EXPECT_EQ(cx4_busy(c.chip), 1) << "clearing I leaves the line";
    cx4_write(c.chip, 0x7F51, 1);
    EXPECT_EQ(cx4_busy(c.chip), 0);
    cx4_write(c.chip, 0x7F4C, 3);
    EXPECT_EQ(cx4_read(c.chip, 0x7F4C), 3);
    // The program page's top byte keeps only 7 bits, so 0xFF stores 0x7F00.
    cx4_write(c.chip, 0x7F4E, 0xFF);
    EXPECT_EQ(c.chip->ctl.program_page, 0x7F00);
}

// A new chip is halted, so writing $7F4F starts it at page 5, pc 0x20. Once it runs, the start,
// DMA-target and cache-select writes are only stored or dropped; nothing starts.
TEST(Cx4Window, StartAndDmaRegistersActOnlyWhileHalted) {
    Chip c;
    cx4_write(c.chip, 0x7F4D, 0x05);
    cx4_write(c.chip, 0x7F4F, 0x20);
    EXPECT_EQ(c.chip->ctl.halt, 0);
    EXPECT_EQ(c.chip->regs.pb, 5);
    EXPECT_EQ(c.chip->regs.pc, 0x20);
    cx4_write(c.chip, 0x7F4F, 0x30);  // running: stored only
    EXPECT_EQ(c.chip->ctl.program_start, 0x30);
    EXPECT_EQ(c.chip->regs.pc, 0x20);
    cx4_write(c.chip, 0x7F47, 0x12);
    EXPECT_EQ(c.chip->ctl.dma_target, 0x120000u);
    EXPECT_EQ(c.chip->ctl.dma_active, 0);
    cx4_write(c.chip, 0x7F48, 1);
    EXPECT_EQ(c.chip->ctl.cache_pending, 0);
    EXPECT_EQ(cx4_read(c.chip, 0x7F53) & 0x40, 0x40) << "running";
}

// Every block and field gets a value that can be told apart, so the fixed offsets below locate
// them. Each cache page is 256 16-bit words, so cache[1][255] is bytes 1022-1023. Data RAM begins
// at 1024, and its 3072 bytes put the registers at 4096.
TEST(Cx4Chunk, LayoutAndRoundTrip) {
    Chip c;
    cx4* chip = c.chip;
    chip->cache[1][255] = 0xBEEF;
    chip->data_ram[0] = 0x42;
    chip->regs.pb = 0x1234;
    chip->regs.a = 0xABCDEF;
    chip->regs.mul = 0x123456789ABCull;
    chip->regs.gpr[0] = 0x010203;
    chip->ctl.lock = 1;
    chip->ctl.vectors[0] = 0x77;
    chip->ctl.dma_active = 1;
    chip->ctl.bus_address = 0x706050;
    chip->stack[0] = 0x7FFFFF;
    chip->irq_line = 1;
    chip->cycle_budget = -5;
    chip->clock_remainder = 999;
    std::vector<uint8_t> bytes(cx4_chunk_size);
    state_buffer_stream out = state_buffer_stream_make(bytes.data(), bytes.size(), 0, true);
    cx4_serialize(chip, &out.ops);
    ASSERT_EQ(out.error, 0);
    ASSERT_EQ(out.position, cx4_chunk_size);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    EXPECT_EQ(bytes[1022] | bytes[1023] << 8, 0xBEEF);
    EXPECT_EQ(bytes[1024], 0x42);
    EXPECT_EQ(bytes[4096] | bytes[4097] << 8, 0x1234);
    EXPECT_EQ(u32(4104), 0xABCDEFu);
    // Only mul's low 32 bits are checked here; the round-trip below compares all of regs byte for
    // byte.
    EXPECT_EQ(u32(4112), 0x56789ABCu);
    EXPECT_EQ(u32(4140), 0x010203u);
    EXPECT_EQ(bytes[4208], 1);
    EXPECT_EQ(bytes[4210], 0);  // IRQ disable
    EXPECT_EQ(bytes[4209], 1);  // halt at power-on
    EXPECT_EQ(bytes[4212], 0x77);
    EXPECT_EQ(bytes[4244], 3);  // ROM wait
    EXPECT_EQ(bytes[4268], 1);
    EXPECT_EQ(u32(4288), 0x706050u);
    EXPECT_EQ(u32(4292), 0x7FFFFFu);
    EXPECT_EQ(bytes[4324], 1);
    int64_t budget;
    // The budget starts at offset 4325, which is not a multiple of 8, so it is read with memcpy.
    std::memcpy(&budget, &bytes[4325], 8);
    EXPECT_EQ(budget, -5);
    EXPECT_EQ(u32(4333), 999u);

    Chip copy;
    state_buffer_stream in = state_buffer_stream_make(bytes.data(), bytes.size(), 0, false);
    cx4_serialize(copy.chip, &in.ops);
    EXPECT_EQ(in.error, 0);
    // The load into a second chip must reproduce the cache, regs and ctl blocks byte for byte,
    // plus the negative cycle budget.
    EXPECT_EQ(std::memcmp(copy.chip->cache, chip->cache, sizeof chip->cache), 0);
    EXPECT_EQ(std::memcmp(&copy.chip->regs, &chip->regs, sizeof chip->regs), 0);
    EXPECT_EQ(std::memcmp(&copy.chip->ctl, &chip->ctl, sizeof chip->ctl), 0);
    EXPECT_EQ(copy.chip->cycle_budget, -5);
}

}  // namespace
