// The one way out on a fatal condition, and the host's environment switches.
#pragma once

struct platform_stack;

// Keeps the call stack where it was called, hands the text to the installed
// record and message-box hooks, prints "Error: %s" on standard error and
// exits with code 1.
[[noreturn]] void host_fatal(const char* message);
// The stack kept by the last host_fatal (host_fatal's frame, then its
// caller's), for the report written on the way out; null before any call.
const platform_stack* host_fatal_stack();

// What the desktop host installs at start-up: keeping the text for the crash
// report, and showing it to the player. Either may be null.
using host_fatal_hook = void (*)(const char* message);
void host_fatal_set_hooks(host_fatal_hook record, host_fatal_hook show);
// Shows a failure that ends the start without host_fatal (the caller
// returns its exit code) through the same message-box hook; nothing without
// one.
void host_error_show(const char* message);

// OSTREL_<name>, then <env_prefix>_<name>; empty values count as unset.
// Returns null when neither is set.
const char* host_getenv(const char* name);
// The game's own prefix (from the descriptor); null or "" means none.
void host_set_env_prefix(const char* prefix);
