// The frame driver on assembled cartridges: NMI per frame, V-IRQ on its line,
// auto-joypad words, emulation-mode interrupt frames, and the resume point.
#include <gtest/gtest.h>

#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_driver.h"
#include "runtime/cpu/joypad.h"
#include "runtime/system/snes_system.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

// Port 1: B, Y, Up, Left, A, R. Port 2: Y, Select, Up, Right, L, R.
constexpr uint32_t pad1_word = 0x0953;
// Port 1 fills bits 0-11 (0x0953 fits in 12 bits) and port 2 sits 12 bits higher.
constexpr uint32_t pad2_word = 0x0C96;
constexpr uint32_t input_word = pad1_word | pad2_word << 12;

// kind and name pick the assembled ROM; irq_line is the line the ROM records for its V-IRQ.
struct cartridge_case {
    const char* kind;
    const char* name;
    uint16_t irq_line;
};

class frame_driver_cartridge : public ::testing::TestWithParam<cartridge_case> {};

// The ROM counts into work RAM: NMIs at $0000, V-IRQs at $0002, the IRQ line at $0004, off-line
// IRQs at $0006, and each port's read word at $0008 and $000A.
TEST_P(frame_driver_cartridge, six_hundred_frames_take_each_interrupt_once_and_on_time) {
    const cartridge_case& c = GetParam();
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path(c.kind, c.name))) << runner.error();

    // The first frame enters at the reset vector; every later one at the NMI.
    runner.run_frames(1, input_word);
    // No NMI is counted during the reset frame, so the 600 later frames must add exactly 600.
    const uint16_t nmi_before = runner.wram_word(0x0000);
    EXPECT_EQ(nmi_before, 0);
    runner.run_frames(600, input_word);

    EXPECT_EQ(runner.wram_word(0x0000) - nmi_before, 600);
    EXPECT_EQ(runner.wram_word(0x0002), 601) << "one V-IRQ per frame, the reset frame included";
    EXPECT_EQ(runner.wram_word(0x0004), c.irq_line);
    EXPECT_EQ(runner.wram_byte(0x0006), 0) << "IRQs taken on another line";
    EXPECT_EQ(runner.wram_word(0x0008), joypad_word_to_reg(pad1_word));
    EXPECT_EQ(runner.wram_word(0x000A), joypad_word_to_reg(pad2_word));
    EXPECT_EQ(runner.watchdog_trips(), 0);
}

INSTANTIATE_TEST_SUITE_P(lorom_and_hirom, frame_driver_cartridge,
                         ::testing::Values(cartridge_case{"lorom", "frame_irq", 100},
                                           cartridge_case{"hirom", "frame_irq_emu", 200}),
                         [](const auto& info) { return std::string(info.param.kind); });

// The ROM records its main-loop S at $000C, a pushed P with B set at $000D, and use of a native
// vector at $000E.
TEST(frame_driver, emulation_mode_interrupt_frames_balance_the_stack) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("hirom", "frame_irq_emu"))) << runner.error();
    runner.run_frames(120);
    EXPECT_EQ(main_cpu_context.flag_e, 1);
    EXPECT_EQ(runner.wram_byte(0x000C), 0xFF) << "S seen by the main loop drifted";
    EXPECT_EQ(runner.wram_byte(0x000D), 0) << "a pushed P had the B bit set";
    EXPECT_EQ(runner.wram_byte(0x000E), 0) << "an interrupt went through a native vector";
    EXPECT_GT(runner.wram_word(0x0000), 100);
}

// Native mode: bank, PC high, PC low and P, with I set and D clear in the
// handler; the handler's RTI pulls all four.
TEST(frame_driver, native_interrupt_frame_carries_the_bank_and_returns_balanced) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
    runner.run_frames(2);
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->flag_e = 0;
    ctx->flag_i = 0;
    ctx->flag_d = 1;
    ctx->S = 0x1F00;
    frame_vector = 0x7E0123;
    const uint16_t irq_vector = uint16_t(snes_read(runner.system(), 0xFFEE) | snes_read(runner.system(), 0xFFEF) << 8);
    const uint16_t irqs = runner.wram_word(0x0002);
    frame_driver_interrupt(irq_vector, ctx->master_clock + snes_frame_cycles);
    EXPECT_EQ(runner.wram_word(0x0002), irqs + 1) << "the handler ran";
    // Pushes go downward from $1F00: bank, PC high, PC low, then P at $1EFD. In P, the mask 0x0C
    // takes D (bit 3) and I (bit 2).
    EXPECT_EQ(wram[0x1F00], 0x7E);
    EXPECT_EQ(wram[0x1EFF], 0x01);
    EXPECT_EQ(wram[0x1EFE], 0x23);
    EXPECT_EQ(wram[0x1EFD] & 0x0C, 0x08) << "pushed P keeps the main line's I clear and D set";
    EXPECT_EQ(ctx->S, 0x1F00);
    EXPECT_EQ(ctx->flag_d, 1) << "RTI restores the main line's flags";
    EXPECT_EQ(ctx->flag_i, 0);
}

TEST(frame_driver, frames_end_at_the_start_of_vblank) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
    runner.run_frames(2);
    for (int i = 0; i < 5; i++) {
        const uint64_t before = runner.system()->master_clock;
        runner.run_frames(1);
        // Each frame runs exactly snes_frame_cycles master cycles and stops on snes_vblank_line.
        EXPECT_EQ(runner.system()->vpos, snes_vblank_line);
        EXPECT_EQ(runner.system()->master_clock - before, snes_frame_cycles);
    }
}

TEST(frame_driver, without_nmi_enable_the_cpu_goes_on_at_its_resume_point) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
    runner.run_frames(3);
    runner.system()->nmi_enable = 0;
    const uint16_t nmi = runner.wram_word(0x0000);
    const uint16_t irq = runner.wram_word(0x0002);
    runner.run_frames(10);
    EXPECT_EQ(runner.wram_word(0x0000), nmi);
    EXPECT_EQ(runner.wram_word(0x0002), irq + 10) << "the V-IRQ still wakes the WAI loop";
}

// $00:0000 is work RAM: a resume address of 0 is a real place to continue,
// not a request to restart from the reset vector.
TEST(frame_driver, a_resume_address_of_zero_continues_there) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
    runner.run_frames(2);
    snes_system* sys = runner.system();
    // With every interrupt source off, only the resume point decides where the frame runs;
    // frame_vector 0 with frame_started set resumes at $00:0000.
    sys->nmi_enable = 0;
    sys->virq_enable = 0;
    sys->irq_flag = 0;
    // $00:0000: INC $0010 ; BRA $0000
    const uint8_t loop[] = {0xEE, 0x10, 0x00, 0x80, 0xFB};
    for (size_t i = 0; i < sizeof loop; i++) wram[i] = loop[i];
    wram[0x10] = 0;
    main_cpu_context.PB = 0;
    frame_vector = 0;
    frame_wait = 0;
    ASSERT_EQ(frame_started, 1);
    runner.run_frames(1);
    EXPECT_NE(wram[0x10], 0) << "the loop at $00:0000 did not run";
    // The INC opcode still at $0000 shows the reset code did not run.
    EXPECT_EQ(wram[0x00], 0xEE) << "the reset code ran and cleared the loop";
}

TEST(frame_driver, reset_enters_at_the_reset_vector_again) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
    runner.run_frames(5);
    // After the reset, the next frame enters at the reset vector, and the ROM's reset code zeroes
    // its NMI count.
    frame_driver_reset();
    EXPECT_EQ(frame_started, 0);
    EXPECT_EQ(frame_vector, 0u);
    runner.run_frames(1);
    EXPECT_EQ(frame_started, 1);
    EXPECT_EQ(runner.wram_word(0x0000), 0) << "the reset code clears the counters";
}

}  // namespace
