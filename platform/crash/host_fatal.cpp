// The one way out on a fatal condition.
#include "platform/crash/host_fatal.h"

#include <cstdio>
#include <cstdlib>

namespace {

host_fatal_hook record_hook = nullptr;
host_fatal_hook show_hook = nullptr;

}  // namespace

void host_fatal_set_hooks(host_fatal_hook record, host_fatal_hook show) {
    record_hook = record;
    show_hook = show;
}

void host_fatal(const char* message) {
    if (message == nullptr) message = "(null)";
    if (record_hook != nullptr) record_hook(message);
    if (show_hook != nullptr) show_hook(message);
    std::fprintf(stderr, "Error: %s\n", message);
    std::fflush(stderr);
    std::exit(1);
}
