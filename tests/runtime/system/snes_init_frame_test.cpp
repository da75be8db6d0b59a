// Start-up, console reset and the per-frame work of snes_run_frame.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "runtime/apu/apu.h"
#include "runtime/bus/bus.h"
#include "runtime/cart/cart.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/frame_driver.h"
#include "runtime/cpu/joypad.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

constexpr uint32_t sram_mark = 0xA5;  // the lorom cartridge's reset code stores it in SRAM byte 0

// Each test loads the lorom frame_irq cartridge anew, and TearDown points the system back at the
// runner's own game info, so a hook installed by one test does not carry into the next.
class snes_init_frame : public ::testing::Test {
protected:
    snes_runner runner;
    void SetUp() override {
        ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
    }
    void TearDown() override { snes_set_game_info(&snes_runner_detail::runner_game); }
};

// Loading runs no frames, so the frame counter is still 0 and both copies of the stack pointer
// hold their power-on value.
TEST_F(snes_init_frame, start_up_caches_the_cartridge_and_leaves_the_cpu_at_power_on) {
    snes_system* sys = runner.system();
    EXPECT_EQ(snes_rom, sys->cart->rom);
    EXPECT_EQ(snes_sram, sys->cart->sram);
    EXPECT_EQ(snes_sram_size, 8192u);
    EXPECT_EQ(main_cpu_context.P, 0x34);
    EXPECT_EQ(main_cpu_context.S, 0x01FF);
    EXPECT_EQ(sys->cpu_regs->S, 0x01FF);
    EXPECT_EQ(sys->cpu_regs->flag_e, 0);
    EXPECT_EQ(sys->cpu_regs->flag_i, 1);
    EXPECT_EQ(frame_counter, 0u);
}

TEST_F(snes_init_frame, a_refused_image_gives_no_machine) {
    const uint8_t garbage[100] = {};
    // One hundred zero bytes are refused, and no system is returned.
    EXPECT_EQ(SnesInit(garbage, sizeof garbage), nullptr);
}

// A null image of size 0 is accepted and gives a machine with no ROM pointer; the loop stops at
// the first non-zero byte.
TEST_F(snes_init_frame, without_a_rom_the_cartridge_gets_2_kib_of_clear_sram) {
    ASSERT_NE(SnesInit(nullptr, 0), nullptr);
    EXPECT_EQ(snes_rom, nullptr);
    ASSERT_EQ(snes_sram_size, 2048u);
    for (uint32_t i = 0; i < snes_sram_size; i++) ASSERT_EQ(snes_sram[i], 0);
}

TEST_F(snes_init_frame, reset_keeps_or_clears_the_battery_ram_as_asked) {
    // Two frames give the cartridge's reset code time to write the mark.
    runner.run_frames(2);
    ASSERT_EQ(snes_sram[0], sram_mark);
    snes_reset(snes_reset_keep_sram);
    EXPECT_EQ(snes_sram[0], sram_mark);
    // A flag value of 0 asks for battery RAM to be cleared.
    snes_reset(0);
    EXPECT_EQ(snes_sram[0], 0);
}

TEST_F(snes_init_frame, reset_restarts_the_frame_count_and_the_cpu_at_the_reset_vector) {
    runner.run_frames(30);
    // A reset adds one to the state-load count, just as loading a state would.
    const uint64_t generation = state_load_count();
    snes_reset(snes_reset_keep_sram);
    EXPECT_EQ(state_load_count(), generation + 1);
    EXPECT_EQ(frame_counter, 0u);
    EXPECT_EQ(frame_started, 0);
    // The CPU is back in emulation mode, as it is at the reset vector.
    EXPECT_EQ(main_cpu_context.flag_e, 1);
    EXPECT_EQ(wram[0], 0) << "work RAM is cleared";
    runner.run_frames(3);
    EXPECT_EQ(runner.wram_word(0x0000), 2) << "the program started over and counts NMIs again";
}

TEST_F(snes_init_frame, opposite_directions_cancel_per_port) {
    // Port 1: Left + Right + B. Port 2: Up + Down + Left.
    const uint32_t word = (0x0001 | 0x0040 | 0x0080) | (0x0010 | 0x0020 | 0x0040) << 12;
    // Port 1 occupies the low 12 bits and port 2 the next 12: 0x00C1 | 0x70 << 12 gives 0x700C1.
    runner.run_frames(3, word);
    EXPECT_EQ(runner.system()->pad1_buttons, 0x0001);
    EXPECT_EQ(runner.system()->pad2_buttons, 0x0040);
    // The word the cartridge stores at $000A matches port 2's remaining 0x0040 in register form,
    // so the cancelled buttons never reach the program either.
    EXPECT_EQ(runner.wram_word(0x000A), joypad_word_to_reg(0x0040));
}

// An input filter that returns false refuses the frame's input.
bool refuse_frame(uint32_t*) { return false; }

TEST_F(snes_init_frame, an_input_filter_that_refuses_skips_the_frame) {
    runner.run_frames(2);
    game_info filtered = snes_runner_detail::runner_game;
    filtered.input_filter = refuse_frame;
    snes_set_game_info(&filtered);
    const uint64_t clock = main_cpu_context.master_clock;
    snes_run_frame(0);
    // The counter stays at the 2 reached before, and the unchanged master clock shows that no
    // guest time passed.
    EXPECT_EQ(frame_counter, 2u);
    EXPECT_EQ(main_cpu_context.master_clock, clock);
}

int end_of_frame_calls = 0;
void count_end_of_frame() { end_of_frame_calls++; }

// Outside guest-clock mode frame n's APU target is n x 17,088 cycles: once a
// port write has tied the APU clock to the guest's, every frame boundary
// moves the sound unit by one frame's worth.
TEST_F(snes_init_frame, the_apu_moves_one_frame_of_cycles_per_frame_boundary) {
    game_info hooked = snes_runner_detail::runner_game;
    hooked.end_of_frame = count_end_of_frame;
    snes_set_game_info(&hooked);
    end_of_frame_calls = 0;
    // The APU must start outside guest-clock mode for the per-frame target in the comment above to
    // hold.
    ASSERT_EQ(apu_guest_clock_mode, 0);
    snes_run_frame(0);
    apu_port_write(0x2140, 0x01);
    snes_run_frame(0);
    // The baseline is taken after frame 2, once the port write has tied the clocks.
    uint64_t previous = runner.system()->apu->cycles;
    for (uint32_t n = 3; n <= 8; n++) {
        snes_run_frame(0);
        EXPECT_EQ(frame_counter, n);
        const uint64_t now = runner.system()->apu->cycles;
        // A tolerance of 8 cycles allows for the APU finishing its last instruction a little past
        // the target.
        EXPECT_NEAR(double(now - previous), double(apu_cycles_per_frame), 8.0) << "frame " << n;
        previous = now;
    }
    // The hook ran once for each of the 8 snes_run_frame calls: two before the loop and six in it.
    EXPECT_EQ(end_of_frame_calls, 8);
}

// The watchdog under an injected clock: every check moves time by 1 ms, so
// the 5-second limit passes after 5,000 checks and the frame is cut.
uint64_t runaway_ms = 0;
// The fake clock reads the counter that runaway_frame moves forward before each watchdog check.
uint64_t runaway_clock() { return runaway_ms; }
int watchdog_frames_finished = 0;
// The loop's million checks are far more than the 5,000 that reach the limit; the test expects the
// count after the loop never to increase, so the watchdog leaves this function before the loop
// ends.
void runaway_frame() {
    for (int i = 0; i < 1000000; i++) {
        runaway_ms += 1;
        recomp_watchdog_check();
    }
    watchdog_frames_finished++;
}

TEST_F(snes_init_frame, the_watchdog_cuts_a_runaway_frame_and_the_frame_still_finishes) {
    // One normal frame first, so a counter of 2 afterwards proves the runaway frame was still
    // counted.
    runner.run_frames(1);
    game_info runaway = snes_runner_detail::runner_game;
    runaway.run_frame = runaway_frame;
    snes_set_game_info(&runaway);
    platform_clock_override(runaway_clock, 1000);
    watchdog_frames_finished = 0;
    snes_run_frame(0);
    // The real clock is put back right after the frame, before any expectation, so the fake clock
    // cannot reach later frames.
    platform_clock_override(nullptr, 0);
    EXPECT_EQ(watchdog_fired, 1);
    EXPECT_EQ(watchdog_frames_finished, 0) << "the frame entry ran to its end";
    EXPECT_EQ(frame_counter, 2u) << "the rest of the frame still ran";
}

}  // namespace
