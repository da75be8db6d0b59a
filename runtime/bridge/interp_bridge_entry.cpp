// Entering and leaving interpreter runs, the yield that carries a deadline or
// a bounce back to the run that owns it, and the fallbacks generated code
// calls when a target has no usable body.
#include <cstdio>

#include "runtime/cpu/cpu_context.h"
#include "runtime/hooks/coverage_hooks.h"
#include "runtime/hooks/write_log_hooks.h"
#include "runtime/system/frame_counter.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/bridge/interp_bridge_internal.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/cart/rom_map_check.h"
#include "runtime/system/snes_system.h"

// Counts interp_bridge_enter activations that are still running, of either mode.
int32_t interp_activation_depth = 0;
// Counts the running activations that are not nested; at zero, the deadline test never yields.
int32_t interp_sched_depth = 0;
// The entry S, whether the mode is nested or scheduler, and the inside flag describe the innermost
// activation; interp_bridge_enter saves them and restores them after each run.
uint16_t interp_entry_s = 0;
int32_t interp_inside = 0;
int32_t interp_entry_sched = 0;
// While above zero, deadline tests may yield and the entry and checked fallbacks may yield instead
// of running.
int32_t bounce_owner_depth = 0;
int32_t bounce_owner_frame = 0;
// A yield unwinding toward its owner: the resume address, the owner depth when it was taken, and
// whether a deadline caused it.
uint32_t yield_pending = 0;
uint32_t yield_resume_pc = 0;
uint32_t yield_owner_depth = 0;
uint32_t yield_by_deadline = 0;
// Set by the deadline test when it decides to yield; interp_trap_yield records it in
// yield_by_deadline and then clears it.
int32_t deadline_fired = 0;
uint64_t bridge_deadline = 0;
uint32_t bridge_resume_pc = 0;
uint32_t bridge_pending_yield = 0;
uint32_t interp_current_pc = 0;
uint32_t tier_hits = 0;

// Leaves bridge_resume_pc, bridge_pending_yield, tier_hits and any armed forced yield untouched.
void interp_bridge_reset_activation() {
    interp_activation_depth = 0;
    interp_sched_depth = 0;
    interp_entry_s = 0;
    interp_inside = 0;
    interp_entry_sched = 0;
    bounce_owner_depth = 0;
    bounce_owner_frame = 0;
    interp_active = 0;
    yield_pending = 0;
    yield_resume_pc = 0;
    yield_owner_depth = 0;
    yield_by_deadline = 0;
    deadline_fired = 0;
    bridge_deadline = 0;
    interp_current_pc = 0;
    insn_accounting = 0;
    insn_bus_accesses = 0;
    insn_bus_master = 0;
}

// Compares two stack values as a signed 16-bit difference, so wraparound is handled: a=$0001 with
// b=$FFF0 gives $0011, which counts as at or above, and a=$1F00 with b=$1FF0 gives $FF10, which
// does not.
static bool s16_at_or_above(uint16_t a, uint16_t b) { return int16_t(uint16_t(a - b)) >= 0; }

int32_t interp_bridge_enter(snes_cpu_context* ctx, uint32_t address, uint16_t entry_s, uint32_t* first_out,
                            uint32_t* return_out, int mode, int rti_flag) {
    // Every mode except nested counts as a scheduler run.
    const bool sched = mode != interp_mode_nested;
    const uint8_t saved_active = interp_active;
    interp_active = 1;
    if (sched) interp_sched_depth += 1;

    const uint16_t saved_entry_s = interp_entry_s;
    const int32_t saved_inside = interp_inside;
    const int32_t saved_entry_sched = interp_entry_sched;
    const char* saved_last_func = recomp_last_func;
    interp_activation_depth += 1;
    interp_entry_sched = sched ? 1 : 0;
    interp_entry_s = entry_s;
    interp_inside = 1;

    // The activity name is pushed on the recomp stack for the length of the run, and the previous
    // last-function name is restored afterwards.
    const char* name = interp_activity_name(address & 0xFFFFFF);
    recomp_last_func = name;
    recomp_stack_push_raw(name);

    int32_t result = interp_run(ctx, address & 0xFFFFFF, entry_s, first_out, return_out, mode, rti_flag);

    // The state after the run is undone in reverse order of the setup, so an outer activation sees
    // its own entry S and flags again.
    interp_current_pc = 0;
    recomp_stack_pop1();
    interp_activation_depth -= 1;
    interp_entry_s = saved_entry_s;
    interp_inside = saved_inside;
    interp_entry_sched = saved_entry_sched;
    recomp_last_func = saved_last_func;

    // A yield that is still pending when a scheduler run ends has no owner left to take it, so it
    // is dropped with a message; yield_resume_pc is kept only for that message.
    if (sched) {
        interp_sched_depth -= 1;
        if (yield_pending) {
            yield_pending = 0;
            yield_owner_depth = 0;
            yield_by_deadline = 0;
            deadline_fired = 0;
            fprintf(stderr, "[interp_bridge] stale LLE yield unwind cleared at scheduler exit (pc=$%06X)\n",
                    yield_resume_pc);
        }
    }
    interp_active = saved_active;
    return result;
}

// The 16-bit vector becomes an address in bank 0; the run is nested, starts at the current S, and
// passes rti_flag as 1.
int32_t interp_run_at(snes_cpu_context* ctx, uint16_t vector) {
    return interp_bridge_enter(ctx, vector, ctx->S, nullptr, nullptr, interp_mode_nested, 1);
}

int32_t interp_run_sched(snes_cpu_context* ctx, uint32_t address) {
    return interp_bridge_enter(ctx, address, ctx->S, nullptr, nullptr, interp_mode_sched, 0);
}

void interp_set_deadline(uint64_t deadline) { bridge_deadline = deadline; }

namespace {

// The modes of a forced yield: off, after a count of deadline tests, or when the last ROM map site
// equals an address.
enum forced_yield_mode { forced_off, forced_at_test, forced_at_address };
forced_yield_mode forced_mode = forced_off;
uint32_t forced_value = 0;

void deadline_full_path_update() {
    // The full path is needed whenever a forced yield is armed or deadline diagnostics are on;
    // otherwise the flag is 0.
    deadline_full_path = forced_mode != forced_off || interp_switches().deadline_diag ? 1 : 0;
}

// Counts the tests that could yield; true once when the armed one comes.
bool forced_yield_due() {
    if (forced_mode == forced_off) return false;
    // In the counting mode, each test with a nonzero count lowers it by one, so arming with k=2
    // yields on the third test.
    bool due = forced_mode == forced_at_address ? rom_map_last_site == forced_value : forced_value == 0;
    if (forced_mode == forced_at_test && forced_value > 0) forced_value--;
    // Disarms once it fires, so a forced yield happens only once per arming.
    if (due) {
        forced_mode = forced_off;
        deadline_full_path_update();
    }
    return due;
}

}  // namespace

// The switches are read on first use: until then the full path reads them.
uint8_t deadline_full_path = 1;

void interp_force_yield_at_test(uint32_t k) {
    forced_mode = forced_at_test;
    forced_value = k;
    deadline_full_path_update();
}

void interp_force_yield_at_address(uint32_t address24) {
    forced_mode = forced_at_address;
    forced_value = address24 & 0xFFFFFF;
    deadline_full_path_update();
}

void interp_force_yield_clear() {
    forced_mode = forced_off;
    deadline_full_path_update();
}
uint32_t interp_resume_pc() { return bridge_resume_pc; }

// Reads the pending yield and clears it.
uint32_t interp_take_pending_yield() {
    uint32_t pending = bridge_pending_yield;
    bridge_pending_yield = 0;
    return pending;
}

void interp_cpu_to_context(const interp_cpu* cpu, snes_cpu_context* ctx) {
    ctx->A = cpu->a;
    ctx->X = cpu->x;
    ctx->Y = cpu->y;
    ctx->S = cpu->sp;
    ctx->D = cpu->dp;
    ctx->DB = cpu->db;
    ctx->PB = cpu->pb;
    ctx->flag_m = cpu->flag_m;
    ctx->flag_x = cpu->flag_x;
    ctx->flag_e = cpu->flag_e;
    ctx->flag_n = cpu->flag_n;
    ctx->flag_v = cpu->flag_v;
    ctx->flag_z = cpu->flag_z;
    ctx->flag_c = cpu->flag_c;
    ctx->flag_i = cpu->flag_i;
    ctx->flag_d = cpu->flag_d;
    // Packs the flags into P after copying them, so the packed byte matches the separate flags.
    cpu_context_pack_p(ctx);
}

void interp_cpu_from_context(interp_cpu* cpu, const snes_cpu_context* ctx) {
    cpu->a = ctx->A;
    cpu->x = ctx->X;
    cpu->y = ctx->Y;
    cpu->sp = ctx->S;
    cpu->dp = ctx->D;
    cpu->db = ctx->DB;
    cpu->flag_m = ctx->flag_m;
    cpu->flag_x = ctx->flag_x;
    cpu->flag_e = ctx->flag_e;
    cpu->flag_n = ctx->flag_n;
    cpu->flag_v = ctx->flag_v;
    cpu->flag_z = ctx->flag_z;
    cpu->flag_c = ctx->flag_c;
    cpu->flag_i = ctx->flag_i;
    cpu->flag_d = ctx->flag_d;
}

// ---------------------------------------------------------------- yields

int deadline_diag_full(snes_cpu_context* ctx) {
    // Brings deadline_full_path up to date on every full-path test before anything else, including
    // when ctx is null.
    deadline_full_path_update();
    if (ctx == nullptr) return 0;
    const bool diag = interp_switches().deadline_diag;
    const bool past = bridge_deadline != 0 && ctx->master_clock >= bridge_deadline;
    if (diag && past && (interp_sched_depth <= 0 || bounce_owner_depth <= 0)) {
        static int suppressed_printed = 0;
        if (suppressed_printed < 8) {
            suppressed_printed += 1;
            fprintf(stderr,
                    "[deadline_diag] past deadline but suppressed: sched_depth=%d bounce_owner_depth=%d "
                    "master=%llu deadline=%llu\n",
                    interp_sched_depth, bounce_owner_depth, (unsigned long long)ctx->master_clock,
                    (unsigned long long)bridge_deadline);
        }
    }
    // No yield is possible without both a scheduler run and a bounce owner; the diagnostic above
    // reports such a suppressed deadline at most 8 times.
    if (interp_sched_depth <= 0 || bounce_owner_depth <= 0) return 0;
    // An armed forced yield takes precedence over the deadline and also fires when no deadline is
    // set.
    if (forced_yield_due()) {
        deadline_fired = 1;
        return 1;
    }
    // A deadline of 0 means that none is set.
    if (bridge_deadline == 0) return 0;
    if (ctx->master_clock < bridge_deadline) {
        const bool irq = snes_sys != nullptr && snes_sys->irq_flag && !ctx->flag_i;
        if (!irq) return 0;
    }
    deadline_fired = 1;
    if (diag) {
        static int fired_printed = 0;
        if (fired_printed < 4) {
            fired_printed += 1;
            fprintf(stderr,
                    "[deadline_diag] FIRED master=%llu deadline=%llu sched=%d bounce=%d S=%04X X=%04X Y=%04X "
                    "DB=%02X D=%04X PB=%02X m=%u x=%u\n",
                    (unsigned long long)ctx->master_clock, (unsigned long long)bridge_deadline, interp_sched_depth,
                    bounce_owner_depth, ctx->S, ctx->X, ctx->Y, ctx->DB, ctx->D, ctx->PB, ctx->flag_m, ctx->flag_x);
        }
    }
    return 1;
}

// Yields toward the bounce owner: it records a resume entry, linked to the previous resume address
// when a yield is already pending, saves the owner depth and whether a deadline caused the yield,
// then returns yield_code for the callers to unwind with.
int32_t interp_trap_yield(snes_cpu_context* ctx, uint32_t resume_address) {
    resume_address &= 0xFFFFFF;
    const interp_bridge_switches& sw = interp_switches();
    if (sw.has_trap_yield && resume_address >= sw.trap_yield_low && resume_address <= sw.trap_yield_high) {
        fprintf(stderr, "[trap-yield] f%d resume=$%06X S=$%04X func=%s deadline=%d depth=%d\n", int(frame_counter),
                resume_address, ctx != nullptr ? ctx->S : 0, recomp_last_func != nullptr ? recomp_last_func : "?",
                deadline_fired, bounce_owner_depth);
        fflush(stderr);
    }
    recomp_host_return_take(nullptr, nullptr);
    interp_resume_record_add(yield_pending ? yield_resume_pc : 0, resume_address, ctx != nullptr ? ctx->S : 0,
                             resume_yield_primitive, resume_unwind_arm);
    yield_owner_depth = uint32_t(bounce_owner_depth);
    yield_by_deadline = uint32_t(deadline_fired);
    yield_pending = 1;
    yield_resume_pc = resume_address;
    // Cleared so the next yield is not attributed to this deadline.
    deadline_fired = 0;
    return yield_code;
}

// ---------------------------------------------------------------- fallbacks

static uint8_t coverage_bits(const snes_cpu_context* ctx) {
    // With m=1, x=1 and e=0 the bits are 3.
    return uint8_t(ctx->flag_m * 2 + ctx->flag_x + ctx->flag_e * 4);
}

// The interpreter run shared by every fallback, with its coverage records.
static int32_t fallback_run(snes_cpu_context* ctx, uint32_t target, uint32_t site, uint16_t entry_s, int goto_flag,
                            uint32_t* return_out) {
    tier_hits += 1;
    const uint8_t bits = coverage_bits(ctx);
    if (goto_flag) {
        site = target;
    } else if (const coverage_hooks* coverage = coverage_recording()) {
        coverage->record_site(site, target, bits, tier2_indirect_dispatch, -1);
    }
    // A write capture scoped to one interpreted target, for tracing what it writes.
    const interp_bridge_switches& sw = interp_switches();
    // A scoped capture is taken only when the target equals the configured write-log target.
    const write_log_hooks* scoped = sw.has_wlog_target && target == sw.wlog_target ? machine_write_log : nullptr;
    if (scoped) scoped->capture_begin("interp:scoped_target");
    uint32_t first = target;
    int32_t r = interp_bridge_enter(ctx, target, entry_s, &first, return_out, interp_mode_nested, 0);
    if (scoped) scoped->capture_end();
    const int outcome = (yield_pending || bridge_pending_yield) ? 3 : (r != 0 ? 1 : 0);
    if (const coverage_hooks* coverage = coverage_recording())
        coverage->record_outcome(site, goto_flag ? first : target, bits, goto_flag, outcome);
    return r;
}

static int32_t at_least_one(int32_t k) { return k >= 1 ? k : 1; }

// Results above 1 come back minus 2; when the run returns a result of 1 and S equals entry_s plus
// host_return_valid, it returns 0, otherwise it returns the frame count found for S, floored at 0.
int32_t interp_dispatch_fallback(snes_cpu_context* ctx, uint32_t target, uint32_t site, uint16_t entry_s,
                                 uint8_t host_return_valid, int goto_flag) {
    target &= 0xFFFFFF;
    int32_t r = fallback_run(ctx, target, site, entry_s, goto_flag, nullptr);
    if (yield_pending) return yield_code;
    if (r > 1) return r - 2;
    // A result of 0 goes to abandon_balanced with the entry S.
    if (r == 0) return abandon_balanced(ctx, site, entry_s, host_return_valid);
    if (ctx->S == uint16_t(entry_s + host_return_valid)) return 0;
    int32_t k = recomp_frame_by_return_s(ctx->S);
    return k > 0 ? k : 0;
}

int32_t interp_call_fallback(snes_cpu_context* ctx, uint32_t target, uint32_t site, uint16_t s_after_return) {
    target &= 0xFFFFFF;
    int32_t r = fallback_run(ctx, target, site, ctx->S, 0, nullptr);
    if (yield_pending) return yield_code;
    if (r > 1) return r - 2;
    // On a result of 0, S is set to the caller's after-return value before the fault bail.
    if (r == 0) {
        ctx->S = s_after_return;
        recomp_fault_bail(target, site);
    }
    return 0;
}

// Every call-stack frame above the call-out's first frame has that frame's
// entry S (or there is none).
static bool owner_frames_same_s() {
    const int32_t owner = bounce_owner_frame;
    if (owner < 0 || owner >= recomp_stack.depth) return true;
    for (int32_t i = owner + 1; i < recomp_stack.depth; i++) {
        if (recomp_stack.entry_s[i] != recomp_stack.entry_s[owner]) return false;
    }
    return true;
}

int32_t interp_call_fallback_checked(snes_cpu_context* ctx, uint32_t target, uint32_t site) {
    target &= 0xFFFFFF;
    // With a flat owner, the call yields unless this is a nested activation below an owner frame
    // above 0 and S lies strictly above the entry S.
    if (bounce_owner_depth > 0 && owner_frames_same_s()) {
        const bool s_above = ctx->S != interp_entry_s && s16_at_or_above(ctx->S, interp_entry_s);
        if (bounce_owner_frame <= 0 || !interp_inside || interp_entry_sched || !s_above) {
            return interp_trap_yield(ctx, target);
        }
    }
    const uint16_t s_before = ctx->S;
    int32_t r = fallback_run(ctx, target, site, ctx->S, 0, nullptr);
    if (yield_pending) return yield_code;
    if (r > 1) return r - 2;
    if (r == 0) {
        // On a fault, S goes back to its value before the call.
        ctx->S = s_before;
        recomp_fault_bail(target, site);
        return 0;
    }
    // Returns at least 1, since a successful run here always unwinds at least one frame.
    return at_least_one(recomp_frame_by_return_s(ctx->S));
}

int32_t interp_call_fallback_adjust(snes_cpu_context* ctx, uint32_t target, uint32_t site, uint8_t return_size,
                                    uint32_t* return_out) {
    target &= 0xFFFFFF;
    const uint16_t entry_s = ctx->S;
    int32_t r = fallback_run(ctx, target, site, entry_s, 0, return_out);
    if (yield_pending) return yield_code;
    if (r > 1) return r - 2;
    if (r == 0) {
        // On a fault, return_size is added to S, as if the return had popped it.
        ctx->S = uint16_t(ctx->S + return_size);
        recomp_fault_bail(target, site);
        return 0;
    }
    if (ctx->S == uint16_t(entry_s + return_size)) return 0;
    return at_least_one(recomp_frame_by_return_s(ctx->S));
}

int32_t interp_entry_fallback(snes_cpu_context* ctx, uint32_t target, uint32_t site, uint16_t entry_s,
                              uint8_t host_return_valid) {
    // While any bounce owner exists, an entry always yields instead of running.
    if (bounce_owner_depth > 0) return interp_trap_yield(ctx, target);
    return interp_dispatch_fallback(ctx, target, site, entry_s, host_return_valid, 0);
}

int interp_owner_frames_flat() {
    if (bounce_owner_depth <= 0) return 0;
    return owner_frames_same_s() ? 1 : 0;
}

// True only inside a nested activation with S strictly above its entry S.
int interp_s_above_entry(uint16_t s) {
    return interp_inside && !interp_entry_sched && s != interp_entry_s && s16_at_or_above(s, interp_entry_s) ? 1 : 0;
}

// True when S before the return lay strictly above the owner frame's entry S and S after it is no
// longer above the current entry S.
int interp_return_crosses_owner(uint16_t s_before, uint16_t s_after) {
    if (bounce_owner_depth <= 0 || bounce_owner_frame < 0 || bounce_owner_frame >= recomp_stack.depth ||
        !interp_inside) {
        return 0;
    }
    const uint16_t owner_s = recomp_stack.entry_s[bounce_owner_frame];
    const bool above_owner = s_before != owner_s && int16_t(uint16_t(s_before - owner_s)) > 0;
    return above_owner && !interp_s_above_entry(s_after) ? 1 : 0;
}
