// The quit signals' flag.
#include "platform/crash/quit_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t quit_signal = 0;

// The flag is never cleared, so after the first signal platform_quit_signal_received stays true.
extern "C" void note_quit_signal(int) { quit_signal = 1; }

}  // namespace

void platform_quit_signals_watch() {
    std::signal(SIGHUP, note_quit_signal);
    std::signal(SIGINT, note_quit_signal);
}

bool platform_quit_signal_received() { return quit_signal != 0; }
