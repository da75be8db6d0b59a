// Shared runs for the bank-$00 bodies: each body against the interpreter on
// its own listing from one snapshot, and the yield sweep that splits the
// body at every deadline test in turn.
#pragma once
#include <string>
#include <vector>

#include "tests/gen/gen_case_runner.h"

// The guest writes of the last run in the order they were made (the kit's
// end state keeps them ordered by address).
inline std::vector<bus_trace_entry> bank00_ordered_writes() { return bus_trace_entries(); }

inline std::string bank00_fault_counts() {
    const uint32_t n = recomp_faults.no_entry_returns + recomp_faults.abandoned_frames + recomp_faults.bail_returns;
    return n == 0 ? "" : "recomp faults " + std::to_string(n) + "; ";
}

// The caller's return address as a JSL at bank:`caller` leaves it.
inline void bank00_push_jsl_return(uint16_t caller, uint8_t bank = 0x00) {
    const uint16_t ret = uint16_t(caller + 3);
    gen_push8(&main_cpu_context, bank);
    gen_push8(&main_cpu_context, uint8_t(ret >> 8));
    gen_push8(&main_cpu_context, uint8_t(ret));
}

// The body called as the bridge calls it after a JSR (hrv 2) or JSL (hrv 3).
inline kit_end_state bank00_run_body(compiled_body_fn body, uint32_t address, uint8_t hrv) {
    if (hrv == 2) return kit_run_body(body, address);
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    ctx->PB = uint8_t(address >> 16);
    ctx->host_return_valid = hrv;
    const int32_t r = body(ctx);
    return kit_end(r, 0);
}

// Body and interpreter from the current state (the caller's return already
// pushed); "" when they end alike.
inline std::string bank00_differential(compiled_body_fn body, uint32_t address, uint8_t hrv = 2) {
    const kit_snapshot start = kit_take();
    const kit_end_state interp = kit_run_interpreted(address);
    kit_restore(start);
    const kit_end_state b = bank00_run_body(body, address, hrv);
    std::string d = kit_compare(b, interp);
    if (interp.result != interp_result_done) d += "interpreter run did not finish; ";
    if (b.result != 0) d += "body result " + std::to_string(b.result) + "; ";
    if (recomp_stack.depth != 0) d += "depth not balanced; ";
    d += bank00_fault_counts();
    kit_restore(start);
    return d;
}

// Yields at deadline test k = 0, 1, ... until the bodies run through; each
// split run (the interpreter finishing) must end as the straight interpreted
// run. `resumes` receives the resume address of each split.
// The body with a yield forced at its k-th deadline test, entered with `hrv`;
// the interpreter runs the rest from the resume address (0: no yield).
// `forced` tells whether the forced yield came; a jump without a body also
// yields to the scheduler, at its target.
inline kit_end_state bank00_run_with_yield(compiled_body_fn body, uint32_t address, uint32_t k, uint8_t hrv,
                                           bool* forced) {
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    const uint16_t entry_s = ctx->S;
    ctx->PB = uint8_t(address >> 16);
    ctx->host_return_valid = hrv;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_test(k);
    int32_t r = body(ctx);
    interp_force_yield_clear();
    *forced = yield_pending != 0 && yield_by_deadline != 0;
    const bool yielded = yield_pending != 0;
    const uint32_t resume = yielded ? yield_resume_pc : 0;
    interp_bridge_reset_activation();
    if (yielded) {
        ctx->PB = uint8_t(resume >> 16);
        r = interp_bridge_enter(ctx, resume, entry_s, nullptr, nullptr, interp_mode_nested, 0);
    }
    return kit_end(r, resume);
}

inline std::string bank00_yield_sweep(compiled_body_fn body, uint32_t address, std::vector<uint32_t>* resumes,
                                      uint8_t hrv = 2) {
    const kit_snapshot start = kit_take();
    const kit_end_state straight = kit_run_interpreted(address);
    for (uint32_t k = 0; k < 1000; k++) {
        kit_restore(start);
        bool forced = false;
        const kit_end_state split = bank00_run_with_yield(body, address, k, hrv, &forced);
        if (!forced) {
            kit_restore(start);
            return "";
        }
        if (resumes != nullptr) resumes->push_back(split.resume);
        std::string d = kit_compare(split, straight);
        if (split.result != interp_result_done) d += "run did not finish; ";
        if (recomp_stack.depth != 0) d += "depth not balanced; ";
        d += bank00_fault_counts();
        if (!d.empty()) {
            kit_restore(start);
            return "yield at test " + std::to_string(k) + ": " + d;
        }
    }
    kit_restore(start);
    return "body never ran through";
}
