#include <gtest/gtest.h>

#include "tests/coprocessors/sa1_fake_rom.h"

namespace {

// LDA #$FF; STA $222A (I-RAM writable); then `rest`.
void program(sa1_fake_cart& cart, std::initializer_list<uint8_t> rest) {
    cart.code(0, {0xA9, 0xFF, 0x8D, 0x2A, 0x22});
    cart.code(5, rest);
}

TEST(Sa1Cpu, MessagesAndIrqToTheScpu) {
    sa1_fake_cart cart;
    // LDA $2301 (message from the S-CPU); STA $0010; LDA #$85; STA $2209; BRA *
    program(cart, {0xAD, 0x01, 0x23, 0x8D, 0x10, 0x00, 0xA9, 0x85, 0x8D, 0x09, 0x22, 0x80, 0xFE});
    cart.scpu(0x2201, 0x80);
    cart.scpu(0x2200, 0x26);  // held, message 6
    cart.start(400);          // release clears the message
    EXPECT_EQ(cart.chip->iram[0x10], 0x00);
    EXPECT_EQ(cart.scpu_read(0x2300), 0x85);
    EXPECT_TRUE(sa1_irq_to_scpu_pending(cart.chip));
}

TEST(Sa1Cpu, IrqFromScpuUsesCivAndIsTakenOncePerRequest) {
    sa1_fake_cart cart;
    // Main: LDA #$80; STA $220A (IRQ enable); CLI; loop: INC $0021; BRA loop
    program(cart, {0xA9, 0x80, 0x8D, 0x0A, 0x22, 0x58, 0xEE, 0x21, 0x00, 0x80, 0xFB});
    // Handler at $8100: INC $0030; LDA #$80; STA $220B; RTI
    cart.code(0x100, {0xEE, 0x30, 0x00, 0xA9, 0x80, 0x8D, 0x0B, 0x22, 0x40});
    cart.scpu(0x2207, 0x00);
    cart.scpu(0x2208, 0x81);
    cart.start(2000);
    EXPECT_EQ(cart.chip->iram[0x30], 0);
    const uint16_t sp = cart.chip->cpu->sp;
    cart.scpu(0x2200, 0x80);
    cart.run(2000);
    EXPECT_EQ(cart.chip->iram[0x30], 1);
    EXPECT_GT(cart.chip->iram[0x21], 10);
    EXPECT_EQ(cart.chip->cpu->sp, sp) << "the handler returned";
    cart.scpu(0x2200, 0x80);
    cart.run(2000);
    EXPECT_EQ(cart.chip->iram[0x30], 2);
}

TEST(Sa1Cpu, MaskedIrqLeavesTheBrkVectorAlone) {
    sa1_fake_cart cart;
    // SEI; LDA #$80; STA $220A; BRK; (signature byte)
    program(cart, {0x78, 0xA9, 0x80, 0x8D, 0x0A, 0x22, 0x00, 0x00});
    cart.code(0x100, {0xEE, 0x50, 0x00, 0x80, 0xFE});  // CIV handler: INC $0050; BRA *
    cart.code(0x300, {0xEE, 0x51, 0x00, 0x80, 0xFE});  // BRK handler: INC $0051; BRA *
    cart.code(0x7FFE, {0x00, 0x83});                   // emulation IRQ/BRK vector in ROM
    cart.scpu(0x2207, 0x00);
    cart.scpu(0x2208, 0x81);
    cart.scpu(0x2200, 0xA0);  // IRQ flag raised while held
    cart.start(2000);
    EXPECT_EQ(cart.chip->iram[0x51], 1) << "BRK took its own vector";
    EXPECT_EQ(cart.chip->iram[0x50], 0);
}

TEST(Sa1Cpu, NmiIsRaisedOnTheRiseOnly) {
    sa1_fake_cart cart;
    // Main: LDA #$10; STA $220A (NMI enable); loop: INC $0021; BRA loop
    program(cart, {0xA9, 0x10, 0x8D, 0x0A, 0x22, 0xEE, 0x21, 0x00, 0x80, 0xFB});
    // Handler at $8200 leaves the flag set: INC $0031; RTI
    cart.code(0x200, {0xEE, 0x31, 0x00, 0x40});
    cart.scpu(0x2205, 0x00);
    cart.scpu(0x2206, 0x82);
    cart.start(1000);
    cart.scpu(0x2200, 0x10);
    cart.run(4000);
    EXPECT_EQ(cart.chip->iram[0x31], 1);
    EXPECT_GT(cart.chip->iram[0x21], 10) << "the main loop runs on after the handler";
    // Cleared by CIC and raised again: a second entry.
    sa1_reg_write(cart.chip, 0x220B, 0x10);
    cart.run(100);
    cart.scpu(0x2200, 0x10);
    cart.run(1000);
    EXPECT_EQ(cart.chip->iram[0x31], 2);
}

TEST(Sa1Cpu, PausedSa1OnlyLetsTimePass) {
    sa1_fake_cart cart;
    program(cart, {0xEE, 0x21, 0x00, 0x80, 0xFB});
    cart.start(1000);
    uint64_t count = cart.chip->insn_count;
    cart.scpu(0x2200, 0x40);
    cart.run(5000);
    EXPECT_EQ(cart.chip->insn_count, count);
    cart.scpu(0x2200, 0x00);
    cart.run(1000);
    EXPECT_GT(cart.chip->insn_count, count);
}

TEST(Sa1Cpu, BwramAccessCostsAWaitCycle) {
    sa1_fake_cart cart;
    // LDA $400000 eight hundred times costs 1 extra cycle each: compare clocks
    // of a BW-RAM loop and an I-RAM loop of the same instruction count.
    sa1_fake_cart fast;
    program(cart, {0xAF, 0x00, 0x00, 0x40, 0x80, 0xFA});  // loop: LDA $400000; BRA loop
    program(fast, {0xAF, 0x00, 0x00, 0x00, 0x80, 0xFA});  // loop: LDA $000000; BRA loop
    cart.start(20000);
    fast.start(20000);
    EXPECT_LT(cart.chip->insn_count, fast.chip->insn_count);
}

struct timer_case {
    uint8_t tmc;
    uint16_t hcnt, vcnt;
    uint64_t cycles;
    int fires;  // -1: flag only checked set
};

TEST(Sa1Timer, MatchTable) {
    // Each case: count matches by clearing the flag after every master cycle
    // run in bulk steps of 1.
    const timer_case cases[] = {
        {0x01, 0, 0, 1364 * 3, 3},         // H only, HCNT 0: every line start
        {0x01, 100, 0, 1364 * 3, 3},       // H only: once per line
        {0x02, 0, 5, 1364 * 262, 1},       // V only: line 5, H 0
        {0x03, 10, 5, 1364 * 262 * 2, 2},  // H and V: once per frame
        {0x00, 0, 0, 1364 * 10, 0},        // neither
        {0x81, 0, 0, 2048 * 2, 2},         // linear: wraps at 2048
    };
    for (const timer_case& t : cases) {
        for (int bulk = 0; bulk < 2; ++bulk) {
            SCOPED_TRACE(testing::Message() << "tmc " << int(t.tmc) << " bulk " << bulk);
            sa1_fake_cart cart;
            sa1_reg_write(cart.chip, 0x2210, t.tmc);
            sa1_reg_write(cart.chip, 0x2212, uint8_t(t.hcnt));
            sa1_reg_write(cart.chip, 0x2214, uint8_t(t.vcnt));
            int fires = 0;
            if (bulk) {
                // Steps of 1,000 cycles see every match there is at most one of.
                for (uint64_t done = 0; done < t.cycles; done += 1000) {
                    sa1_timer_advance(cart.chip, std::min<uint64_t>(1000, t.cycles - done));
                    fires += cart.chip->regs.timer_irq;
                    cart.chip->regs.timer_irq = 0;
                }
            } else {
                for (uint64_t i = 0; i < t.cycles; ++i) {
                    sa1_timer_advance(cart.chip, 1);
                    fires += cart.chip->regs.timer_irq;
                    cart.chip->regs.timer_irq = 0;
                    ASSERT_LT(cart.chip->timer_v, (t.tmc & 0x80) ? 512 : 262);
                }
            }
            EXPECT_EQ(fires, t.fires);
        }
    }
}

TEST(Sa1Timer, CyclesToFlagAgreeWithTheAdvance) {
    struct start {
        uint32_t h;
        uint16_t v;
    };
    const start starts[] = {{0, 0}, {3, 5}, {400, 5}, {1363, 261}, {1500, 3}, {2047, 511}};
    sa1_fake_cart cart;
    sa1* chip = cart.chip;
    for (uint8_t linear : {0, 1}) {
        for (uint8_t enables = 0; enables < 4; ++enables) {
            for (uint16_t hcnt : {0, 1, 100, 340, 341, 511}) {
                for (uint16_t vcnt : {0, 5, 261, 262, 511}) {
                    for (const start& at : starts) {
                        if (at.v >= (linear ? 512 : 262)) continue;
                        SCOPED_TRACE(testing::Message() << "linear " << int(linear) << " enables " << int(enables)
                                                        << " hcnt " << hcnt << " vcnt " << vcnt << " at " << at.h
                                                        << "," << at.v);
                        chip->regs.tmc_linear = linear;
                        chip->regs.tmc_h_enable = enables & 1;
                        chip->regs.tmc_v_enable = enables >> 1;
                        chip->regs.hcnt = hcnt;
                        chip->regs.vcnt = vcnt;
                        chip->timer_h = at.h;
                        chip->timer_v = at.v;
                        chip->regs.timer_irq = 0;
                        const uint64_t to_flag = sa1_timer_cycles_to_flag(chip);
                        const uint64_t frame = linear ? 2048 * 512 : 1364 * 262;
                        if (to_flag == UINT64_MAX) {
                            sa1_timer_advance(chip, 2 * frame);
                            EXPECT_EQ(chip->regs.timer_irq, 0);
                            continue;
                        }
                        ASSERT_GE(to_flag, 1u);
                        ASSERT_LE(to_flag, frame);
                        sa1_timer_advance(chip, to_flag - 1);
                        EXPECT_EQ(chip->regs.timer_irq, 0);
                        sa1_timer_advance(chip, 1);
                        EXPECT_EQ(chip->regs.timer_irq, 1);
                    }
                }
            }
        }
    }
}

TEST(Sa1Timer, LatchAndClear) {
    sa1_fake_cart cart;
    sa1_timer_advance(cart.chip, 1364 * 7 + 403);
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x002302), uint8_t(403 / 4));
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x002304), 7);
    sa1_reg_write(cart.chip, 0x2211, 0);
    EXPECT_EQ(cart.chip->timer_h, 0u);
    EXPECT_EQ(cart.chip->timer_v, 0);
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x002303), uint8_t((403 / 4) >> 8)) << "latch holds until read of $2302";
}

TEST(Sa1Timer, TimerIrqReachesTheCpu) {
    sa1_fake_cart cart;
    // LDA #$40; STA $220A; LDA #$01; STA $2210 (H match at HCNT 0); CLI; BRA *
    program(cart, {0xA9, 0x40, 0x8D, 0x0A, 0x22, 0xA9, 0x01, 0x8D, 0x10, 0x22, 0x58, 0x80, 0xFE});
    // Handler: INC $0040; LDA #$40; STA $220B; RTI
    cart.code(0x100, {0xEE, 0x40, 0x00, 0xA9, 0x40, 0x8D, 0x0B, 0x22, 0x40});
    cart.scpu(0x2207, 0x00);
    cart.scpu(0x2208, 0x81);
    cart.start(1364 * 10);
    EXPECT_GE(cart.chip->iram[0x40], 9);
    EXPECT_LE(cart.chip->iram[0x40], 10);
}

}  // namespace
