// The deferred rebuild: the job writes a script, the launcher ends, and the
// script rebuilds and restarts the program once this process is gone.
#pragma once
#include <string>

struct launcher_job;
using job_progress_fn = void (*)(launcher_job* job, float fraction, const char* text);

// The values a rebuild script carries.
struct rebuild_values {
    int parent_pid = 0;
    std::string cmake;
    std::string build_dir;
    std::string program;
    std::string root;
    std::string target;
    std::string title;
    std::string pack;
    // The supported dump's digests this program was built with: a fresh
    // configure gets the same, empty ones included.
    std::string expected_sha256;
    std::string expected_crc32;
};

int codegen_rebuild_job(const char* input_path, char* output, int output_size, char* error, int error_size,
                        job_progress_fn progress, launcher_job* job);
int codegen_write_rebuild_helper(char* error, int error_size);
// The POSIX script this program runs: every value single-quoted. It appends
// everything it prints to the log beside the program and leaves the failure
// mark there when configuring or building fails. Given "--in-terminal" (it
// runs in a terminal window of its own) it waits for Enter after a failure
// and starts the rebuilt program in a session of its own, so the window can
// close.
std::string rebuild_script_text(const rebuild_values& values);
// The failure mark and the log in a build folder.
std::string rebuild_failure_mark_path(const std::string& build_dir);
std::string rebuild_log_path(const std::string& build_dir);
// After a failed rebuild, once: "The last rebuild failed.", the log's last
// lines and its path; the mark is removed. "" when the last rebuild did not fail.
std::string rebuild_take_failure(const std::string& build_dir);
// The Windows command script's text; false (and why) when a path holds a
// double quote or a line break, which the script could not carry safely.
bool rebuild_cmd_text(const rebuild_values& values, std::string* text, std::string* why);
