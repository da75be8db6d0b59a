// Interrupt handlers that do not come back to the code they interrupted, on
// assembled cartridges: an RTI whose frame the handler rewrote continues
// where it points; a handler that never executes RTI stays the CPU's code
// over later frames and across a state save and load, with its interrupt
// frame left on the stack, and costs no more instructions than its time holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "persist/states/state_format.h"
#include "platform/env.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_driver.h"
#include "runtime/system/snes_system.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

enum class backdrop { red, green, blue, other };

// The middle of the picture, where only the backdrop shows.
backdrop backdrop_shown(const snes_runner& runner) {
    const uint32_t pixel = runner.frame()[112 * runner_frame_width + 128];
    const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    if (r != 0 && g == 0 && b == 0) return backdrop::red;
    if (r == 0 && g != 0 && b == 0) return backdrop::green;
    if (r == 0 && g == 0 && b != 0) return backdrop::blue;
    return backdrop::other;
}

const char* backdrop_name(backdrop b) {
    switch (b) {
    case backdrop::red: return "red";
    case backdrop::green: return "green";
    case backdrop::blue: return "blue";
    default: return "other";
    }
}

std::vector<uint8_t> saved_state() {
    std::vector<uint8_t> state(state_save_buffer(nullptr, 0));
    EXPECT_EQ(state_save_buffer(state.data(), state.size()), state.size());
    return state;
}

uint16_t vector_at(snes_runner& runner, uint16_t address) {
    return uint16_t(snes_read(runner.system(), address) | snes_read(runner.system(), uint16_t(address + 1)) << 8);
}

TEST(handler_no_return_rom, rti_continues_at_the_bank_and_address_the_handler_wrote_into_its_frame) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "rti_elsewhere"))) << runner.error();
    runner.run_frames(10);
    EXPECT_EQ(runner.wram_byte(0x0002), 1) << "the main line did not go where the RTI sent it";
    EXPECT_EQ(runner.wram_byte(0x0003), 0x80) << "program bank after the RTI";
    EXPECT_EQ(runner.wram_word(0x0004), 0x1FFF) << "the RTI pulled the whole frame";
    EXPECT_EQ(runner.wram_word(0x0000), 9) << "later NMIs come and return";
    EXPECT_EQ(runner.watchdog_trips(), 0);
}

// What the console shows of each cartridge after the first frames: the
// handler's red when the handler never returns, the main line's green when
// it does.
struct handler_case {
    const char* name;
    bool returns;
};

class never_returning_handler : public ::testing::TestWithParam<handler_case> {
protected:
    snes_runner runner;

    void SetUp() override {
        ASSERT_TRUE(runner.load_file(test_rom_path("lorom", GetParam().name))) << runner.error();
    }

    bool is_irq() const { return std::string(GetParam().name) == "irq_no_return"; }

    // The stack as the console leaves it: each handler that did not return
    // keeps its four-byte frame there.
    uint16_t expected_s() const {
        if (GetParam().returns) return 0x1FFF;
        if (is_irq()) return 0x1FFB;
        return uint16_t(0x1FFF - 4 * runner.wram_word(0x0000));
    }

    // Frames one by one: the picture, the main line's runs, the stack, and
    // no more instructions than the frame's time holds (two cycles of six
    // master cycles at least each).
    void expect_frames(int count) {
        const backdrop shown = GetParam().returns ? backdrop::green : backdrop::red;
        const uint32_t green_runs = is_irq() ? 0x0001 : 0x0002;
        for (int k = 0; k < count; k++) {
            const uint16_t nmis = runner.wram_word(0x0000);
            const uint64_t steps = step_ring_count;
            runner.run_frames(1);
            ASSERT_EQ(backdrop_shown(runner), shown) << "frame " << k << ": " << backdrop_name(backdrop_shown(runner));
            EXPECT_EQ(runner.wram_byte(green_runs), GetParam().returns ? 1 : 0) << "frame " << k;
            if (!is_irq()) {
                EXPECT_EQ(runner.wram_word(0x0000), nmis + 1) << "one NMI a frame, frame " << k;
            }
            EXPECT_EQ(main_cpu_context.S, expected_s()) << "frame " << k;
            EXPECT_LE(step_ring_count - steps, snes_frame_cycles / 12) << "frame " << k;
        }
        EXPECT_EQ(runner.watchdog_trips(), 0);
    }
};

TEST_P(never_returning_handler, the_console_picture_holds_over_frames_and_across_a_state_save_and_load) {
    runner.run_frames(3);
    expect_frames(30);
    const std::vector<uint8_t> state = saved_state();
    expect_frames(20);
    const uint64_t after_twenty = runner.machine_hash();
    ASSERT_TRUE(state_load_buffer(state.data(), state.size()));
    expect_frames(20);
    EXPECT_EQ(runner.machine_hash(), after_twenty) << "the loaded state ran on differently";
}

INSTANTIATE_TEST_SUITE_P(cartridges, never_returning_handler,
                         ::testing::Values(handler_case{"irq_no_return", false}, handler_case{"nmi_no_return", false},
                                           handler_case{"nmi_returns", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The step cap ends a handler run only when the frame's time is further off
// than the cap: the handler's code is then the CPU's, as at the deadline.
TEST(handler_no_return_rom, a_handler_cut_by_the_step_cap_is_where_the_cpu_goes_on) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "nmi_no_return"))) << runner.error();
    runner.run_frames(1);
    const uint32_t interrupted = frame_vector;
    platform_setenv("OSTREL_INTERP_STEP_CAP", "1000");
    interp_switches_reload();
    frame_driver_interrupt(vector_at(runner, 0xFFEA), main_cpu_context.master_clock + snes_frame_cycles);
    platform_setenv("OSTREL_INTERP_STEP_CAP", nullptr);
    interp_switches_reload();
    EXPECT_EQ(runner.wram_word(0x0000), 1) << "the handler ran";
    ASSERT_NE(frame_vector, interrupted);
    EXPECT_EQ(snes_read(runner.system(), frame_vector), 0x80) << "the handler's BRA to itself";
    EXPECT_EQ(snes_read(runner.system(), frame_vector + 1), 0xFE);
    EXPECT_EQ(main_cpu_context.S, 0x1FFB) << "the handler's frame stays";
}

}  // namespace
