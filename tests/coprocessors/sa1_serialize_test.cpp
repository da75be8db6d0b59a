#include <gtest/gtest.h>

#include <vector>

#include "persist/stream/state_stream.h"
#include "tests/coprocessors/sa1_fake_rom.h"

namespace {

std::vector<uint8_t> save_chunk(sa1* chip) {
    std::vector<uint8_t> bytes(sa1_chunk_size + 16);
    state_buffer_stream s = state_buffer_stream_make(bytes.data(), bytes.size(), 0, true);
    sa1_serialize(chip, &s.ops);
    EXPECT_EQ(s.error, 0);
    bytes.resize(s.position);
    return bytes;
}

void load_chunk(sa1* chip, std::vector<uint8_t>& bytes) {
    state_buffer_stream s = state_buffer_stream_make(bytes.data(), bytes.size(), 0, false);
    sa1_serialize(chip, &s.ops);
    EXPECT_EQ(s.error, 0);
}

// A busy SA-1: each pass multiplies, accumulates, reads the bit stream,
// copies ROM to BW-RAM by DMA and stores a running counter.
void busy_program(sa1_fake_cart& cart) {
    cart.code(0, {
                     0xA9, 0xFF, 0x8D, 0x2A, 0x22,  // LDA #$FF; STA $222A
                     0xA9, 0x80, 0x8D, 0x27, 0x22,  // LDA #$80; STA $2227 (CBWE)
                     0xA9, 0x81, 0x8D, 0x10, 0x22,  // TMC: linear, H match
                     0xA9, 0x84, 0x8D, 0x30, 0x22,  // DCNT: DMA on, ROM -> BW-RAM
                     0xA9, 0x83, 0x8D, 0x58, 0x22,  // VBD: auto, 3 bits
                     // loop ($8019):
                     0xEE, 0x00, 0x00,              // INC $0000
                     0xAD, 0x00, 0x00,              // LDA $0000
                     0x8D, 0x51, 0x22,              // STA $2251
                     0x8D, 0x53, 0x22,              // STA $2253
                     0x9C, 0x54, 0x22,              // STZ $2254 (multiply)
                     0xAD, 0x0D, 0x23,              // LDA $230D (bit stream)
                     0x8D, 0x01, 0x00,              // STA $0001
                     0xA9, 0x10, 0x8D, 0x38, 0x22,  // DTC = 16
                     0x9C, 0x37, 0x22,              // STZ $2237 (DDA bank: runs DMA)
                     0x80, 0xE1,                    // BRA loop
                 });
}

TEST(Sa1Serialize, ChunkIs2238Bytes) {
    sa1_fake_cart cart;
    EXPECT_EQ(save_chunk(cart.chip).size(), sa1_chunk_size);
}

TEST(Sa1Serialize, SaveMidRunAndLoadGivesIdenticalResults) {
    sa1_fake_cart a, b;
    busy_program(a);
    busy_program(b);
    a.start(123457);
    std::vector<uint8_t> chunk = save_chunk(a.chip);
    std::vector<uint8_t> bwram = a.bwram;
    a.run(500000);
    std::vector<uint8_t> after_a = save_chunk(a.chip);

    b.bwram = bwram;
    load_chunk(b.chip, chunk);
    b.run(500000);
    EXPECT_EQ(save_chunk(b.chip), after_a);
    EXPECT_EQ(b.bwram, a.bwram);
    EXPECT_GT(a.chip->insn_count, 10000u);
}

// The SA-1's run path keeps its CPU record between runs: STP holds across
// runs, the S-CPU's NMI and IRQ and a load of a chunk saved while stopped;
// the CCNT reset starts the program again.
TEST(Sa1Serialize, StpHoldsThroughRunsInterruptsAndALoadUntilTheCcntReset) {
    sa1_fake_cart cart;
    // LDA #$FF; STA $222A; LDA #$90; STA $220A (IRQ, NMI); CLI; INC $0021; STP; INC $0022; BRA *
    cart.code(0, {0xA9, 0xFF, 0x8D, 0x2A, 0x22, 0xA9, 0x90, 0x8D, 0x0A, 0x22, 0x58, 0xEE, 0x21, 0x00, 0xDB, 0xEE,
                  0x22, 0x00, 0x80, 0xFE});
    // Both handlers at $8100: INC $0030; LDA #$90; STA $220B (clear both); RTI
    cart.code(0x100, {0xEE, 0x30, 0x00, 0xA9, 0x90, 0x8D, 0x0B, 0x22, 0x40});
    cart.scpu(0x2205, 0x00);
    cart.scpu(0x2206, 0x81);
    cart.scpu(0x2207, 0x00);
    cart.scpu(0x2208, 0x81);
    cart.start(2000);
    ASSERT_EQ(cart.chip->iram[0x21], 1);
    ASSERT_EQ(cart.chip->cpu->stopped, 1);
    std::vector<uint8_t> chunk = save_chunk(cart.chip);
    cart.scpu(0x2200, 0x90);
    for (int k = 0; k < 4; k++) cart.run(5000);
    load_chunk(cart.chip, chunk);
    cart.run(5000);
    EXPECT_EQ(cart.chip->cpu->stopped, 1);
    EXPECT_EQ(cart.chip->iram[0x22], 0);
    EXPECT_EQ(cart.chip->iram[0x30], 0) << "an interrupt woke the stopped SA-1";

    cart.scpu(0x2200, 0x20);
    cart.scpu(0x2200, 0x00);
    cart.run(2000);
    EXPECT_EQ(cart.chip->iram[0x21], 2) << "the CCNT reset did not restart the program";
    EXPECT_EQ(cart.chip->cpu->stopped, 1);
}

TEST(Sa1Serialize, DamagedChunkLoadsIntoRangeAndRuns) {
    sa1_fake_cart cart;
    std::vector<uint8_t> junk(sa1_chunk_size, 0xFF);
    load_chunk(cart.chip, junk);
    EXPECT_LE(cart.chip->regs.cdma_depth, 2);
    EXPECT_LE(cart.chip->regs.cdma_chars, 5);
    EXPECT_LE(cart.chip->regs.bwpa, 15);
    EXPECT_LE(cart.chip->regs.vbr_bit, 7);
    EXPECT_LT(cart.chip->timer_h, 2048u);
    // Every unit still works from the loaded values.
    cart.chip->cpu->stopped = 0;
    cart.chip->regs.ccnt_reset = 0;
    cart.chip->regs.ccnt_wait = 0;
    cart.run(5000);
    sa1_cpu_read(cart.chip, 0x230D);
    sa1_cc1_read(cart.chip, 0);
    sa1_cc2_row(cart.chip);
    sa1_bwram_write(cart.chip, 0x100, 1);
    sa1_timer_advance(cart.chip, 100000);
}

TEST(Sa1Serialize, NullArgumentsDoNothing) {
    sa1_fake_cart cart;
    sa1_serialize(nullptr, nullptr);
    sa1_serialize(cart.chip, nullptr);
}

}  // namespace
