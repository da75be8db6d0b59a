// The frame pacer: separate schedules for emulated frames (simulation rate)
// and presentations (display-derived rate). Every function takes the current
// time in seconds, so the pacer itself never reads a clock.
#pragma once
#include <cstdint>

constexpr double pacer_default_sim_hz = 60.098811862;
constexpr double pacer_default_present_hz = 60.0;

struct frame_pacer {
    double next_sim_time;      // when the next emulated frame is due
    double next_present_time;  // when the next presentation is due
    double sim_hz;
    double present_hz;
    uint64_t sim_count;        // frames scheduled
    uint64_t present_count;    // presentations scheduled
    uint64_t skipped_present_periods;
};

// Rates that are not finite or not > 0 fall back to the defaults; both
// schedules restart at now.
void pacer_reset(frame_pacer* pacer, double now, double sim_hz, double present_hz);
bool pacer_sim_due(const frame_pacer* pacer, double now);
bool pacer_present_due(const frame_pacer* pacer, double now);
double pacer_next_deadline(const frame_pacer* pacer);
// Schedules the next frame ratio periods on. Behind schedule without catch-up,
// the next frame is one period from now instead of a burst of late frames.
// ratio: the last frame's APU cycles over the nominal count (1.0 normally);
// a ratio that is not finite or not > 0 counts as 1.0.
void pacer_advance_sim(frame_pacer* pacer, double now, bool catch_up, double ratio);
// Moves the presentation to the first point of its grid after now, counting
// the periods that passed without a presentation.
void pacer_advance_present(frame_pacer* pacer, double now);
// How far the current simulation period has run, 0..1.
double pacer_present_alpha(const frame_pacer* pacer, double now);

// Where the pacer's waits get the time and sleep; tests substitute a fake.
struct pacer_clock {
    double (*now)(void* user);
    void (*sleep_ms)(void* user, uint32_t ms);
    void* user;
};

// The performance counter in seconds, through the platform clock.
double host_now_seconds();
// host_now_seconds with the platform's millisecond sleep.
const pacer_clock* pacer_host_clock();

// Waits until target: whole-millisecond sleeps (remaining - 0.5 ms, rounded
// down) while more than 1.5 ms remain, then zero-length sleeps while spinning
// on the clock. Returns the time read last.
double pacer_wait_until(const pacer_clock* clock, double target);
