// The watchdog under an injected clock: the 5-second frame limit, tested
// once per 10,000 checks, its long jump out of a runaway body with the
// bridge's activation state put back, and the DRAM-refresh accounting.
#include <gtest/gtest.h>

#include <csetjmp>

#include "platform/clock.h"
#include "tests/runtime/recomp/recomp_chain_fixture.h"

namespace {

uint64_t watchdog_ms = 0;
uint64_t watchdog_ms_step = 0;  // added on every read

uint64_t watchdog_clock() {
    watchdog_ms += watchdog_ms_step;
    return watchdog_ms;
}

class recomp_watchdog_test : public recomp_chain_test {
protected:
    void SetUp() override {
        recomp_chain_test::SetUp();
        watchdog_ms = 1000;
        watchdog_ms_step = 0;
        platform_clock_override(watchdog_clock, 1000);
        frame_counter = 1;
        recomp_watchdog_reset();
    }
    void TearDown() override {
        platform_clock_override(nullptr, 0);
        recomp_chain_test::TearDown();
    }

    // Runs `checks` watchdog checks; true when the watchdog jumped out.
    bool run_checks(int checks) {
        if (setjmp(watchdog_jmpbuf) != 0) return true;
        for (int i = 0; i < checks; i++) recomp_watchdog_check();
        return false;
    }

    // Calls the body that spins at $00:8019 as the bridge does after a JSR;
    // true when the watchdog jumped out of it, with its report in *err.
    bool spin_until_the_watchdog(std::string* err) {
        testing::internal::CaptureStderr();
        volatile bool jumped = false;
        if (setjmp(watchdog_jmpbuf) == 0) {
            compiled_entry_call_value(ctx, 0x008019, 2);
        } else {
            jumped = true;
        }
        *err = testing::internal::GetCapturedStderr();
        return jumped;
    }
};

TEST_F(recomp_watchdog_test, a_frame_under_five_seconds_is_not_interrupted) {
    watchdog_ms += 4900;
    EXPECT_FALSE(run_checks(30000));
    EXPECT_EQ(watchdog_fired, 0);
    EXPECT_EQ(watchdog_armed, 1);
}

TEST_F(recomp_watchdog_test, the_clock_is_read_once_per_ten_thousand_checks) {
    watchdog_ms += 5100;
    EXPECT_FALSE(run_checks(9999));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run_checks(1));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("=== WATCHDOG: Frame 1 exceeded 5.1s ==="), std::string::npos) << err;
    EXPECT_NE(err.find("WatchdogCheck calls: 10000"), std::string::npos) << err;
    EXPECT_NE(err.find("(empty — last was (none))"), std::string::npos) << err;
    EXPECT_NE(err.find("=== stack-balance auditor: disabled ==="), std::string::npos);
    EXPECT_EQ(watchdog_fired, 1);
    EXPECT_EQ(watchdog_armed, 0);
    // Disarmed: no second jump in the same frame.
    EXPECT_FALSE(run_checks(20000));
}

TEST_F(recomp_watchdog_test, never_fires_on_the_first_frame_after_a_reset) {
    frame_counter = 0;
    watchdog_ms += 60000;
    EXPECT_FALSE(run_checks(20000));
}

TEST_F(recomp_watchdog_test, a_runaway_body_is_left_with_the_bridge_state_put_back) {
    watchdog_ms_step = 1000;  // every clock read is a second later
    guest_jsr_from(0x8000);
    // As if the spinning body had been called out from nested interpreter runs.
    interp_activation_depth = 2;
    interp_sched_depth = 1;
    bounce_owner_depth = 2;
    bounce_owner_frame = 1;
    interp_inside = 1;
    interp_active = 1;
    yield_pending = 1;
    insn_accounting = 1;
    recomp_stack_push_raw(interp_activity_name(0x008000));

    std::string err;
    ASSERT_TRUE(spin_until_the_watchdog(&err));
    EXPECT_NE(err.find("  [0] bank_00_8019_M1X1\n  [1] interp@$008000\n"), std::string::npos) << err;
    EXPECT_EQ(interp_activation_depth, 0);
    EXPECT_EQ(interp_sched_depth, 0);
    EXPECT_EQ(bounce_owner_depth, 0);
    EXPECT_EQ(interp_inside, 0);
    EXPECT_EQ(interp_active, 0);
    EXPECT_EQ(yield_pending, 0u);
    EXPECT_EQ(insn_accounting, 0);

    // The next frame starts with an empty call stack and an armed watchdog.
    frame_counter = 2;
    recomp_watchdog_reset();
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(watchdog_armed, 1);
    EXPECT_EQ(watchdog_fired, 0);
}

TEST_F(recomp_watchdog_test, a_body_makes_the_wall_clock_test_at_its_ten_thousandth_guard) {
    watchdog_ms += 5100;
    guest_jsr_from(0x8000);
    const uint64_t cycles = ctx->cpu_cycles;
    std::string err;
    ASSERT_TRUE(spin_until_the_watchdog(&err));
    // Each guard before it let its BRA charge 3 cycles.
    EXPECT_EQ(ctx->cpu_cycles - cycles, 9999u * 3);
    EXPECT_NE(err.find("WatchdogCheck calls: 10000"), std::string::npos) << err;
}

TEST_F(recomp_watchdog_test, refresh_adds_forty_cycles_per_line_and_drops_long_gaps) {
    master_clock_refresh_state_set(0, 1000);
    ctx->master_clock = 1000 + 10 * 1364 + 5;
    recomp_watchdog_check();
    EXPECT_EQ(ctx->master_clock, 1000u + 10 * 1364 + 5 + 400);
    uint64_t accum = 0;
    uint64_t last = 0;
    master_clock_refresh_state_get(&accum, &last);
    EXPECT_EQ(accum, 5u);
    EXPECT_EQ(last, ctx->master_clock);

    ctx->master_clock = last + 4097ull * 1364;
    const uint64_t jumped_to = ctx->master_clock;
    recomp_watchdog_check();
    EXPECT_EQ(ctx->master_clock, jumped_to);
    master_clock_refresh_state_get(&accum, &last);
    EXPECT_EQ(accum, 0u);
}

}  // namespace
