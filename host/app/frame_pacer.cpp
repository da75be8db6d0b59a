/*
 * Keeps two independent deadlines, one for emulated frames and one for presentations. The caller
 * asks which deadline is due, waits on the earlier one, and advances a schedule after each frame
 * or presentation. The alpha says how far the current frame period has run, for blending between
 * frames. Time is always passed in; only pacer_wait_until reads a clock, through the callbacks it
 * is given.
 */
#include "host/app/frame_pacer.h"

#include <cmath>

static double rate_or(double hz, double fallback) {
    return (std::isfinite(hz) && hz > 0.0) ? hz : fallback;
}

void pacer_reset(frame_pacer* pacer, double now, double sim_hz, double present_hz) {
    pacer->sim_hz = rate_or(sim_hz, pacer_default_sim_hz);
    pacer->present_hz = rate_or(present_hz, pacer_default_present_hz);
    pacer->next_sim_time = now;
    pacer->next_present_time = now;
    pacer->sim_count = 0;
    pacer->present_count = 0;
    pacer->skipped_present_periods = 0;
}

bool pacer_sim_due(const frame_pacer* pacer, double now) { return now >= pacer->next_sim_time; }

bool pacer_present_due(const frame_pacer* pacer, double now) {
    return now >= pacer->next_present_time;
}

double pacer_next_deadline(const frame_pacer* pacer) {
    return std::fmin(pacer->next_sim_time, pacer->next_present_time);
}

void pacer_advance_sim(frame_pacer* pacer, double now, bool catch_up, double ratio) {
    // A frame that reports no APU progress (or garbage) still takes a period;
    // otherwise every later frame would be due at once and run unpaced.
    if (!(std::isfinite(ratio) && ratio > 0.0)) ratio = 1.0;
    double candidate = pacer->next_sim_time + ratio / pacer->sim_hz;
    // Example at 60 Hz: the frame was due at 1.000, now is 1.050 and ratio is 1.0. The candidate
    // 1.0167 is already past, so without catch-up the next frame is due at 1.0667.
    pacer->next_sim_time = (catch_up || candidate >= now) ? candidate : now + 1.0 / pacer->sim_hz;
    pacer->sim_count += 1;
}

void pacer_advance_present(frame_pacer* pacer, double now) {
    double period = 1.0 / pacer->present_hz;
    // Example: period 1/60 s, next presentation 1.000, now 1.040. That is 2.4 periods, floored to
    // 2 skipped, so the next presentation lands on the grid at 1.050.
    double periods = std::floor(std::fmax(0.0, now - pacer->next_present_time) / period);
    // A clock jump too large for the counter (or a NaN) re-anchors the grid
    // at now rather than overflowing the conversion.
    if (!(periods < 9.0e18)) {
        pacer->skipped_present_periods += 1;
        pacer->present_count += 1;
        pacer->next_present_time = now + period;
        return;
    }
    uint64_t skipped = static_cast<uint64_t>(periods);
    pacer->skipped_present_periods += skipped;
    pacer->present_count += 1;
    pacer->next_present_time += static_cast<double>(skipped + 1) * period;
}

double pacer_present_alpha(const frame_pacer* pacer, double now) {
    // One minus the fraction of a simulation period still to go. At 60 Hz with 5 ms left, alpha is
    // 1 - 0.005*60 = 0.7. The result is clamped to 0..1.
    double alpha = 1.0 - (pacer->next_sim_time - now) * pacer->sim_hz;
    return std::fmax(0.0, std::fmin(1.0, alpha));
}

double pacer_wait_until(const pacer_clock* clock, double target) {
    double now = clock->now(clock->user);
    while (target > now) {
        double remaining_ms = (target - now) * 1000.0;
        // Example: with 3.2 ms left the sleep is floor(2.7) = 2 ms. With 1.5 ms or less left it
        // sleeps 0 ms and re-reads the clock.
        uint32_t sleep = remaining_ms > 1.5 ? static_cast<uint32_t>(std::floor(remaining_ms - 0.5)) : 0;
        clock->sleep_ms(clock->user, sleep);
        now = clock->now(clock->user);
    }
    return now;
}
