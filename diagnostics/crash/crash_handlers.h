// The three last-chance handlers: the abort signal, the fault signals (in
// the role of an unhandled-exception filter) and process exit. Each prints
// a short banner on standard error and ends in post_mortem.
#pragma once

struct platform_fault;
struct platform_signal_context;

// "  CpuState: A=... e=..." on standard error from main_cpu_context.
void print_cpu_state();

// Banner, CPU state, generated-code call stack, report "signal" with the
// stack walked from the signal's context; then ends the process with 128 +
// the signal number (134 for an abort) without running exit handlers.
void crash_signal_handler(int signal_number, const platform_signal_context* context);
// Banner (with the access kind for segmentation and bus faults), CPU
// state, call stack, report "seh" with the fault; returns 1, after which the
// process dies of the same signal.
int seh_crash_filter(const platform_fault* fault);
// Report "atexit": every orderly exit rewrites the report.
void post_mortem_atexit();

// Installs the three handlers (the signal ones on an alternate stack) and
// the answer to other threads' stack requests, and reads the facts the
// report needs that do not change. Call first thing.
void crash_handlers_install();
