// Runs of bank-$00 routines that the game reaches by JSL and that end in
// RTL: the body entered as the bridge enters it after a JSL (return size 3)
// against the interpreter from one snapshot, and the yield sweep over every
// deadline test the body passes.
#pragma once
#include <functional>
#include <string>

#include "tests/gen/gen_case_runner.h"
#include "tests/gen/gen_kit.h"

// As the interpreter leaves things after a JSL at $00:caller.
inline void kit_push_jsl_return(uint16_t caller) {
    const uint16_t ret = uint16_t(caller + 3);
    gen_push8(&main_cpu_context, 0x00);
    gen_push8(&main_cpu_context, uint8_t(ret >> 8));
    gen_push8(&main_cpu_context, uint8_t(ret));
}

inline kit_end_state kit_run_body_long(compiled_body_fn body, uint32_t address) {
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    ctx->PB = uint8_t(address >> 16);
    ctx->host_return_valid = 3;
    const int32_t r = body(ctx);
    return kit_end(r, 0);
}

// The body with a yield forced at its k-th deadline test; the interpreter
// runs the rest from the resume address. `resume` is 0 without a yield.
inline kit_end_state kit_run_long_with_yield(compiled_body_fn body, uint32_t address, uint32_t k) {
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    const uint16_t entry_s = ctx->S;
    ctx->PB = uint8_t(address >> 16);
    ctx->host_return_valid = 3;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_test(k);
    int32_t r = body(ctx);
    interp_force_yield_clear();
    const bool yielded = yield_pending != 0;
    const uint32_t resume = yielded ? yield_resume_pc : 0;
    interp_bridge_reset_activation();
    if (yielded) {
        ctx->PB = uint8_t(resume >> 16);
        r = interp_bridge_enter(ctx, resume, entry_s, nullptr, nullptr, interp_mode_nested, 0);
    }
    return kit_end(r, resume);
}

// The body against the interpreter from the current state, then the yield
// sweep; the state is back at the start afterwards. Returns the first
// difference, or "". `straight_out` (may be null) receives the interpreted
// end state.
inline std::string kit_long_differential(compiled_body_fn body, uint32_t address,
                                         kit_end_state* straight_out = nullptr, bool sweep = true) {
    const kit_snapshot start = kit_take();
    const kit_end_state straight = kit_run_interpreted(address);
    if (straight_out != nullptr) *straight_out = straight;
    if (straight.result != interp_result_done) return "interpreter run did not finish";
    kit_restore(start);
    const kit_end_state run = kit_run_body_long(body, address);
    std::string d = kit_compare(run, straight);
    if (run.result != 0) d += "body result " + std::to_string(run.result) + "; ";
    if (recomp_stack.depth != 0) d += "depth not balanced; ";
    if (!d.empty()) {
        kit_restore(start);
        return "straight run: " + d;
    }
    for (uint32_t k = 0; sweep && k < 100000; k++) {
        kit_restore(start);
        const kit_end_state split = kit_run_long_with_yield(body, address, k);
        if (split.resume == 0) break;
        d = kit_compare(split, straight);
        if (split.result != interp_result_done) d += "run did not finish; ";
        if (recomp_stack.depth != 0) d += "depth not balanced; ";
        if (!d.empty()) {
            kit_restore(start);
            char at[64];
            snprintf(at, sizeof at, "yield at test %u (resume %06X): ", k, split.resume);
            return at + d;
        }
    }
    kit_restore(start);
    return "";
}

// M0X0 registers as a long call leaves them, with S at $1FF0 before the
// return address is pushed; I set so no interrupt starts inside a run.
inline void kit_enter_m0x0(uint16_t a, uint16_t x, uint16_t y, uint16_t d = 0x0000, uint8_t db = 0x7E) {
    snes_cpu_context* c = &main_cpu_context;
    c->flag_e = 0;
    c->flag_m = 0;
    c->flag_x = 0;
    c->flag_d = 0;
    c->flag_i = 1;
    c->A = a;
    c->X = x;
    c->Y = y;
    c->D = d;
    c->DB = db;
    cpu_pack_p(c);
    c->S = 0x1FF0;
    kit_push_jsl_return(0x8FF0);
}

inline uint16_t kit_wram_word(uint32_t a) { return uint16_t(wram[a] | wram[a + 1] << 8); }
inline void kit_set_wram_word(uint32_t a, uint16_t v) {
    wram[a] = uint8_t(v);
    wram[a + 1] = uint8_t(v >> 8);
}
