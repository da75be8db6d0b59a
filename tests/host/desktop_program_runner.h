// Runs the built program as a child process with an argument vector and
// environment switches, and collects its exit code and both output streams.
// Every run uses a private copy of the program in a fresh folder: what the
// program keeps beside itself (config.ini, rom.cfg, keybinds.ini, saves/)
// lands there, never beside the built program.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct program_result {
    int exit_code = -1;
    int term_signal = 0;  // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
    // The folder of the program's private copy (its executable directory).
    std::string folder;
};

// The built mossel3 beside or above the test program; empty when not built.
std::string desktop_program_path();
// Places a private copy of the built program (a hard link where the file
// system allows, else a copy) in folder, unless one is there already, and
// returns its path; empty when the program is not built or cannot be placed.
std::string desktop_program_copy_into(const std::string& folder);
// Every run has a bound: one still going after a deadline is killed (its
// term_signal then reads SIGKILL) and its standard error ends with a line
// that says so. Without a deadline of the test's own, the bound is a few
// minutes, which only a hang reaches.
//
// Runs a private copy with the switches set for the child only (restored afterwards).
program_result desktop_program_run(const std::vector<std::string>& args,
                                   const std::vector<std::pair<std::string, std::string>>& env);
// The same with the copy placed in the given folder, where the test may have
// put what the program finds beside itself (config.ini, rom.cfg).
// The working directory is the copy's folder unless the test already moved
// into a folder of the test output.
program_result desktop_program_run_in(const std::string& folder, const std::vector<std::string>& args,
                                      const std::vector<std::pair<std::string, std::string>>& env);
// The same with a deadline of the test's own (one that hangs on a FIFO).
program_result desktop_program_run_in_within(const std::string& folder, const std::vector<std::string>& args,
                                             const std::vector<std::pair<std::string, std::string>>& env,
                                             int deadline_ms);
// The same behind a wrapper program (its argv, then the copy and args;
// e.g. xvfb-run), with the copy placed in the given folder.
program_result desktop_program_run_behind(const std::vector<std::string>& wrapper, const std::string& folder,
                                          const std::vector<std::string>& args,
                                          const std::vector<std::pair<std::string, std::string>>& env);
// Starts a private copy, waits until its standard error holds the text (a
// minute at most), then asks it to quit (SIGTERM, which SDL turns into a
// quit event once its video has started) and collects the result.
program_result desktop_program_run_once_logged_then_quit(const std::vector<std::string>& args,
                                                         const std::vector<std::pair<std::string, std::string>>& env,
                                                         const std::string& text);
// Runs a private copy behind a wrapper program (its argv, then the copy
// and args; e.g. xvfb-run) and calls while_running with the wrapper's
// process id and the file collecting standard error, then waits for the
// end. Its standard output is this process's when a wrapper is given,
// else it is collected too.
program_result desktop_program_run_during(const std::vector<std::string>& wrapper,
                                          const std::vector<std::string>& args,
                                          const std::vector<std::pair<std::string, std::string>>& env,
                                          const std::function<void(int pid, const std::string& err_path)>& while_running);
// Whether the spawned program has ended (it is left for the runner to collect).
bool desktop_program_ended(int pid);
// Lets the spawned program run up to deadline_ms; true when it ended by
// then, else it is killed (SIGKILL), with all it started, and false.
bool desktop_program_end_within(int pid, int deadline_ms);
// The child of parent_pid running a program of that name (the program
// behind a wrapper such as xvfb-run); 0 when none.
int desktop_program_child(int parent_pid, const std::string& name);
// ASAN_OPTIONS for a child that opens a real window: this process's options
// with the leak check off. In a sanitizer build the leak check would list
// what the X, D-Bus and GL driver libraries keep to the end (the GL driver
// is unloaded by then, so no suppression can name it); memory faults are
// what count in such a run.
std::string desktop_program_asan_options_without_leak_check();
// A variable of a running process's environment; "" when it has none.
std::string desktop_program_environment(int pid, const std::string& name);
// Waits until the file (the progress log on standard error, flushed line by
// line) holds the text; false after timeout_ms.
bool desktop_program_wait_for_text(const std::string& path, const std::string& text, uint32_t timeout_ms);
// Reads a binary PPM (P6, maxval 255) into 0x00RRGGBB pixels.
bool ppm_read(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels);
