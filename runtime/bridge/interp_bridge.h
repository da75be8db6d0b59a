// The interpreter bridge: moves the main CPU between the 65816 interpreter and
// generated bodies on the one CPU context. Entry points for the frame driver,
// fallbacks for generated code, the run loop with its scheduling stops, the
// bookkeeping rings, and the bridge's own state record.
//
// A guest-side longjmp (the watchdog) can cross everything declared here:
// none of it holds objects with destructors or throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "runtime/cpu/cpu_context.h"
#include "runtime/system/snes_system.h"

struct interp_cpu;

// ---------------------------------------------------------------- activations

// Interpreter activations in progress, and those of them in scheduler mode.
extern int32_t interp_activation_depth;
extern int32_t interp_sched_depth;
// Innermost activation: its entry S, whether one runs, whether it is a
// scheduler one. Saved and restored around every activation.
extern uint16_t interp_entry_s;
extern int32_t interp_inside;
extern int32_t interp_entry_sched;
// The bounce owner: while a run has a compiled body called out, that run's
// activation depth and the call-stack depth when the call-out began.
extern int32_t bounce_owner_depth;
extern int32_t bounce_owner_frame;
// The yield in flight.
extern uint32_t yield_pending;
extern uint32_t yield_resume_pc;
extern uint32_t yield_owner_depth;
extern uint32_t yield_by_deadline;
extern int32_t deadline_fired;
// Frame-driver hand-over.
extern uint64_t bridge_deadline;      // master-clock deadline, 0 = none
extern uint32_t bridge_resume_pc;     // last resume address recorded
extern uint32_t bridge_pending_yield; // a scheduler run stopped at WAI
// Instruction being interpreted; 0 between runs and during call-outs.
extern uint32_t interp_current_pc;
// Interpreter fallbacks taken.
extern uint32_t tier_hits;
// interp_active lives with the bus timing (runtime/system/snes_system.h).

// Puts every activation global back to "no run in progress": depths, entry
// record, bounce owner, interp_active, the yield in flight, the deadline and
// the instruction accounting. The watchdog calls it after its long jump out of
// the frame, so the next frame starts clean.
void interp_bridge_reset_activation();

// Modes of interp_bridge_enter / interp_run.
constexpr int interp_mode_nested = 0;
constexpr int interp_mode_sched = -2;

// Results of an interpreter run: 0 bail, 1 finished, n + 2 unwind n levels.
constexpr int32_t interp_result_bail = 0;
constexpr int32_t interp_result_done = 1;

int32_t interp_bridge_enter(snes_cpu_context* ctx, uint32_t address, uint16_t entry_s, uint32_t* first_out,
                            uint32_t* return_out, int mode, int rti_flag);
// Interrupt entry: nested, entry S = S. The run ends at the handler's RTI,
// or, for a handler that does not return, at the deadline or the step cap;
// each end records where the CPU goes on (interp_resume_pc): where the RTI
// sent it, or the handler's own code.
int32_t interp_run_at(snes_cpu_context* ctx, uint16_t vector);
// Main line of the frame: scheduler mode, entry S = S.
int32_t interp_run_sched(snes_cpu_context* ctx, uint32_t address);
void interp_set_deadline(uint64_t deadline);
// Test seams beside interp_set_deadline, which sweeps only by cycles: the
// deadline test fires at the k-th test from now (0: the next one), or at the
// guard of the instruction at a 24-bit address, under the conditions of a
// passed deadline (a scheduler run with a body called out). One shot.
void interp_force_yield_at_test(uint32_t k);
void interp_force_yield_at_address(uint32_t address24);
void interp_force_yield_clear();
uint32_t interp_resume_pc();
// bridge_pending_yield, then cleared.
uint32_t interp_take_pending_yield();

// Registers and flags of the interpreter into the context, P repacked.
void interp_cpu_to_context(const interp_cpu* cpu, snes_cpu_context* ctx);
// The context's registers and flags into the interpreter (PB:PC untouched).
void interp_cpu_from_context(interp_cpu* cpu, const snes_cpu_context* ctx);

// The activity frame names (interp_activity_name) live with the call stack
// (runtime/recomp/recomp_stack.h).

// ---------------------------------------------------------------- yields

// 1 when generated code must yield before its next instruction: a body is
// called out under a scheduler run and the deadline has passed or an
// unmasked IRQ is pending. Set: every test takes the full path, because a
// forced yield is armed, the deadline diagnostics are on, or the switches
// were (re)read and the flag is to be worked out again there.
extern uint8_t deadline_full_path;
int deadline_diag_full(snes_cpu_context* ctx);
// Asked before every guest instruction: true for the answers 0 that print
// nothing (no call-out under a scheduler run, no deadline, the deadline not
// reached and no unmasked IRQ pending). Changes nothing.
inline bool deadline_quiet(const snes_cpu_context* ctx) {
    if (deadline_full_path != 0 || ctx == nullptr) return false;
    if (interp_sched_depth <= 0 || bounce_owner_depth <= 0 || bridge_deadline == 0) return true;
    const bool irq = snes_sys != nullptr && snes_sys->irq_flag != 0 && ctx->flag_i == 0;
    return ctx->master_clock < bridge_deadline && !irq;
}
inline int deadline_diag(snes_cpu_context* ctx) { return deadline_quiet(ctx) ? 0 : deadline_diag_full(ctx); }
// Arms a yield that resumes at the 24-bit address; returns yield_code.
int32_t interp_trap_yield(snes_cpu_context* ctx, uint32_t resume_address);

// ---------------------------------------------------------------- fallbacks

int32_t interp_dispatch_fallback(snes_cpu_context* ctx, uint32_t target, uint32_t site, uint16_t entry_s,
                                 uint8_t host_return_valid, int goto_flag);
int32_t interp_call_fallback(snes_cpu_context* ctx, uint32_t target, uint32_t site, uint16_t s_after_return);
int32_t interp_call_fallback_checked(snes_cpu_context* ctx, uint32_t target, uint32_t site);
int32_t interp_call_fallback_adjust(snes_cpu_context* ctx, uint32_t target, uint32_t site, uint8_t return_size,
                                    uint32_t* return_out);
int32_t interp_entry_fallback(snes_cpu_context* ctx, uint32_t target, uint32_t site, uint16_t entry_s,
                              uint8_t host_return_valid);
int interp_owner_frames_flat();
int interp_s_above_entry(uint16_t s);
int interp_return_crosses_owner(uint16_t s_before, uint16_t s_after);

// A call fallback whose run bailed and that returns 0 reports it through
// recomp_fault_bail (runtime/recomp/recomp_stack.h), with the other silent-outcome
// counters.

// ---------------------------------------------------------------- rings

enum interp_resume_reason : uint8_t {
    resume_irq_pending = 0,
    resume_deadline = 1,
    resume_d9_irq = 2,
    resume_d9_deadline = 3,
    resume_quiescent = 4,
    resume_stable_poll = 5,
    resume_joypad_wait = 6,
    resume_nested_handoff = 7,
    resume_yield_flag = 8,
    resume_wai = 9,
    resume_deadline_unwind = 10,
    resume_yield_unwind = 11,
    resume_yield_primitive = 12,
    resume_step_cap = 13,
    resume_external = 14,
    resume_rollback = 15,
    resume_stp = 16,
    resume_rti = 17,
};
enum interp_resume_kind : uint8_t { resume_set = 0, resume_unwind_arm = 1, resume_unwind_consume = 2, resume_restore = 3 };
enum interp_edge_kind : uint8_t {
    edge_branch = 1,
    edge_jump = 2,
    edge_call = 3,
    edge_return = 4,
    edge_vector = 5,
    edge_external = 6,
    edge_aot_call = 7,
    edge_entry = 8,
};

struct interp_resume_record {
    uint32_t from;
    uint32_t to;
    uint32_t frame;
    uint16_t s;
    uint8_t reason;
    uint8_t kind;
    uint8_t activation_depth;
    uint8_t sched_depth;
    uint8_t zero[2];
};
static_assert(sizeof(interp_resume_record) == 20);

struct interp_edge_record_entry {
    uint32_t from;
    uint32_t to;
    uint32_t first_frame;
    uint32_t last_frame;
    int32_t hits;
    uint16_t s;
    uint8_t kind;
    uint8_t opcode;
};
static_assert(sizeof(interp_edge_record_entry) == 24);

struct interp_step_record {
    uint32_t address;
    uint32_t frame;
    uint16_t s;
    uint8_t opcode;
    uint8_t zero;
};
static_assert(sizeof(interp_step_record) == 12);

constexpr uint32_t resume_ring_size = 1024;
constexpr uint32_t edge_ring_size = 16384;
constexpr uint32_t step_ring_size = 8192;
extern interp_resume_record resume_ring[resume_ring_size];
extern uint64_t resume_ring_count;
extern interp_edge_record_entry edge_ring[edge_ring_size];
extern uint64_t edge_ring_count;
extern interp_step_record step_ring[step_ring_size];
extern uint64_t step_ring_count;

void interp_resume_record_add(uint32_t from, uint32_t to, uint16_t s, uint8_t reason, uint8_t kind);
void interp_edge_record(uint32_t from, uint32_t to, uint8_t kind, uint8_t opcode, uint16_t s);
void interp_step_record_add(uint32_t address, uint16_t s, uint8_t opcode);
// Empties the three rings (tests and a fresh machine).
void interp_rings_clear();
const char* interp_resume_reason_name(uint8_t reason);
const char* interp_resume_kind_name(uint8_t kind);
const char* interp_edge_kind_name(uint8_t kind);

// ---------------------------------------------------------------- run loop

int32_t interp_run(snes_cpu_context* ctx, uint32_t address, uint16_t entry_s, uint32_t* first_out,
                   uint32_t* return_out, int mode, int rti_flag);

// Counters of the run loop.
extern uint64_t apu_pending_cycles;
extern uint64_t bridge_write_count;
extern uint64_t poll_read_count;
extern uint64_t poll_byte_reads;
extern uint64_t poll_change_count;
extern uint64_t insn_bus_master;
extern uint32_t insn_bus_accesses;
extern int32_t insn_accounting;

struct poll_cache_entry {
    uint32_t address;
    uint8_t value;
    uint8_t valid;
    uint8_t zero[2];
};
static_assert(sizeof(poll_cache_entry) == 8);
constexpr uint32_t poll_cache_size = 64;
extern poll_cache_entry poll_cache[poll_cache_size];

// Hands the pending APU share to the sound unit and clears it.
void interp_apu_catch_up(snes_cpu_context* ctx);
// Whether CPU time counts towards the APU share (not while the SA-1 drives
// the sound unit's clock inside a frame without the guest clock).
bool interp_apu_share_counted();
// Master cycles that passed without being interpreted (clock advances, idle
// skips, DMA): added to the APU share like interpreted time, in batches.
void interp_apu_credit(snes_cpu_context* ctx, uint64_t master_cycles);
// The fraction of an APU cycle handed over but not yet owed, in units of
// 1/357,368 APU cycle.
uint64_t interp_apu_share_remainder();
uint64_t apu_flush_threshold();
int poll_address(uint32_t address24);
// The step cap of a run (switch "OSTREL_INTERP_STEP_CAP", at least 1,000).
uint32_t interp_step_cap();
void interp_targets_load();
// Whether the address must always run interpreted (target switch or file).
int interp_target_forced(uint32_t address24);

// Bus callbacks of the bridge's interpreter CPU; user is the context.
uint8_t bridge_read8(void* user, uint32_t address);
bool bridge_read16(void* user, uint32_t low, uint32_t high, uint16_t* out);
void bridge_write8(void* user, uint32_t address, uint8_t value);
bool bridge_write16(void* user, uint32_t low, uint32_t high, uint16_t value, uint8_t high_first);

// Clears the run-loop counters and poll cache (tests and a fresh machine).
void interp_run_counters_clear();
// Re-reads the run loop's environment switches (tests).
void interp_switches_reload();

// ---------------------------------------------------------------- state record

constexpr uint32_t interp_bridge_state_magic = 0x49425253;  // "SRBI"

struct interp_bridge_state {
    uint32_t magic;
    uint32_t zero;
    uint64_t apu_pending_cycles;
    uint64_t bridge_write_count;
    uint64_t poll_read_count;
    uint64_t poll_change_count;
    uint64_t insn_bus_master;
    uint32_t insn_bus_accesses;
    int32_t insn_accounting;
    uint32_t bridge_resume_pc;
    uint32_t bridge_pending_yield;
    uint64_t bridge_deadline;
    poll_cache_entry poll_cache[poll_cache_size];
};
static_assert(offsetof(interp_bridge_state, apu_pending_cycles) == 8);
static_assert(offsetof(interp_bridge_state, insn_bus_master) == 40);
static_assert(offsetof(interp_bridge_state, insn_bus_accesses) == 48);
static_assert(offsetof(interp_bridge_state, bridge_resume_pc) == 56);
static_assert(offsetof(interp_bridge_state, bridge_deadline) == 64);
static_assert(offsetof(interp_bridge_state, poll_cache) == 72);
static_assert(sizeof(interp_bridge_state) == 584);

void interp_bridge_save(interp_bridge_state* record);
void interp_bridge_load(const interp_bridge_state* record);

// Printers; a null file means standard error.
void interp_recent(int n, FILE* file);
void interp_edges(int n, FILE* file);
void interp_resume(int n, FILE* file);
// The bail dump: entry path entries are (address << 8 | opcode); the trace
// ring holds 256 such entries indexed by step mod 256.
void interp_trace(uint32_t entry_address, const uint32_t* entry_path, int path_length, const uint32_t* trace_ring,
                  long total_steps);
