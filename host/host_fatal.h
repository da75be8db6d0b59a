// The host's one way out on a fatal condition, and its environment switches.
#pragma once

// Records the message for the crash report, shows a message box (unless
// switched off), prints "Error: %s" on standard error and exits with code 1.
[[noreturn]] void host_fatal(const char* message);

// Message boxes are off in tests and headless runs.
void host_fatal_set_message_box(bool enabled);
// Title of the message box: the window title.
void host_fatal_set_title(const char* title);

// OSTREL_<name>, then <env_prefix>_<name>; empty values count as unset.
// Returns null when neither is set.
const char* host_getenv(const char* name);
// The game's own prefix (from the descriptor); null or "" means none.
void host_set_env_prefix(const char* prefix);
