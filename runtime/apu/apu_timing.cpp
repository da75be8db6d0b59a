// APU timing of the runtime: how many APU cycles belong to the guest time
// reached, synchronisation at CPU port accesses and frame boundaries, and the
// time estimate used between a reset and the first frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "apu/apu_events.h"
#include "apu/msu1/msu1.h"
#include "apu/output/sample_voices.h"
#include "apu/sdsp/sdsp.h"
#include "platform/host_lock.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "runtime/apu/apu.h"
#include "runtime/bus/bus.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/snes_system.h"

uint8_t apu_guest_clock_mode = 0;
uint8_t apu_in_frame = 0;
uint64_t apu_frame_start_clock = 0;
uint64_t apu_gc_frame_start_clock = 0;
uint64_t apu_gc_frame_start_target = 0;
uint64_t apu_gc_frame_end_target = 0;
uint64_t apu_gc_last_frame_cycles = 0;
uint64_t apu_touch_count = 0;
uint64_t apu_touch_seen = 0;
uint64_t apu_catch_up_clock = 0;
double apu_touch_scale = -1.0;
uint8_t apu_runahead_on = 0;
apu_stall_watch_state apu_stall_watch = {};

namespace {

constexpr uint32_t sync_slice_cycles = 17088;
constexpr uint32_t sync_extra_budget = 1031488;  // with the first slice: 1,048,576 a call
constexpr uint32_t stall_after_ms = 250;
constexpr uint32_t stall_max_ms = 32;
constexpr uint64_t stall_cycles_per_ms = 1024;

uint64_t cpu_master_clock() { return main_cpu_context.master_clock; }

uint64_t guest_cycles_since(uint64_t now, uint64_t start) {
    uint64_t elapsed = now > start ? now - start : 0;
    return elapsed * apu_cycles_per_frame / apu_master_cycles_per_frame;
}

double touch_scale() {
    if (apu_touch_scale < 0.0) {
        double scale = 1.0;
        const char* text = platform_getenv("OSTREL_APU_TOUCH_CYCLES");
        if (text != nullptr && text[0] != '\0') scale = std::strtod(text, nullptr) / 256.0;
        apu_touch_scale = scale > 0.0 ? scale : 1.0;
    }
    return apu_touch_scale;
}

// A consumer that has not taken audio for a while gets the APU moved on by
// wall-clock time, so the SPC700 does not stand still while nobody listens.
void stall_allowance(snes_system* sys, uint32_t now) {
    if (apu_runahead_on) return;
    if (sys->apu != nullptr && sys->apu->dsp != nullptr && sys->apu->dsp->ring_read != apu_stall_watch.read_count) {
        apu_stall_watch.read_count = sys->apu->dsp->ring_read;
        apu_stall_watch.changed_ms = now;
        apu_stall_watch.change_seen = 1;
    }
    bool stalled =
        !apu_stall_watch.change_seen || uint32_t(now - uint32_t(apu_stall_watch.changed_ms)) >= stall_after_ms;
    if (stalled && apu_stall_watch.previous_seen) {
        uint32_t since = uint32_t(now - uint32_t(apu_stall_watch.previous_ms));
        sys->apu_debt += double(std::min(since, stall_max_ms) * stall_cycles_per_ms);
    }
}

}  // namespace

void apu_enable_guest_clock() { apu_guest_clock_mode = 1; }
uint8_t apu_guest_clock_enabled() { return apu_guest_clock_mode; }
uint8_t apu_frame_active() { return apu_in_frame; }

uint64_t apu_target_cycles() {
    uint64_t now = cpu_master_clock();
    if (apu_guest_clock_mode) return guest_cycles_since(now, apu_gc_frame_start_clock) + apu_gc_frame_start_target;
    uint64_t within = std::min<uint64_t>(now - apu_frame_start_clock, apu_master_cycles_per_frame - 1);
    return uint64_t(frame_counter) * apu_cycles_per_frame + within * apu_cycles_per_frame / apu_master_cycles_per_frame;
}

bool apu_run_to_target(uint64_t target) {
    if (snes_sys == nullptr || snes_sys->apu == nullptr) return true;
    snes_apu* apu = snes_sys->apu;
    bool reached = apu_run_until(apu, target, sync_slice_cycles);
    uint32_t budget = sync_extra_budget;
    while (!reached && budget > 0) {
        // Let the audio thread in between slices.
        host_audio_unlock();
        host_audio_lock();
        uint32_t slice = std::min(budget, sync_slice_cycles);
        budget -= slice;
        reached = apu_run_until(apu, target, slice);
    }
    return reached;
}

void apu_sync_cpu_port() {
    if (!apu_in_frame) {
        apu_touch_catch_up();
        if (snes_sys != nullptr) snes_catch_up_apu(snes_sys);
        return;
    }
    apu_stats_set_context(1);
    bool reached = apu_run_to_target(apu_target_cycles());
    apu_stats_set_context(0);
    if (!reached) std::fprintf(stderr, "[apu] CPU-port guest-clock sync timed out\n");
}

void apu_touch_catch_up() {
    if (interp_active || snes_sys == nullptr) return;
    uint64_t delta = apu_touch_count - apu_touch_seen;
    apu_touch_seen = apu_touch_count;
    snes_sys->apu_debt += std::floor(double(delta) * touch_scale()) * 2.0 / 7.0;
    apu_catch_up_clock = cpu_master_clock();
    uint32_t now = platform_tick_ms();
    stall_allowance(snes_sys, now);
    apu_stall_watch.previous_ms = now;
    apu_stall_watch.previous_seen = 1;
}

void apu_timing_reset() {
    uint64_t now = cpu_master_clock();
    frame_counter = 0;
    apu_in_frame = 0;
    apu_gc_frame_start_clock = 0;
    apu_gc_frame_start_target = 0;
    apu_frame_start_clock = now;
    apu_gc_frame_end_target = 0;
    apu_gc_last_frame_cycles = 0;
    io_touch_count = 0;
    apu_touch_count = 0;
    apu_touch_seen = 0;
    apu_catch_up_clock = now;
    sample_voices_stop_all();
    master_clock_refresh_state_set(0, now);
}

double apu_clock_ratio() {
    if (apu_guest_clock_mode && apu_gc_last_frame_cycles != 0)
        return double(apu_gc_last_frame_cycles) / double(apu_cycles_per_frame);
    return 1.0;
}

// No read hook is registered in this program: the value passes unchanged.
uint8_t apu_port_read_hooks(uint16_t address, uint8_t value) { return value; }

void apu_frame_start(uint64_t master_clock) {
    apu_frame_start_clock = master_clock;
    apu_gc_frame_start_clock = master_clock;
    apu_gc_frame_start_target = apu_gc_frame_end_target;
    apu_in_frame = 1;
    // Frame start is outside the host lock: the MSU-1 tops up its track data
    // here, so its mixer on the audio thread never reads the disk.
    msu1_read_ahead();
}

uint64_t apu_frame_boundary_target(uint64_t master_clock) {
    if (!apu_guest_clock_mode) return uint64_t(frame_counter) * apu_cycles_per_frame;
    uint64_t ran = guest_cycles_since(master_clock, apu_gc_frame_start_clock);
    uint64_t end = apu_gc_frame_start_target + std::max(ran, apu_cycles_per_frame);
    apu_gc_frame_end_target = end;
    apu_gc_last_frame_cycles = end - apu_gc_frame_start_target;
    return end;
}
