// Signal handlers on an alternate stack, and the process's hard exits.
#include "platform/crash/crash_signals.h"

#include "platform/crash/stacks/stack_unwind.h"

#include <dlfcn.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

namespace {

const int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// Set by platform_crash_handlers_install before the handlers are installed; while null, a signal
// is reported only by the process's death.
platform_abort_handler abort_handler = nullptr;
platform_fault_handler fault_handler = nullptr;

// Big enough for the report writer, whose buffers are static.
alignas(64) char alternate_stack[256 * 1024];

// No flags and an empty mask: the signal goes back to its default action.
void restore_default(int signal_number) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// From here on a second fault or abort takes the default action at once.
void restore_all_defaults() {
    restore_default(SIGABRT);
    for (int s : fault_signals) restore_default(s);
}

const char* access_kind(int signal_number, const ucontext_t* context) {
#if defined(__x86_64__)
    if (signal_number == SIGSEGV) {
        // Page-fault error code: bit 1 a write, bit 4 an instruction fetch.
        const uint64_t error = uint64_t(context->uc_mcontext.gregs[REG_ERR]);
        // Execute is tested first, so an error code of 0x12, with both bits set, reports execute.
        if ((error & 0x10) != 0) return "execute";
        return (error & 0x2) != 0 ? "write" : "read";
    }
#else
    (void)signal_number;
    (void)context;
#endif
    // SIGBUS and every other architecture report read.
    return "read";
}

void on_abort(int signal_number, siginfo_t*, void* context) {
    restore_all_defaults();
    if (abort_handler != nullptr) abort_handler(signal_number, static_cast<const platform_signal_context*>(context));
    // The status is 128 plus the signal number, so SIGABRT (6) exits with 134; the abort itself is
    // not raised again.
    _exit(128 + signal_number);
}

void on_fault(int signal_number, siginfo_t* info, void* raw_context) {
    restore_all_defaults();
    const ucontext_t* context = static_cast<const ucontext_t*>(raw_context);
    platform_fault fault{};
    fault.signal = uint32_t(signal_number);
#if defined(__x86_64__)
    fault.address = uint64_t(context->uc_mcontext.gregs[REG_RIP]);
#endif
    fault.context = static_cast<const platform_signal_context*>(raw_context);
    // Only these two signals give a data address in si_addr.
    if (signal_number == SIGSEGV || signal_number == SIGBUS) {
        fault.has_access = 1;
        fault.access = access_kind(signal_number, context);
        fault.fault_addr = uint64_t(reinterpret_cast<uintptr_t>(info->si_addr));
    }
    if (fault_handler != nullptr) fault_handler(&fault);
    // Let the parent see the real signal.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    // The signal stays blocked while its own handler runs; unblocking lets raise deliver it at
    // once with the default action restored above, and _exit runs only if that delivery does not
    // end the process.
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

bool install(int signal_number, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = handler;
    // SA_ONSTACK runs the handlers on alternate_stack, so a fault caused by an overflowed stack
    // still has room to report.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return sigaction(signal_number, &action, nullptr) == 0;
}

}  // namespace

bool platform_crash_handlers_install(platform_abort_handler on_abort_fn, platform_fault_handler on_fault_fn) {
    abort_handler = on_abort_fn;
    fault_handler = on_fault_fn;
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    bool ok = sigaltstack(&stack, nullptr) == 0;
    // Each call comes before the && so every signal is still installed after an earlier failure.
    ok = install(SIGABRT, on_abort) && ok;
    for (int s : fault_signals) ok = install(s, on_fault) && ok;
    // Load the dynamic symbol lookup now, not in the first report.
    Dl_info info;
    // The result is ignored: only loading the lookup code matters.
    dladdr(reinterpret_cast<void*>(&platform_crash_handlers_install), &info);
    platform_stack_unwind_ready();
    return ok;
}

void platform_exit_now(int code) { _exit(code); }

__attribute__((no_sanitize("undefined"), noinline)) void platform_raise_access_fault() {
    // The volatile pointer keeps the null store from being removed, and no_sanitize keeps the
    // undefined-behaviour checker from stopping first, so a real SIGSEGV reaches on_fault.
    volatile int* volatile target = nullptr;
    *target = 1;
}

bool platform_symbol_name(uint64_t pc, char* out, size_t capacity) {
    Dl_info info;
    if (capacity == 0 || dladdr(reinterpret_cast<void*>(uintptr_t(pc)), &info) == 0 || info.dli_sname == nullptr)
        return false;
    // A name longer than capacity - 1 is cut, and the result is always terminated.
    std::strncpy(out, info.dli_sname, capacity - 1);
    out[capacity - 1] = '\0';
    return true;
}
