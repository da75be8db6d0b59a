// STP on an assembled cartridge: the main CPU stays stopped across frame
// deadlines, NMIs, V-IRQs and a state saved while stopped, while time goes
// on; a state without the stop and a console reset run it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "persist/states/state_format.h"
#include "runtime/apu/apu.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

constexpr uint32_t stp_marker = 0x0000;     // $A5 written before STP
constexpr uint32_t stp_after_runs = 0x0001;  // counts any code run after STP

class stp_halt_rom : public ::testing::Test {
protected:
    snes_runner runner;

    void SetUp() override {
        ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "stp_halt"))) << runner.error();
        runner.run_frames(1);
        ASSERT_EQ(runner.wram_byte(stp_marker), 0xA5);
        ASSERT_TRUE(main_cpu_stopped());
    }

    // The backdrop in the middle of the picture: blue as set before STP.
    bool backdrop_blue() const {
        const uint32_t pixel = runner.frame()[112 * runner_frame_width + 128];
        return (pixel >> 16 & 0xFF) == 0 && (pixel & 0xFF) != 0;
    }

    // Frames on a stopped CPU: each reaches its deadline with the picture
    // drawn and the sound unit run, nothing runs on the CPU and no interrupt
    // frame is pushed.
    void expect_stopped_frames(int count) {
        const std::vector<uint8_t> memory(runner.wram(), runner.wram() + snes_wram_size);
        const uint16_t s = main_cpu_context.S;
        for (int k = 0; k < count; k++) {
            const uint64_t clock = main_cpu_context.master_clock;
            const uint32_t frames = frame_counter;
            const uint64_t sound_cycles = runner.system()->apu->cycles;
            runner.run_frames(1);
            ASSERT_TRUE(main_cpu_stopped()) << "frame " << k;
            EXPECT_EQ(runner.wram_byte(stp_marker), 0xA5) << "frame " << k;
            EXPECT_EQ(runner.wram_byte(stp_after_runs), 0) << "frame " << k;
            EXPECT_EQ(main_cpu_context.S, s) << "frame " << k;
            EXPECT_TRUE(std::equal(memory.begin(), memory.end(), runner.wram())) << "frame " << k;
            EXPECT_TRUE(backdrop_blue()) << "frame " << k;
            EXPECT_EQ(frame_counter, frames + 1);
            EXPECT_EQ(main_cpu_context.master_clock, clock + snes_frame_cycles);
            EXPECT_EQ(runner.system()->vpos, snes_vblank_line);
            EXPECT_GT(runner.system()->apu->cycles, sound_cycles);
        }
        EXPECT_EQ(runner.watchdog_trips(), 0);
    }

    std::vector<uint8_t> save_state() const {
        std::vector<uint8_t> state(state_save_buffer(nullptr, 0));
        EXPECT_EQ(state_save_buffer(state.data(), state.size()), state.size());
        return state;
    }
};

TEST_F(stp_halt_rom, stays_stopped_across_frames_interrupts_and_a_state_saved_while_stopped) {
    expect_stopped_frames(20);
    const std::vector<uint8_t> state = save_state();
    expect_stopped_frames(3);
    ASSERT_TRUE(state_load_buffer(state.data(), state.size()));
    EXPECT_TRUE(main_cpu_stopped());
    expect_stopped_frames(10);
}

TEST_F(stp_halt_rom, a_state_saved_before_the_stop_byte_existed_loads_running) {
    runner.run_frames(2);
    std::vector<uint8_t> state = save_state();
    // States written before the CPU could stop keep this byte 0.
    state[state_header_size + offsetof(snes_cpu_regs, stopped)] = 0;
    ASSERT_TRUE(state_load_buffer(state.data(), state.size()));
    EXPECT_FALSE(main_cpu_stopped());
    runner.run_frames(1);
    EXPECT_EQ(runner.wram_byte(stp_marker), 0x5A) << "the code after STP did not run";
    EXPECT_GT(runner.wram_byte(stp_after_runs), 0);
}

TEST_F(stp_halt_rom, a_console_reset_runs_the_cartridge_from_its_reset_vector) {
    runner.run_frames(3);
    snes_reset(snes_reset_keep_sram);
    EXPECT_FALSE(main_cpu_stopped());
    EXPECT_EQ(runner.wram_byte(stp_marker), 0) << "the reset clears work RAM";
    runner.run_frames(1);
    EXPECT_EQ(runner.wram_byte(stp_marker), 0xA5);
    EXPECT_TRUE(main_cpu_stopped());
    expect_stopped_frames(5);
}

}  // namespace
