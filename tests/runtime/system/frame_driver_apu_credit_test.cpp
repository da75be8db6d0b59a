// Master cycles the CPU spends idle (skipped by the frame driver instead of
// interpreted) reach the sound unit like interpreted ones: over 600 frames of
// a CPU test ROM that waits for each frame, the APU runs exactly 17,088 of
// every 357,368 master cycles, and the S-DSP makes 32,000 samples a second.
#include <gtest/gtest.h>

#include "apu/sdsp/sdsp.h"
#include "runtime/apu/apu.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/bridge/interp_bridge.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

TEST(FrameDriverApuCreditE2E, every_master_cycle_of_an_idle_rom_reaches_the_apu) {
    REQUIRE_SHARED_TESTROMS();
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(shared_testrom_path("cpu/CPUADC.sfc"))) << runner.error();
    runner.set_drawing(false);
    runner.run_frames(1);
    snes_apu* apu = runner.system()->apu;
    ASSERT_EQ(apu->map_valid, 0) << "the ROM is expected not to drive the sound unit's clock itself";
    const uint64_t cycles0 = apu->cycles;
    const double debt0 = runner.system()->apu_debt;
    const uint64_t remainder0 = interp_apu_share_remainder();
    const uint64_t clock0 = main_cpu_context.master_clock;
    // Each frame's samples are taken, as the audio output would.
    uint64_t samples = 0;
    for (int frame = 0; frame < 600; frame++) {
        apu->dsp->ring_read = apu->dsp->ring_write;
        runner.run_frames(1);
        samples += apu->dsp->ring_write - apu->dsp->ring_read;
    }

    const uint64_t elapsed = main_cpu_context.master_clock - clock0;
    const uint64_t scaled = elapsed * apu_cycles_per_frame + remainder0;
    const double owed = double(apu->cycles - cycles0) + runner.system()->apu_debt - debt0;
    EXPECT_EQ(owed, double(scaled / apu_master_cycles_per_frame));
    EXPECT_EQ(interp_apu_share_remainder(), scaled % apu_master_cycles_per_frame);

    const double seconds = double(elapsed) / (double(apu_master_cycles_per_frame) * 60.0988);
    const double samples_per_second = double(samples) / seconds;
    EXPECT_NEAR(samples_per_second, 32000.0, 160.0);
}

}  // namespace

namespace {

// An SA-1 cartridge that never writes a sound port has no clock mapping for
// the frame target to run the APU by; with the program's guest clock on it
// is paid its share of the master clock like any other cartridge.
TEST(FrameDriverApuCreditE2E, an_sa1_cart_without_port_writes_still_runs_the_apu) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("sa1", "results"))) << runner.error();
    runner.set_drawing(false);
    const uint8_t guest_clock = apu_guest_clock_mode;
    apu_guest_clock_mode = 1;
    runner.run_frames(1);
    snes_apu* apu = runner.system()->apu;
    const uint64_t cycles0 = apu->cycles;
    const uint64_t clock0 = main_cpu_context.master_clock;
    runner.run_frames(120);
    const bool mapped = apu->map_valid != 0;
    const uint64_t ran = apu->cycles - cycles0;
    const uint64_t share = (main_cpu_context.master_clock - clock0) * apu_cycles_per_frame / apu_master_cycles_per_frame;
    apu_guest_clock_mode = guest_clock;
    ASSERT_FALSE(mapped) << "the cartridge is expected not to write the sound ports";
    EXPECT_NEAR(double(ran), double(share), 2.0);
}

}  // namespace
