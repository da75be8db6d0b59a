// Runs of the sound routines against the real sound CPU: the whole machine
// (sound CPU and its ports included) is saved before a run and loaded back
// for the next, and the CPU's port writes are read from the port event ring.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "apu/apu_events.h"
#include "persist/states/state_format.h"
#include "runtime/apu/apu.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"

namespace sound_kit {

struct machine_state {
    std::vector<uint8_t> bytes;
    kit_snapshot kit;
};

inline machine_state machine_take() {
    machine_state s;
    s.bytes.resize(state_save_buffer(nullptr, 0));
    state_save_buffer(s.bytes.data(), s.bytes.size());
    s.kit = kit_take();
    return s;
}

// The sound CPU runs by the guest clock from here: the cycles it owes are
// those of the master cycles since now. Outside a frame it would be moved on
// by port touches and wall time, which two runs cannot repeat.
inline void sound_clock_from_now() {
    apu_enable_guest_clock();
    apu_in_frame = 1;
    apu_gc_frame_start_clock = main_cpu_context.master_clock;
    snes_apu* apu = snes_sys->apu;
    apu_gc_frame_start_target = apu->cycles;
    // The guest-to-sound-CPU clock mapping starts here too, so that port
    // accesses of the interpreter and of a body run it alike.
    apu->map_valid = 1;
    apu->map_apu_base = apu->cycles;
    apu->map_guest_base = apu->cycles;
    apu->last_push_time = apu->cycles;
    if (apu->queue_read == apu->queue_write) apu->max_due = apu->cycles;
}

// Back to the runtime's state between frames, for the tests that follow.
inline void sound_clock_release() {
    apu_in_frame = 0;
    apu_guest_clock_mode = 0;
}

inline void machine_restore(const machine_state& s) {
    state_load_buffer(s.bytes.data(), s.bytes.size());
    kit_restore(s.kit);
    sound_clock_from_now();
    apu_events_clear();
}

// One CPU write to a sound port.
struct port_write {
    uint8_t port, value;
    bool operator==(const port_write&) const = default;
};

// The CPU's port writes since the events were last cleared, in order.
inline std::vector<port_write> cpu_port_writes() {
    std::vector<port_write> out;
    std::vector<apu_port_event> events(apu_event_ring_size);
    const uint32_t n = apu_event_snapshot(0, apu_event_ring_size, events.data(), nullptr, nullptr);
    for (uint32_t i = 0; i < n; i++)
        if (events[i].kind == apu_event_kind_cpu_wr) out.push_back({events[i].port, events[i].value});
    return out;
}

// The body entered with `hrv` (2 after JSR, 3 after JSL), optionally with a
// yield forced at the body's instruction `site` and the interpreter going on
// from there. `yielded` (may be null) tells whether the yield came.
inline kit_end_state run_sound_body(compiled_body_fn body, uint32_t address, uint8_t hrv, uint32_t site = 0,
                                    bool* yielded = nullptr) {
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    const uint16_t entry_s = ctx->S;
    ctx->PB = uint8_t(address >> 16);
    ctx->host_return_valid = hrv;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    if (site != 0) interp_force_yield_at_address(site);
    int32_t r = body(ctx);
    interp_force_yield_clear();
    const bool split = yield_pending != 0;
    const uint32_t resume = split ? yield_resume_pc : 0;
    if (yielded != nullptr) *yielded = split;
    interp_bridge_reset_activation();
    if (split) {
        ctx->PB = uint8_t(resume >> 16);
        r = interp_bridge_enter(ctx, resume, entry_s, nullptr, nullptr, interp_mode_nested, 0);
    }
    return kit_end(r, resume);
}

// A wait loop's pass count depends on where in an instruction the port is
// read: the interpreter reads within the instruction's cycles, a body after
// charging them all, so the sound CPU may answer a pass earlier or later.
// Runs are therefore compared without their cycle counts, and with repeated
// stretches of port writes (a wait that writes on every pass) taken once.
template <typename T>
std::vector<T> without_repeats(const std::vector<T>& in) {
    std::vector<T> out;
    for (const T& v : in) {
        out.push_back(v);
        for (size_t k = 1; k <= 4; k++) {
            if (out.size() < 2 * k) continue;
            if (std::equal(out.end() - k, out.end(), out.end() - 2 * k)) {
                out.resize(out.size() - k);
                break;
            }
        }
    }
    return out;
}

inline kit_end_state timing_free(kit_end_state e) {
    e.ctx.cpu_cycles = 0;
    e.writes = without_repeats(e.writes);
    e.io_writes = without_repeats(e.io_writes);
    return e;
}

// Body against the interpreter from the machine's present state, then a
// yield at each of `sites` (a body instruction inside a wait) finished by the
// interpreter; "" when all agree. The state is back at the start afterwards.
inline std::string sound_differential(compiled_body_fn body, uint32_t address, uint8_t hrv,
                                      const std::vector<uint32_t>& sites = {}) {
    const machine_state start = machine_take();
    machine_restore(start);
    const kit_end_state straight = timing_free(kit_run_interpreted(address));
    const std::vector<port_write> straight_ports = without_repeats(cpu_port_writes());
    std::string d;
    if (straight.result != interp_result_done) d += "interpreter run did not finish; ";
    machine_restore(start);
    const kit_end_state run = timing_free(run_sound_body(body, address, hrv));
    d += kit_compare(run, straight);
    if (run.result != 0) d += "body result " + std::to_string(run.result) + "; ";
    if (recomp_stack.depth != 0) d += "depth not balanced; ";
    if (without_repeats(cpu_port_writes()) != straight_ports) d += "port writes differ; ";
    for (uint32_t site : sites) {
        if (!d.empty()) break;
        machine_restore(start);
        bool yielded = false;
        const kit_end_state split = timing_free(run_sound_body(body, address, hrv, site, &yielded));
        std::string e = kit_compare(split, straight);
        if (!yielded) e += "no yield; ";
        if (split.result != interp_result_done) e += "run did not finish; ";
        if (recomp_stack.depth != 0) e += "depth not balanced; ";
        if (without_repeats(cpu_port_writes()) != straight_ports) e += "port writes differ; ";
        if (!e.empty()) d += "yield at " + std::to_string(site) + ": " + e;
    }
    machine_restore(start);
    return d;
}

}  // namespace sound_kit
