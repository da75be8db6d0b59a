// The one way out on a fatal condition.
#include "platform/crash/host_fatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/crash/stacks/stack_unwind.h"

namespace {

host_fatal_hook record_hook = nullptr;
host_fatal_hook show_hook = nullptr;
platform_stack fatal_stack;
bool fatal_stack_kept = false;

}  // namespace

void host_fatal_set_hooks(host_fatal_hook record, host_fatal_hook show) {
    record_hook = record;
    show_hook = show;
}

void host_error_show(const char* message) {
    if (show_hook != nullptr && message != nullptr) show_hook(message);
}

void host_fatal(const char* message) {
    // The report is written by an exit handler, far from here: keep the
    // stack of the fatal call for it.
    platform_stack_of_caller(&fatal_stack);
    fatal_stack_kept = true;
    if (message == nullptr) message = "(null)";
    if (record_hook != nullptr) record_hook(message);
    if (show_hook != nullptr) show_hook(message);
    std::fprintf(stderr, "Error: %s\n", message);
    std::fflush(stderr);
    std::exit(1);
}

const platform_stack* host_fatal_stack() { return fatal_stack_kept ? &fatal_stack : nullptr; }
