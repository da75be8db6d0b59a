// Runs the built program as a child process with an argument vector and
// environment switches, and collects its exit code and both output streams.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct program_result {
    int exit_code = -1;
    int term_signal = 0;  // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};

// The built mossel3 beside or above the test program; empty when not built.
std::string desktop_program_path();
// Runs it with the switches set for the child only (restored afterwards).
program_result desktop_program_run(const std::vector<std::string>& args,
                                   const std::vector<std::pair<std::string, std::string>>& env);
// Starts it, waits wait_ms, asks it to quit (SIGTERM, which SDL turns into
// a quit event) and collects the result.
program_result desktop_program_run_then_quit(const std::vector<std::string>& args,
                                             const std::vector<std::pair<std::string, std::string>>& env,
                                             int wait_ms);
// Reads a binary PPM (P6, maxval 255) into 0x00RRGGBB pixels.
bool ppm_read(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels);
