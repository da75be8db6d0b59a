// Call stacks read with the unwind tables that the compiler writes beside
// the code, so optimised functions without a frame pointer are not skipped.
// Safe inside a signal handler once platform_stack_unwind_ready has run: the
// unwinder finds each function's table without locks or allocation.
#pragma once
#include <cstdint>

constexpr int platform_stack_depth = 24;

// The context a signal handler was given (the interrupted registers).
struct platform_signal_context;

struct platform_stack {
    uint32_t tid;             // the thread the stack belongs to
    uint64_t rip, rsp, rbp;   // registers where the walk starts
    bool first_exact;         // pcs[0] is the interrupted instruction, not a return address
    int count;
    uint64_t pcs[platform_stack_depth];  // innermost first
};

// The unwinder's one-time set-up, done before any handler may need it.
void platform_stack_unwind_ready();
// In a signal handler: the stack of the code the signal interrupted, from
// the registers the kernel handed over. Frames of the handler itself are left out.
void platform_stack_from_signal(const platform_signal_context* context, platform_stack* out);
// The stack of the function that calls this, starting in that function.
void platform_stack_of_caller(platform_stack* out);
// The address that names frame i in a lookup: a return address points
// after its call (maybe past the end of a function that does not return),
// so callers' frames are looked up one byte earlier.
uint64_t platform_stack_lookup_address(const platform_stack& stack, int i);
