// Child processes, always from an argument vector: no shell ever parses them.
#pragma once
#include <cstddef>
#include <functional>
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

// Where a started child's standard output goes.
enum class child_output {
    inherit,     // this process's standard output
    pipe_lines,  // a pipe read line by line into on_line
    log_file,    // appended to log_path, standard error with it
};

struct platform_start_options {
    // "NAME=value" entries that replace or add to this process's environment
    // in the child only; this process's own environment never changes.
    std::vector<std::string> env_overrides;
    std::string working_folder;  // empty: this process's current folder
    child_output output = child_output::inherit;
    std::string log_path;  // for child_output::log_file
    // For child_output::pipe_lines: each line without its line feed or
    // carriage returns, cut at max_line bytes; a last line without a line
    // feed is handed over too.
    std::function<void(const std::string& line)> on_line;
    size_t max_line = 1023;
    // Detached: the child runs in its own session and is not waited for.
    bool detached = false;
};

// Starts argv[0] (a program path, or a name looked up on PATH) with the given
// options; the child inherits no descriptor beyond its standard streams. Not detached: waits and returns the exit code (-1 when the child
// did not exit normally). Detached: returns the child's id. Returns -1 with
// *error set when it could not start.
int platform_start(const std::vector<std::string>& argv, const platform_start_options& options,
                   std::string* error = nullptr);
