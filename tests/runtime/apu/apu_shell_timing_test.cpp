// APU timing of the runtime: the guest time of the master clock, frame
// targets, the clock ratio, port synchronisation and the time estimate
// between a reset and the first frame.
#include <gtest/gtest.h>

#include "apu/sdsp/sdsp.h"
#include "tests/runtime/apu/apu_shell_test_support.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/snes_system.h"

namespace {

// The platform clock reads fake_ticks. With the override rate of 1000, the stall tests treat each
// tick as one millisecond.
uint64_t fake_ticks = 0;
uint64_t apu_fake_clock() { return fake_ticks; }

// One APU inside a bare system object, with every timing value the tests
// touch put back afterwards.
class ApuShellTiming : public testing::Test {
protected:
    // Points the global snes_sys at a bare system that holds the fresh APU, and zeroes the timing
    // globals the tests read. The old pointer and master clock are kept for TearDown.
    void SetUp() override {
        apu = fresh_apu();
        sys = snes_system{};
        sys.apu = apu.get();
        saved_sys = snes_sys;
        saved_clock = main_cpu_context.master_clock;
        snes_sys = &sys;
        main_cpu_context.master_clock = 0;
        apu_timing_reset();
        apu_guest_clock_mode = 0;
        apu_gc_frame_start_clock = apu_gc_frame_start_target = apu_gc_frame_end_target = 0;
        apu_gc_last_frame_cycles = 0;
        apu_touch_scale = -1.0;
        apu_stall_watch = {};
        interp_active = 0;
        fake_ticks = 1000;
        platform_clock_override(apu_fake_clock, 1000);
        platform_setenv("OSTREL_APU_TOUCH_CYCLES", "");
    }
    // Removes the clock override and puts back snes_sys and the master clock. Frame state is
    // zeroed rather than restored.
    void TearDown() override {
        platform_clock_override(nullptr, 0);
        snes_sys = saved_sys;
        main_cpu_context.master_clock = saved_clock;
        apu_guest_clock_mode = 0;
        apu_in_frame = 0;
        frame_counter = 0;
        apu_touch_scale = -1.0;
    }

    apu_ptr apu;
    snes_system sys{};
    snes_system* saved_sys = nullptr;
    uint64_t saved_clock = 0;
};

// The tests treat frame master cycles as spanning apu_frame APU cycles, so half a frame of master
// clock gives apu_frame / 2.
constexpr uint64_t frame = 357368;
constexpr uint64_t apu_frame = 17088;

// frames goes into frame_counter, start is the frame's start clock, now is the master clock, and
// expected is the APU cycle target.
struct target_case {
    uint32_t frames;
    uint64_t start;
    uint64_t now;
    uint64_t expected;
};

TEST_F(ApuShellTiming, TargetInFrameCounterMode) {
    const target_case cases[] = {
        {0, 1000, 1000, 0},
        {3, 1000, 1000, 3 * apu_frame},
        {3, 1000, 1000 + frame / 2, 3 * apu_frame + apu_frame / 2},
        {3, 1000, 1000 + frame - 1, 3 * apu_frame + apu_frame - 1},
        {3, 1000, 1000 + 5 * frame, 4 * apu_frame - 1},  // never reaches the next frame
        {3, 1000, 999, 4 * apu_frame - 1},               // behind the start: a whole frame less one
    };
    // The target is frames * apu_frame plus the scaled time elapsed in the frame, capped at
    // apu_frame - 1. A clock behind the start also gives apu_frame - 1. Example: half a frame with
    // frames 3 gives 3 * 17088 + 8544.
    for (const target_case& c : cases) {
        frame_counter = c.frames;
        apu_frame_start_clock = c.start;
        main_cpu_context.master_clock = c.now;
        EXPECT_EQ(apu_target_cycles(), c.expected) << c.frames << " " << c.now;
    }
}

// The target is gc_frame_start_target plus the scaled time since gc_frame_start_clock. An earlier
// clock gives the start target, and there is no one-frame cap.
TEST_F(ApuShellTiming, TargetInGuestClockMode) {
    apu_enable_guest_clock();
    EXPECT_EQ(apu_guest_clock_enabled(), 1);
    apu_gc_frame_start_clock = 5000;
    apu_gc_frame_start_target = 40000;
    main_cpu_context.master_clock = 5000;
    EXPECT_EQ(apu_target_cycles(), 40000u);
    main_cpu_context.master_clock = 4000;
    EXPECT_EQ(apu_target_cycles(), 40000u);
    main_cpu_context.master_clock = 5000 + 2 * frame;
    EXPECT_EQ(apu_target_cycles(), 40000u + 2 * apu_frame) << "not limited to one frame";
}

// apu_frame_start records the clock and carries the previous end target over as the new start
// target. A boundary is at least one frame past that start: half a frame gives 2 + 1 = 3 frames,
// and the ratio stays 1.0. One and a half frames give 1.5 frames of cycles and a ratio of 1.5.
TEST_F(ApuShellTiming, FrameBoundaryGivesAtLeastOneFrameAndSetsTheRatio) {
    EXPECT_EQ(apu_clock_ratio(), 1.0);
    apu_enable_guest_clock();
    EXPECT_EQ(apu_clock_ratio(), 1.0) << "before the first guest-clock frame boundary";
    apu_gc_frame_end_target = 2 * apu_frame;
    apu_frame_start(100);
    EXPECT_EQ(apu_frame_active(), 1);
    EXPECT_EQ(apu_gc_frame_start_target, 2 * apu_frame);
    EXPECT_EQ(apu_frame_start_clock, 100u);

    EXPECT_EQ(apu_frame_boundary_target(100 + frame / 2), 3 * apu_frame);
    EXPECT_EQ(apu_clock_ratio(), 1.0);
    apu_frame_start(100 + frame / 2);
    EXPECT_EQ(apu_frame_boundary_target(100 + frame / 2 + frame * 3 / 2), 3 * apu_frame + apu_frame * 3 / 2);
    EXPECT_NEAR(apu_clock_ratio(), 1.5, 1e-4);

    // Outside guest-clock mode the boundary is frame_counter * apu_frame whatever the clock, and
    // the ratio returns to 1.0.
    apu_guest_clock_mode = 0;
    frame_counter = 7;
    EXPECT_EQ(apu_frame_boundary_target(123456789), 7 * apu_frame);
    EXPECT_EQ(apu_clock_ratio(), 1.0);
}

TEST_F(ApuShellTiming, TimingResetRestartsAtTheCurrentClock) {
    frame_counter = 9;
    apu_in_frame = 1;
    apu_touch_count = 5000;
    apu_touch_seen = 100;
    io_touch_count = 77;
    apu_gc_frame_end_target = 1;
    apu_guest_clock_mode = 1;
    main_cpu_context.master_clock = 424242;
    // Every counter restarts from master clock 424242: the counts are zeroed, while the start
    // clock, the catch-up clock and the refresh state's last value take 424242.
    apu_timing_reset();
    EXPECT_EQ(frame_counter, 0u);
    EXPECT_EQ(apu_in_frame, 0);
    EXPECT_EQ(apu_frame_start_clock, 424242u);
    EXPECT_EQ(apu_catch_up_clock, 424242u);
    EXPECT_EQ(apu_touch_count, 0u);
    EXPECT_EQ(apu_touch_seen, 0u);
    EXPECT_EQ(io_touch_count, 0u);
    EXPECT_EQ(apu_gc_frame_end_target, 0u);
    EXPECT_EQ(apu_guest_clock_mode, 1) << "the guest-clock mode is never cleared";
    uint64_t accum = 1, last = 0;
    master_clock_refresh_state_get(&accum, &last);
    EXPECT_EQ(accum, 0u);
    EXPECT_EQ(last, 424242u);
}

// ---------------------------------------------------------------- outside frames

TEST_F(ApuShellTiming, TouchesBecomeDebtAtTwoSeventhsOfTheirCpuCycles) {
    apu_touch_count = 7 * 256;  // seven port accesses of generated code
    // 1792 touches at 2/7 each give 512 cycles of debt. apu_touch_seen records what has been
    // counted, so later calls charge only new touches.
    apu_touch_catch_up();
    EXPECT_DOUBLE_EQ(sys.apu_debt, 512.0);
    EXPECT_EQ(apu_touch_seen, apu_touch_count);
    interp_active = 1;
    apu_touch_count += 7 * 256;
    apu_touch_catch_up();
    EXPECT_DOUBLE_EQ(sys.apu_debt, 512.0) << "nothing while the interpreter runs";
}

// A switch value of 512 gives scale 2.0, so the same 1792 touches cost 1024. apu_touch_scale
// caches the scale, with -1 meaning unread. Zero, negative or non-numeric values fall back to 1.0.
TEST_F(ApuShellTiming, TouchScaleComesFromTheSwitchOnce) {
    platform_setenv("OSTREL_APU_TOUCH_CYCLES", "512");
    apu_touch_count = 7 * 256;
    apu_touch_catch_up();
    EXPECT_DOUBLE_EQ(apu_touch_scale, 2.0);
    EXPECT_DOUBLE_EQ(sys.apu_debt, 1024.0);
    platform_setenv("OSTREL_APU_TOUCH_CYCLES", "1");
    apu_touch_catch_up();
    EXPECT_DOUBLE_EQ(apu_touch_scale, 2.0) << "read once";
    for (const char* bad : {"0", "-5", "abc"}) {
        // Setting -1 forces the switch to be read again for each bad value.
        apu_touch_scale = -1.0;
        platform_setenv("OSTREL_APU_TOUCH_CYCLES", bad);
        apu_touch_catch_up();
        EXPECT_DOUBLE_EQ(apu_touch_scale, 1.0) << bad;
    }
}

// Each stalled millisecond adds 1024. 10 ms add 10 * 1024. The next 90 ms count only 32, reaching
// 42. A changed ring_read at 1120 marks the consumer active, so 1300 adds nothing. 1380 is 260 ms
// after that, so its 80 ms gap, capped at 32, reaches 74.
TEST_F(ApuShellTiming, StalledConsumerAddsWallClockTime) {
    apu_touch_catch_up();  // t = 1000: nothing consumed yet, no previous catch-up
    EXPECT_DOUBLE_EQ(sys.apu_debt, 0.0);
    fake_ticks = 1010;
    apu_touch_catch_up();
    EXPECT_DOUBLE_EQ(sys.apu_debt, 10.0 * 1024);
    fake_ticks = 1100;
    apu_touch_catch_up();
    EXPECT_DOUBLE_EQ(sys.apu_debt, 42.0 * 1024) << "at most 32 ms a call";
    apu->dsp->ring_read = 5;  // the audio side takes frames again
    fake_ticks = 1120;
    apu_touch_catch_up();
    fake_ticks = 1300;
    apu_touch_catch_up();
    EXPECT_DOUBLE_EQ(sys.apu_debt, 42.0 * 1024) << "a consumer seen within 250 ms is not stalled";
    fake_ticks = 1380;
    apu_touch_catch_up();
    EXPECT_DOUBLE_EQ(sys.apu_debt, 74.0 * 1024);
    EXPECT_EQ(apu_catch_up_clock, main_cpu_context.master_clock);
}

// The three calls made while run-ahead is on add nothing. Once it is off, the 10 ms since the last
// call add 10 * 1024.
TEST_F(ApuShellTiming, RunAheadKeepsWallClockTimeOut) {
    apu_runahead_on = 1;
    apu_touch_catch_up();
    fake_ticks = 1010;
    apu_touch_catch_up();
    fake_ticks = 1100;
    apu_touch_catch_up();
    apu_runahead_on = 0;
    EXPECT_DOUBLE_EQ(sys.apu_debt, 0.0) << "a stalled consumer adds nothing while run-ahead is on";
    fake_ticks = 1110;
    apu_touch_catch_up();
    EXPECT_DOUBLE_EQ(sys.apu_debt, 10.0 * 1024);
}

// 70 * 256 = 17920 touches at 2/7 each give 5120 cycles. Outside a frame the sync runs all of that
// debt and zeroes it.
TEST_F(ApuShellTiming, PortSyncOutsideFramesPaysTheDebt) {
    apu_touch_count = 70 * 256;
    apu_sync_cpu_port();
    EXPECT_EQ(apu->cycles, 5120u);
    EXPECT_DOUBLE_EQ(sys.apu_debt, 0.0);
}

// ---------------------------------------------------------------- inside frames

TEST_F(ApuShellTiming, PortSyncInsideAFrameRunsToTheGuestTime) {
    apu_frame_start(0);
    main_cpu_context.master_clock = 0;
    apu_sync_cpu_port();
    EXPECT_EQ(apu->cycles, 0u) << "no mapping yet: nothing to run to";
    // Pushing at the current target maps it to cycle 0. Half a frame later the sync runs apu_frame
    // / 2 cycles, which applies the write.
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 0, 0x12, apu_target_cycles()));
    main_cpu_context.master_clock = frame / 2;
    apu_sync_cpu_port();
    EXPECT_EQ(apu->cycles, apu_frame / 2);
    EXPECT_EQ(apu->port_in[0], 0x12);
    frame_counter = 1;  // the frame runner counts the finished frame first
    // With frame_counter at 1, the boundary at one full frame is apu_frame.
    EXPECT_TRUE(apu_run_to_target(apu_frame_boundary_target(frame)));
    EXPECT_EQ(apu->cycles, apu_frame);
}

// Each call stops after 1048576 cycles and returns false. With frame_counter 0, the frame-counter
// target is capped below one frame and already passed, so nothing runs or prints. In guest-clock
// mode the target 200 * 17088 = 3417600 is beyond the allowance, so the sync runs another 1048576
// and logs the timeout.
TEST_F(ApuShellTiming, RunToTargetStopsAfterItsAllowance) {
    apu_frame_start(0);
    ASSERT_TRUE(apu_port_queue_push(apu.get(), 0, 1, 0));
    EXPECT_FALSE(apu_run_to_target(3000000));
    EXPECT_EQ(apu->cycles, 1048576u);
    main_cpu_context.master_clock = 200 * frame;
    frame_counter = 0;
    testing::internal::CaptureStderr();
    apu_sync_cpu_port();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    apu_guest_clock_mode = 1;
    apu_gc_frame_start_clock = 0;
    apu_gc_frame_start_target = 0;
    testing::internal::CaptureStderr();
    apu_sync_cpu_port();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[apu] CPU-port guest-clock sync timed out\n");
    EXPECT_EQ(apu->cycles, 2u * 1048576u);
}

// The hook is given $2140 and 0xAA, and the same byte must come back.
TEST(ApuShellTimingHooks, PortReadHooksPassTheValue) {
    EXPECT_EQ(apu_port_read_hooks(0x2140, 0xAA), 0xAA);
}

}  // namespace
