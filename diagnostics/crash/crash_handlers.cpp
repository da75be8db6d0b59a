// The crash handlers: only async-signal-safe work, no stdio, no allocation.
#include "diagnostics/crash/crash_handlers.h"

#include <cstdlib>

#include "diagnostics/crash/post_mortem.h"
#include "platform/crash/crash_signals.h"
#include "platform/crash/signal_safe_text.h"
#include "platform/crash/stacks/thread_stacks.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/recomp/recomp_stack.h"

namespace {

// Null until some generated function has recorded itself; the banners then print "(unknown)",
// while the report's JSON sections print "(none)".
const char* last_func_or_unknown() { return recomp_last_func != nullptr ? recomp_last_func : "(unknown)"; }

void print_call_stack() {
    // Static rather than local, so the handler does not have to hold this buffer on the alternate
    // signal stack; a second handler running at the same time would share it.
    static char buffer[recomp_stack_print_capacity];
    safe_text text = safe_text_over(buffer, sizeof buffer);
    recomp_stack_print_buf(&text);
    platform_stderr_write(buffer);
}

}  // namespace

void print_cpu_state() {
    const snes_cpu_context& c = main_cpu_context;
    char line[160];
    safe_text t = safe_text_over(line, sizeof line);
    // Each entry is the text before a field and its value: 4 digits for the 16-bit registers, 2
    // for the 8-bit ones, and 0 prints the m, x and e flags in decimal.
    const struct {
        const char* lead;
        uint32_t value;
        int digits;  // hex digits; 0 for decimal
    } fields[] = {{"  CpuState: A=", c.A, 4}, {" X=", c.X, 4},   {" Y=", c.Y, 4},   {" S=", c.S, 4},
                  {" D=", c.D, 4},            {" DB=", c.DB, 2}, {" PB=", c.PB, 2}, {" P=", c.P, 2},
                  {" m=", c.flag_m, 0},       {" x=", c.flag_x, 0}, {" e=", c.flag_e, 0}};
    for (const auto& f : fields) {
        safe_text_put(&t, f.lead);
        if (f.digits > 0) safe_text_hex(&t, f.value, f.digits, true);
        else safe_text_u64(&t, f.value);
    }
    safe_text_put(&t, "\n");
    platform_stderr_write(line);
}

void crash_signal_handler(int signal_number, const platform_signal_context* context) {
    char banner[256];
    safe_text t = safe_text_over(banner, sizeof banner);
    safe_text_put(&t, "\n*** CRASH (signal ");
    safe_text_i64(&t, signal_number);
    safe_text_put(&t, ") in recomp func: ");
    safe_text_put(&t, last_func_or_unknown());
    safe_text_put(&t, " ***\n");
    // The banner is written before anything reads further state, so it is already out if a later
    // step fails again.
    platform_stderr_write(banner);
    print_cpu_state();
    print_call_stack();
    // Passing the context lets the report's threads section walk the failing thread from where the
    // signal struck.
    post_mortem("signal", nullptr, context);
    // Exits with 128 plus the signal number, so a segmentation fault (11) ends with 139.
    platform_exit_now(128 + signal_number);
}

int seh_crash_filter(const platform_fault* fault) {
    char banner[384];
    safe_text t = safe_text_over(banner, sizeof banner);
    safe_text_put(&t, "\n*** SEH CRASH code=0x");
    safe_text_hex(&t, fault->signal, 8, true);
    safe_text_put(&t, " at ");
    safe_text_hex(&t, fault->address, 16, true);
    safe_text_put(&t, ", last recomp func: ");
    safe_text_put(&t, last_func_or_unknown());
    safe_text_put(&t, " ***\n");
    if (fault->has_access) {
        safe_text_put(&t, "    access violation: ");
        safe_text_put(&t, fault->access);
        safe_text_put(&t, " at 0x");
        safe_text_hex(&t, fault->fault_addr, 16, true);
        safe_text_put(&t, "\n");
    }
    platform_stderr_write(banner);
    print_cpu_state();
    print_call_stack();
    // The reason "seh" marks the run as crashed in post_mortem, which then skips symbol lookup and
    // the module refresh; the fault fills the report's seh section.
    post_mortem("seh", fault, fault->context);
    return 1;
}

void post_mortem_atexit() { post_mortem("atexit", nullptr); }

void crash_handlers_install() {
    // Facts are read here, outside any handler, so a report written from a signal handler does not
    // have to read them.
    post_mortem_gather_facts();
    platform_crash_handlers_install(crash_signal_handler, seh_crash_filter);
    platform_thread_stacks_install();
    // Registered last; an orderly exit writes the report with reason "atexit", while the signal
    // path leaves through platform_exit_now.
    std::atexit(post_mortem_atexit);
}
