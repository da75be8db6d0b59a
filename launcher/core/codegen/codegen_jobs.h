// Regenerating the game's sources from the player's ROM with the project's
// generator, and the launcher job entries that offer it.
#pragma once
#include <cstdio>
#include <string>

struct launcher_config;
struct launcher_job;
using job_progress_fn = void (*)(launcher_job* job, float fraction, const char* text);

// Texts are null or empty for the default.
struct codegen_config {
    const char* title = nullptr;             // "Game"
    const char* project_root_env = nullptr;  // "OSTREL_PROJECT_ROOT"
    const char* build_dir_env = nullptr;     // "OSTREL_BUILD_DIR"
    const char* force_setup_env = nullptr;   // "OSTREL_FORCE_SETUP"
    const char* generator_script = nullptr;  // "ostrel/ostrel_cli.py"
    const char* project_marker = nullptr;    // "recomp/bank00.cfg"
    const char* cfg_dir = nullptr;           // "recomp"
    const char* out_dir = nullptr;           // "src/gen"
    const char* funcs_header = nullptr;      // null: "recomp/funcs.h"; empty: no header option
    const char* generated_marker = nullptr;  // "src/gen/dispatch_v2.c"
    const char* build_dir = nullptr;         // "build"
    const char* target = nullptr;            // required
    const char* exe_name = nullptr;          // required
    const char* expected_crc32 = nullptr;
    const char* expected_sha256 = nullptr;
    // The MOSSEL_EXPECTED_* build settings this program was built with; the
    // rebuild configures a fresh build folder with the same.
    const char* expected_sha256_setting = nullptr;
    const char* expected_crc32_setting = nullptr;
    int cfg_roots = 0;
    const char* rebuild_hint = nullptr;
    const char* generate_only_hint = nullptr;
};

// What the installed jobs work with.
struct codegen_state {
    codegen_config config;
    std::string project_root;
    std::string generator_script;
    std::string exe_dir;
    std::string title;
    std::string cfg_dir;
    std::string out_dir;
    std::string funcs_header;
    std::string target;
    std::string build_dir;
    std::string program_path;
    std::string rebuild_script;
    std::string rebuild_failure;  // the last rebuild's failure text, "" when none
    std::string log_path;
    std::FILE* log = nullptr;
    bool log_failure_told = false;
    std::string hint;
    std::string error_lines[6];
    int error_line_count = 0;
    bool jobs_installed = false;
    bool rebuild_scheduled = false;
    bool funcs_header_on = false;
    bool cfg_roots_on = false;
};
codegen_state& codegen_current_state();

void codegen_install_jobs(launcher_config* config, const codegen_config* codegen);
bool codegen_is_project_root(const std::string& folder);
bool codegen_find_project_root(std::string* root);
int codegen_generate_job(const char* rom_path, char* output, int output_size, char* error, int error_size,
                         job_progress_fn progress, launcher_job* job);
int codegen_run_generate(const char* rom_path, job_progress_fn progress, launcher_job* job, char* error,
                         int error_size);
void codegen_parse_event_line(const std::string& line, job_progress_fn progress, launcher_job* job);
void codegen_log_line(const std::string& line);
void codegen_format_failure(char* error, int error_size, const char* name, int code);
