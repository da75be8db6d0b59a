// Shadow of the native call nesting of generated code: one frame per active
// generated body and per interpreter activity, the tail-call hand-off, the
// per-instruction watchdog and the audit of dispatches whose handler never ran.
#pragma once
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "runtime/system/frame_counter.h"
#include "runtime/system/snes_system.h"

struct snes_cpu_context;
struct safe_text;

constexpr int32_t recomp_stack_capacity = 64;

// Index 0 is the outermost frame. Crash handlers read it without a lock.
struct recomp_stack_state {
    const char* names[recomp_stack_capacity];
    uint16_t entry_s[recomp_stack_capacity];
    uint8_t hrv[recomp_stack_capacity];     // 2 or 3, anything else stored as 0
    uint8_t marked[recomp_stack_capacity];  // 1: a generated body that has not yielded
    uint8_t tail[recomp_stack_capacity];    // 1: entered by a tail jump
    int32_t depth;                          // recorded frames, 0..64
    // Pushes refused at the cap that are not popped yet. While non-zero the
    // top recorded frame belongs to a caller: pops, tail marks and entry-S
    // stores leave it alone, so every push stays paired with its own pop.
    int32_t overflow_depth;
};

// Tail-call hand-off from a tail-jumping body to its callee's frame entry.
struct pending_tail_marker {
    uint8_t pending;
    uint8_t hrv;
    uint16_t s;
};

extern recomp_stack_state recomp_stack;
extern pending_tail_marker recomp_pending_tail;
// Name of the function last entered or returned to; "(none)" when empty.
extern const char* recomp_last_func;
// Frame index at which a per-function write capture of the installed write
// log started, -1 for none.
extern int32_t wlog_capture_frame;

// Frame of a generated body: name, entry S and host_return_valid of
// main_cpu_context, marked. At the cap nothing is recorded (the overflow
// depth grows), or with OSTREL_STACK_CAP_ABORT set the process aborts.
// recomp_last_func becomes the name in every case.
void recomp_stack_push(const char* name);
// The same for the bridge's interpreter activity frames: left unmarked.
void recomp_stack_push_raw(const char* name);
// One body: generated code calls pop1 on a normal exit and pop0 before a yield.
void recomp_stack_pop1();
void recomp_stack_pop0();
// Frame entry stores its entry S (the live S, or the one a tail marker handed
// over) into the top frame; ignored while overflowed, when the top recorded
// frame is a caller's.
void recomp_stack_set_top_entry_s(uint16_t s);
// Called once per body entry, right after the push; does nothing.
void recomp_enter_hook(const char* name);

// "Recomp call stack (%d deep):" and the frames from the top down. The
// buffer form is safe in a signal handler; the others call it.
constexpr size_t recomp_stack_print_capacity = 8192;
void recomp_stack_print();
void recomp_stack_print_to(FILE* out);
void recomp_stack_print_buf(safe_text* out);

// Native levels to unwind for a guest return whose S lands on an older
// marked frame's entry S; -1 when none matches, and while overflowed (the
// unrecorded levels cannot be counted; the return is resolved otherwise).
int32_t recomp_trap_ancestor(uint16_t s);
// The same, matching the frame whose entry S + hrv equals S.
int32_t recomp_frame_by_return_s(uint16_t s);

// Pending tail marker (calling rule of generated functions).
void recomp_host_return_set(uint16_t s, uint8_t hrv);
// Takes a pending marker into *s and *hrv (either may be null); returns 1
// when one was taken. With s null the top frame is unmarked first.
int recomp_host_return_take(uint16_t* s, uint8_t* hrv);

// Name "interp@$%06X" of the bridge's activity frame for a 24-bit address,
// interned in a 4,096-slot table; "interp@(table full)" when every slot is
// taken. The interpreter bridge pushes it with recomp_stack_push_raw.
const char* interp_activity_name(uint32_t address);

// ---- Watchdog -------------------------------------------------------------

// snes_run_frame sets this jump buffer around the game's frame entry; a frame
// that runs longer than 5 seconds of wall time jumps back to it with value 1.
extern jmp_buf watchdog_jmpbuf;
extern uint8_t watchdog_armed;
extern uint8_t watchdog_fired;

// Start of every frame: start time, counters, empty stack, no tail marker,
// host nesting counter 0, armed.
void recomp_watchdog_reset();

// Checks left until the watchdog next reads the wall clock.
constexpr int32_t watchdog_checks_per_test = 10000;
extern int32_t watchdog_countdown;
// The wall-clock test that every 10,000th check makes; it counts the
// checks down again and fires past the 5-second limit.
void recomp_watchdog_test();

// True when the next check would only count: no refresh line reached and no
// wall-clock test due. Changes nothing.
inline bool recomp_watchdog_check_quiet() {
    return master_clock_refresh_quiet() && (frame_counter == 0 || watchdog_armed == 0 || watchdog_countdown > 1);
}

// Before every guest instruction of generated code: DRAM refresh, and every
// 10,000th call (frame_counter non-zero, armed) the 5-second frame limit.
inline void recomp_watchdog_check() {
    master_clock_refresh();
    if (frame_counter == 0 || watchdog_armed == 0) return;
    if (--watchdog_countdown > 0) return;
    recomp_watchdog_test();
}

// The watchdog calls interp_bridge_reset_activation (runtime/bridge/interp_bridge.h)
// just before its long jump, so the bridge's activation globals start the
// next frame clean.

// ---- Abandon audit ------------------------------------------------------------

constexpr int32_t abandon_site_capacity = 256;

struct abandon_site {
    uint32_t site;
    uint64_t hits;
    int32_t first_frame;
    int32_t last_frame;
    uint8_t last_hrv;
};

struct abandon_audit_state {
    abandon_site sites[abandon_site_capacity];
    int32_t distinct_sites;
    uint64_t total_hits;
    uint64_t overflowed_hits;
    uint8_t legacy_warned;
};
extern abandon_audit_state abandon_audit;

// An interpreter dispatch for generated code ended without running the
// handler: counts the site (total_hits is the count of abandoned frames whose
// handler side effects were skipped; each new site is reported once) and sets
// S = entry S + hrv (hrv 1 counts as 0). Returns 0.
int32_t abandon_balanced(snes_cpu_context* ctx, uint32_t site, uint16_t entry_s, uint8_t hrv);

// Forgets every site and count (a fresh machine, tests).
void abandon_audit_reset();

// Crash-report sections. The buffer forms are safe in a signal handler;
// the stream forms call them.
constexpr size_t abandon_report_json_capacity = 40 * 1024;
void abandon_report_json(FILE* out);
void abandon_report_json_buf(safe_text* out);
void stack_balance_json(FILE* out);
void stack_balance_json_buf(safe_text* out);
void stack_balance_auditor_line();

// Outcomes that let generated code carry on as if a routine had run when it
// did not. Each is counted and reported on standard error at the 1st, 2nd,
// 4th, 8th ... occurrence; tests assert they stay 0.
struct recomp_fault_counts {
    uint64_t no_entry_returns;  // compiled_entry_call: no entry at all, the return counted as done
    uint64_t abandoned_frames;  // abandon_balanced: a handler's side effects skipped
    uint64_t bail_returns;      // a fallback's interpreter run bailed and the fallback returned 0
};
extern recomp_fault_counts recomp_faults;

void recomp_fault_no_entry(uint32_t target, uint32_t site);
// Called by the bridge's fallbacks when their interpreter run bailed (result
// 0) and they return 0 to generated code.
void recomp_fault_bail(uint32_t target, uint32_t site);
void recomp_fault_counts_reset();
// "[recomp-faults] no_entry_returns=%llu abandoned_frames=%llu bail_returns=%llu\n".
void recomp_fault_report(FILE* out);
