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
};

int codegen_rebuild_job(const char* input_path, char* output, int output_size, char* error, int error_size,
                        job_progress_fn progress, launcher_job* job);
int codegen_write_rebuild_helper(char* error, int error_size);
// The POSIX script this program runs: every value single-quoted.
std::string rebuild_script_text(const rebuild_values& values);
// The Windows command script's text; false (and why) when a path holds a
// double quote or a line break, which the script could not carry safely.
bool rebuild_cmd_text(const rebuild_values& values, std::string* text, std::string* why);
