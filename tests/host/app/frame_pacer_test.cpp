/*
 * Tests a frame pacer that keeps two separate time grids, one for simulation frames and one for
 * presentation, both anchored by pacer_reset and moved forward by pacer_advance_sim and
 * pacer_advance_present. The due checks and pacer_next_deadline read those two times, and
 * pacer_present_alpha gives how far the simulation period has run. The tests cover rates that
 * cannot be used, rescheduling after stalls with and without catch-up, skipped presentation
 * periods, and pacer_wait_until's sleep-then-spin wait against a fake clock that only moves when
 * asked to sleep.
 */
#include "host/app/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The pacer's default simulation rate; the timeline tests expect about 601 frames in 10 s from it,
// so it is close to 60 per second.
constexpr double kSim = pacer_default_sim_hz;

TEST(FramePacer, ResetReplacesUnusableRates) {
    struct rate_case {
        double sim, present, expect_sim, expect_present;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, negative, NaN and infinite rates each fall back: the simulation rate to the default
    // and the presentation rate to 60, while a usable pair such as 50 and 144 is kept as given.
    const rate_case cases[] = {
        {50.0, 144.0, 50.0, 144.0},
        {0.0, 0.0, kSim, 60.0},
        {-1.0, -60.0, kSim, 60.0},
        {nan, nan, kSim, 60.0},
        {inf, inf, kSim, 60.0},
    };
    for (const auto& c : cases) {
        frame_pacer p{};
        // Nonzero counters, so the checks below show that reset zeroes them.
        p.sim_count = p.present_count = p.skipped_present_periods = 7;
        pacer_reset(&p, 5.0, c.sim, c.present);
        EXPECT_EQ(p.sim_hz, c.expect_sim);
        EXPECT_EQ(p.present_hz, c.expect_present);
        EXPECT_EQ(p.next_sim_time, 5.0);
        EXPECT_EQ(p.next_present_time, 5.0);
        EXPECT_EQ(p.sim_count, 0u);
        EXPECT_EQ(p.present_count, 0u);
        EXPECT_EQ(p.skipped_present_periods, 0u);
    }
}

// Due checks are inclusive: the simulation is due at exactly its next time but not 1 ms before,
// and the deadline is the earlier of the two next times.
TEST(FramePacer, DueAndDeadline) {
    frame_pacer p{};
    pacer_reset(&p, 1.0, kSim, 60.0);
    EXPECT_TRUE(pacer_sim_due(&p, 1.0));
    EXPECT_FALSE(pacer_sim_due(&p, 0.999));
    p.next_sim_time = 2.0;
    p.next_present_time = 1.5;
    EXPECT_EQ(pacer_next_deadline(&p), 1.5);
    EXPECT_TRUE(pacer_present_due(&p, 1.5));
    EXPECT_FALSE(pacer_sim_due(&p, 1.5));
}

TEST(FramePacer, OnTimeFramesStayOnTheGridAndRatioStretchesThePeriod) {
    frame_pacer p{};
    pacer_reset(&p, 0.0, 50.0, 50.0);
    // An on-time frame moves forward from its scheduled time, not from now: 0 + 1/50 = 0.02.
    pacer_advance_sim(&p, 0.0, false, 1.0);
    EXPECT_DOUBLE_EQ(p.next_sim_time, 0.02);
    pacer_advance_sim(&p, 0.015, false, 1.5);  // a long APU frame
    // 0.02 + 0.02 x 1.5 = 0.05, even though the frame ran early at 0.015.
    EXPECT_DOUBLE_EQ(p.next_sim_time, 0.05);
    EXPECT_EQ(p.sim_count, 2u);
}

// Ratios of zero, negative, NaN and infinity all act as 1, with catch-up both on and off, so the
// next frame is one 0.02 s period later.
TEST(FramePacer, UnusableRatioStillTakesOnePeriod) {
    for (double ratio : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
        frame_pacer p{};
        pacer_reset(&p, 0.0, 50.0, 50.0);
        pacer_advance_sim(&p, 0.0, true, ratio);
        EXPECT_DOUBLE_EQ(p.next_sim_time, 0.02) << ratio;
    }
}

TEST(FramePacer, StallWithoutCatchUpResumesOnePeriodAfterTheStall) {
    frame_pacer p{};
    pacer_reset(&p, 0.0, 50.0, 50.0);
    pacer_advance_sim(&p, 0.0, false, 1.0);  // next at 0.02
    // A 0.1 s stall: the frame that runs at 0.1 schedules the next one period
    // later, not a burst of the four missed frames.
    pacer_advance_sim(&p, 0.1, false, 1.0);
    // Without catch-up the late frame is anchored on now: 0.1 + 0.02.
    EXPECT_DOUBLE_EQ(p.next_sim_time, 0.12);
    EXPECT_FALSE(pacer_sim_due(&p, 0.11));
}

// With catch-up each frame moves the schedule one period past the old due time, so the frame stays
// due at 0.1 until the schedule passes it. EXPECT_NEAR allows for the rounding that builds up over
// the repeated additions.
TEST(FramePacer, StallWithCatchUpRunsFramesBackToBackUntilOnSchedule) {
    frame_pacer p{};
    pacer_reset(&p, 0.0, 50.0, 50.0);
    pacer_advance_sim(&p, 0.0, true, 1.0);  // next at 0.02
    double now = 0.1;                       // the stall ends here
    int back_to_back = 0;
    while (pacer_sim_due(&p, now)) {
        pacer_advance_sim(&p, now, true, 1.0);
        ++back_to_back;
    }
    EXPECT_EQ(back_to_back, 5);  // frames due at 0.02, 0.04, 0.06, 0.08, 0.10
    EXPECT_NEAR(p.next_sim_time, 0.12, 1e-12);
}

TEST(FramePacer, PresentationAfterAStallCountsSkippedPeriodsAndKeepsPhase) {
    frame_pacer p{};
    pacer_reset(&p, 0.0, kSim, 100.0);
    // Period 0.01 at 100 Hz.
    pacer_advance_present(&p, 0.0);  // next at 0.01
    // 3.5 periods late.
    pacer_advance_present(&p, 0.01 + 0.035);
    // Due at 0.01 but run at 0.045: the 3 whole periods missed are counted, and the next time
    // moves to the next grid point after now, 0.05, not to 0.055.
    EXPECT_EQ(p.skipped_present_periods, 3u);
    EXPECT_EQ(p.present_count, 2u);
    EXPECT_NEAR(p.next_present_time, 0.05, 1e-12);  // still on the 10 ms grid
    // Presenting early (before the due time) skips nothing.
    pacer_advance_present(&p, 0.049);
    EXPECT_EQ(p.skipped_present_periods, 3u);
    EXPECT_NEAR(p.next_present_time, 0.06, 1e-12);
}

// 1e19 s at 60 Hz is more periods than a 64-bit count holds, so the pacer re-anchors at or after
// now and counts a single skip.
TEST(FramePacer, PresentationAfterAnAbsurdClockJumpReanchors) {
    frame_pacer p{};
    pacer_reset(&p, 0.0, kSim, 60.0);
    // Far more periods than a 64-bit count holds.
    pacer_advance_present(&p, 1e19);
    EXPECT_GE(p.next_present_time, 1e19);
    EXPECT_EQ(p.skipped_present_periods, 1u);
    EXPECT_EQ(p.present_count, 1u);
}

// The cases fit (now - (next - period)) / period, clamped to 0..1: with a 0.02 period and next at
// 1.0, 0.99 gives 0.5 and 0.995 gives 0.75; 0.5 and 1.5 clamp.
TEST(FramePacer, PresentAlphaIsTheRunFractionOfTheSimPeriod) {
    frame_pacer p{};
    pacer_reset(&p, 0.0, 50.0, 144.0);
    p.next_sim_time = 1.0;
    struct alpha_case {
        double now, alpha;
    };
    const alpha_case cases[] = {{0.98, 0.0}, {0.99, 0.5}, {0.995, 0.75}, {1.0, 1.0},
                                {0.5, 0.0}, {1.5, 1.0}};
    for (const auto& c : cases) EXPECT_NEAR(pacer_present_alpha(&p, c.now), c.alpha, 1e-9) << c.now;
}

// Drives the pacer the way the main loop does: simulate when due, present
// when due (decoupled), otherwise wait for the next deadline.
struct timeline {
    int frames = 0;
    int presents = 0;
    // One alpha per present made while no frame was due, in decoupled mode only.
    std::vector<double> alphas;
};

// Time jumps straight to the next deadline, so no real time passes and the loop always ends once
// now reaches seconds.
timeline run_timeline(double sim_hz, double present_hz, double seconds, bool decoupled) {
    frame_pacer p{};
    pacer_reset(&p, 0.0, sim_hz, present_hz);
    timeline t;
    double now = 0.0;
    while (now < seconds) {
        if (!pacer_sim_due(&p, now)) {
            if (decoupled && pacer_present_due(&p, now)) {
                t.alphas.push_back(pacer_present_alpha(&p, now));
                pacer_advance_present(&p, now);
                ++t.presents;
            }
            // Locked mode waits only for the simulation, because it presents right after each
            // frame.
            now = decoupled ? pacer_next_deadline(&p) : p.next_sim_time;
            continue;
        }
        ++t.frames;
        pacer_advance_sim(&p, now, false, 1.0);
        // In decoupled mode a present due at the frame's own time is made right after it.
        if (!decoupled || pacer_present_due(&p, now)) {
            ++t.presents;
            pacer_advance_present(&p, now);
        }
    }
    return t;
}

TEST(FramePacerTimeline, LockedPresentationFollowsEveryFrame) {
    timeline t = run_timeline(kSim, kSim, 10.0, false);
    // Frames run at t = 0 and then once each period below 10 s.
    EXPECT_NEAR(t.frames, 601, 1);
    EXPECT_EQ(t.presents, t.frames);
}

TEST(FramePacerTimeline, DecoupledRatesEachKeepTheirOwnClock) {
    timeline t = run_timeline(kSim, 144.0, 10.0, true);
    EXPECT_NEAR(t.frames, 601, 1);
    // 144 Hz for 10 s, give or take a present at either end.
    EXPECT_NEAR(t.presents, 1440, 2);
    for (double a : t.alphas) {
        EXPECT_GE(a, 0.0);
        EXPECT_LE(a, 1.0);
    }
}

// Time moves only through fake_sleep, so a wait that never sleeps would never end.
struct fake_pacer_clock {
    double now = 0.0;
    std::vector<uint32_t> sleeps;
};

double fake_now(void* user) { return static_cast<fake_pacer_clock*>(user)->now; }
void fake_sleep(void* user, uint32_t ms) {
    auto* c = static_cast<fake_pacer_clock*>(user);
    c->sleeps.push_back(ms);
    // A zero sleep still lets a little time pass, as a spin would.
    c->now += ms == 0 ? 0.0002 : ms / 1000.0;
}

TEST(FramePacerWait, SleepsWholeMillisecondsThenSpins) {
    fake_pacer_clock c;
    pacer_clock clock{fake_now, fake_sleep, &c};
    double end = pacer_wait_until(&clock, 0.0100);
    // 10 ms left: sleep 9; 1 ms left: spin in zero sleeps until due.
    ASSERT_FALSE(c.sleeps.empty());
    EXPECT_EQ(c.sleeps[0], 9u);
    for (size_t i = 1; i < c.sleeps.size(); ++i) EXPECT_EQ(c.sleeps[i], 0u);
    EXPECT_EQ(c.sleeps.size(), 1u + 5u);
    EXPECT_GE(end, 0.0100);
    // The spin may overshoot the target by at most one 0.2 ms step.
    EXPECT_LT(end, 0.0103);
}

TEST(FramePacerWait, NoWaitWhenTheTargetHasPassed) {
    fake_pacer_clock c;
    c.now = 2.0;
    pacer_clock clock{fake_now, fake_sleep, &c};
    // The current time comes back unchanged, with no sleep.
    EXPECT_EQ(pacer_wait_until(&clock, 1.0), 2.0);
    EXPECT_TRUE(c.sleeps.empty());
}

TEST(FramePacerWait, BoundaryOfTheSleepThreshold) {
    struct case_t {
        double remaining_ms;
        uint32_t first_sleep;
    };
    // Pairs on both sides of each point where the first sleep grows by a whole millisecond: 1.5
    // and 1.6 ms, then 2.4 and 2.6 ms.
    const case_t cases[] = {{1.5, 0}, {1.6, 1}, {2.4, 1}, {2.6, 2}, {16.7, 16}};
    for (const auto& k : cases) {
        fake_pacer_clock c;
        pacer_clock clock{fake_now, fake_sleep, &c};
        pacer_wait_until(&clock, k.remaining_ms / 1000.0);
        ASSERT_FALSE(c.sleeps.empty());
        EXPECT_EQ(c.sleeps[0], k.first_sleep) << k.remaining_ms;
    }
}

}  // namespace
