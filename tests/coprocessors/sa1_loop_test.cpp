// Loops that the run loop takes in whole turns must end exactly where
// stepping one instruction at a time ends: one catch-up call of a whole
// stretch (where turns are skipped) against catch-ups of one master cycle
// each (a single step per call, nothing to skip).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "persist/stream/state_stream.h"
#include "tests/coprocessors/sa1_fake_rom.h"

namespace {

std::vector<uint8_t> chunk(sa1* chip) {
    std::vector<uint8_t> bytes(sa1_chunk_size);
    state_buffer_stream s = state_buffer_stream_make(bytes.data(), bytes.size(), 0, true);
    sa1_serialize(chip, &s.ops);
    EXPECT_EQ(s.error, 0);
    return bytes;
}

struct loop_case {
    const char* name;
    uint16_t at;  // where the program starts, at $00:(0x8000 + at)
    std::initializer_list<uint8_t> code;
    uint8_t counter = 0;  // I-RAM byte the program counts in, if any
};

// Every program first makes I-RAM writable: LDA #$FF; STA $222A.
const loop_case cases[] = {
    {"branch to itself", 0, {0x80, 0xFE}},
    {"branch to itself across a page", 0xF6, {0xEA, 0xEA, 0xEA, 0xEA, 0x80, 0xFE}},
    {"jump to itself", 0, {0x4C, 0x05, 0x80}},
    {"I-RAM flag poll", 0, {0xA5, 0x10, 0xF0, 0xFC, 0x80, 0xFE}},              // LDA $10; BEQ; BRA *
    {"WAI with nothing pending", 0, {0xCB, 0x80, 0xFD}},                        // WAI; BRA
    {"delay loop", 0, {0xA2, 0x00, 0xCA, 0xD0, 0xFD, 0xE6, 0x21, 0x80, 0xF7}, 0x21},  // LDX #0; DEX; BNE; INC $21
    {"writing loop", 0, {0xE6, 0x20, 0x80, 0xFC}, 0x20},                            // INC $20; BRA
    // TMC: H match at HCNT 100; poll $2301 for the timer flag, then count.
    {"timer flag poll",
     0,
     {0xA9, 0x01, 0x8D, 0x10, 0x22, 0xA9, 0x64, 0x8D, 0x12, 0x22,  // TMC, HCNT
      0xAD, 0x01, 0x23, 0x29, 0x40, 0xF0, 0xF9,                    // loop: LDA $2301; AND #$40; BEQ loop
      0xE6, 0x22, 0xA9, 0x40, 0x8D, 0x0B, 0x22, 0x80, 0xF0},
     0x22},       // INC $22; clear the flag; BRA loop
    // V match at line 3 with the timer IRQ enabled; the handler counts.
    {"timer IRQ over a branch to itself",
     0,
     {0xA9, 0x40, 0x8D, 0x0A, 0x22, 0xA9, 0x02, 0x8D, 0x10, 0x22, 0xA9, 0x03, 0x8D, 0x14, 0x22, 0x58, 0x80, 0xFE},
     0x40},
    // Latch the timer; wait for line 5 in the latched V count, then count.
    {"timer latch poll", 0, {0xAD, 0x02, 0x23, 0xAD, 0x04, 0x23, 0xC9, 0x05, 0xD0, 0xF6, 0xE6, 0x23, 0x80, 0xFE}, 0x23},
    {"bit stream poll", 0, {0xA9, 0x83, 0x8D, 0x58, 0x22, 0xAD, 0x0D, 0x23, 0x80, 0xFB}},
};

void load_loop_case(sa1_fake_cart& cart, const loop_case& c) {
    cart.code(c.at, {0xA9, 0xFF, 0x8D, 0x2A, 0x22});
    cart.code(uint16_t(c.at + 5), c.code);
    // Timer IRQ handler at $8200: INC $0040; LDA #$40; STA $220B; RTI
    cart.code(0x200, {0xEE, 0x40, 0x00, 0xA9, 0x40, 0x8D, 0x0B, 0x22, 0x40});
    cart.scpu(0x2203, uint8_t(c.at));
    cart.scpu(0x2204, uint8_t(0x80 + (c.at >> 8)));
    cart.scpu(0x2207, 0x00);
    cart.scpu(0x2208, 0x82);
    cart.scpu(0x2200, 0x00);
}

TEST(Sa1Loop, TurnsTakenAtOnceEndWhereSteppingEnds) {
    // A long stretch, short ones that end at every point of a short turn,
    // then the S-CPU answers the poll and a last long stretch.
    const uint64_t stretches[] = {1364 * 262 + 4321, 29, 31, 37, 41, 43, 47, 1364 * 262};
    for (const loop_case& c : cases) {
        SCOPED_TRACE(c.name);
        sa1_fake_cart stepped, whole, pieces;
        for (sa1_fake_cart* cart : {&stepped, &whole, &pieces}) load_loop_case(*cart, c);
        for (uint64_t stretch : stretches) {
            SCOPED_TRACE(testing::Message() << "clock " << stepped.chip->clock);
            if (stretch == stretches[7])
                for (sa1_fake_cart* cart : {&stepped, &whole, &pieces}) cart->chip->iram[0x10] = 1;
            const uint64_t target = stepped.chip->clock + stretch;
            while (stepped.chip->clock < target) sa1_run(stepped.chip, stepped.chip->clock + 1);
            sa1_run(whole.chip, target);
            for (int calls = 0; calls < 1000 && pieces.chip->clock < target; ++calls)
                sa1_run(pieces.chip, std::min(target, pieces.chip->clock + 997));
            EXPECT_EQ(chunk(whole.chip), chunk(stepped.chip));
            EXPECT_EQ(chunk(pieces.chip), chunk(stepped.chip));
            EXPECT_EQ(whole.bwram, stepped.bwram);
        }
        EXPECT_GT(stepped.chip->insn_count, 10000u);
        if (c.counter != 0) {
            EXPECT_GT(stepped.chip->iram[c.counter], 0);
        }
    }
}

}  // namespace
