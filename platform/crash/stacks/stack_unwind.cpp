// Stack walks through the compiler's unwind tables (the C++ runtime's own
// unwinder, which crosses the kernel's signal frame by its return trampoline).
#include "platform/crash/stacks/stack_unwind.h"

#include <ucontext.h>
#include <unwind.h>

#include "platform/crash/crash_signals.h"

namespace {

// Frames of the handler and the walk itself lie above the interrupted one;
// a walk that has not met it after this many gives up on the search.
constexpr int handler_frame_limit = 64;

struct walk {
    platform_stack* out;
    uint64_t start;   // the first frame to keep: its instruction address; 0 keeps every frame
    int skip;         // frames to drop before keeping (used when start is 0)
    int passed;
    uint64_t rbp;     // the kept first frame's frame register
    uint64_t cfa;     // the stack pointer of the first kept frame's caller
};

_Unwind_Reason_Code visit(_Unwind_Context* context, void* argument) {
    walk* w = static_cast<walk*>(argument);
    int before_instruction = 0;
    const uint64_t ip = uint64_t(_Unwind_GetIPInfo(context, &before_instruction));
    if (w->out->count == 0) {
        const bool found = w->start != 0 ? ip == w->start : w->passed >= w->skip;
        if (!found) {
            w->cfa = uint64_t(_Unwind_GetCFA(context));
            return ++w->passed < handler_frame_limit ? _URC_NO_REASON : _URC_NORMAL_STOP;
        }
        w->rbp = uint64_t(_Unwind_GetGR(context, 6));  // DWARF register 6 is rbp
    }
    if (ip == 0) return _URC_NORMAL_STOP;
    w->out->pcs[w->out->count++] = ip;
    return w->out->count < platform_stack_depth ? _URC_NO_REASON : _URC_NORMAL_STOP;
}

}  // namespace

void platform_stack_unwind_ready() {
    // The first walk sets up the unwinder's register tables (a once-only
    // initialisation that a signal handler must not be the one to run).
    platform_stack warm{};
    platform_stack_of_caller(&warm);
}

void platform_stack_from_signal(const platform_signal_context* context, platform_stack* out) {
    *out = platform_stack{};
    out->tid = platform_thread_id();
    out->first_exact = true;
#if defined(__x86_64__)
    const ucontext_t* registers = reinterpret_cast<const ucontext_t*>(context);
    out->rip = uint64_t(registers->uc_mcontext.gregs[REG_RIP]);
    out->rsp = uint64_t(registers->uc_mcontext.gregs[REG_RSP]);
    out->rbp = uint64_t(registers->uc_mcontext.gregs[REG_RBP]);
#else
    (void)context;
#endif
    walk w{out, out->rip, 0, 0, 0, 0};
    if (out->rip != 0) _Unwind_Backtrace(visit, &w);
    // The walk could not cross into the interrupted code: keep where it was.
    if (out->count == 0) {
        out->pcs[0] = out->rip;
        out->count = 1;
    }
}

__attribute__((noinline)) void platform_stack_of_caller(platform_stack* out) {
    *out = platform_stack{};
    out->tid = platform_thread_id();
    walk w{out, 0, 1, 0, 0, 0};
    _Unwind_Backtrace(visit, &w);
    out->rip = out->count > 0 ? out->pcs[0] : 0;
    out->rsp = w.cfa;
    out->rbp = w.rbp;
}

uint64_t platform_stack_lookup_address(const platform_stack& stack, int i) {
    const uint64_t pc = stack.pcs[i];
    return (i == 0 && stack.first_exact) || pc == 0 ? pc : pc - 1;
}
