// Child processes, always from an argument vector: no shell ever parses them.
#pragma once
#include <string>
#include <vector>

// Starts argv[0] (looked up on PATH when it has no '/') with the given
// arguments. Returns the process id, or -1 with *error set.
int platform_spawn(const std::vector<std::string>& argv, std::string* error = nullptr);
// Waits for a child; returns its exit code, or -1 when it did not exit
// normally; a signal that ended it goes to *term_signal (0 when none).
int platform_wait(int pid, int* term_signal = nullptr);
// Spawns, waits and captures standard output. Returns the exit code or -1.
int platform_run_capture(const std::vector<std::string>& argv, std::string* output,
                         std::string* error = nullptr, int* term_signal = nullptr);
// Replaces the current process image (relaunch). Returns only on failure.
int platform_exec(const std::vector<std::string>& argv, std::string* error = nullptr);
// True when an executable of that name is on PATH.
bool platform_find_program(const std::string& name, std::string* path = nullptr);
