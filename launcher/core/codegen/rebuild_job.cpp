// The rebuild job writes a script that rebuilds the program after this
// process has exited (its executable cannot be replaced while it runs).
#include "launcher/core/codegen/rebuild_job.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/core/codegen/codegen_jobs.h"
#include "launcher/core/codegen/toolchain.h"
#include "launcher/core/codegen_setup.h"
#include "launcher/core/launcher_text.h"
#include "launcher/shell/window/launch_record.h"
#include "platform/files/file_replace.h"
#include "platform/process.h"
#include "platform/process_id.h"

namespace {

const size_t path_limit = 1100;

void set_error(char* error, int size, const std::string& text) {
    if (error != nullptr && size > 0) text_copy(error, size_t(size), text.c_str());
}

void report(job_progress_fn progress, launcher_job* job, float fraction, const char* text) {
    if (progress != nullptr) progress(job, fraction, text);
}

std::string single_quoted(const std::string& value) {
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

rebuild_values current_values() {
    const codegen_state& state = codegen_current_state();
    toolchain_tools tools = toolchain_current_tools();
    rebuild_values values;
    values.parent_pid = int(platform_process_id());
    values.cmake = tools.cmake;
    values.build_dir = state.build_dir;
    values.program = state.program_path;
    values.root = state.project_root;
    values.target = state.target;
    values.title = state.title;
    values.pack = tools.pack;
    return values;
}

}  // namespace

std::string rebuild_script_text(const rebuild_values& values) {
    std::string text = "#!/bin/sh\n# Rebuilds the program once the launcher that wrote this script has exited.\n";
    const std::pair<const char*, std::string> settings[] = {
        {"PARENT_PID", std::to_string(values.parent_pid)},
        {"CMAKE", values.cmake},
        {"BUILD_DIR", values.build_dir},
        {"EXE", values.program},
        {"ROOT", values.root},
        {"TARGET", values.target},
        {"TITLE", values.title},
        {"PACK", values.pack},
    };
    for (const auto& [name, value] : settings) text += std::string(name) + "=" + single_quoted(value) + "\n";
    text +=
        "echo \"Waiting for $TITLE to exit...\"\n"
        "while kill -0 \"$PARENT_PID\" 2>/dev/null; do\n"
        "  sleep 1\n"
        "done\n"
        "cd \"$ROOT\" || exit 1\n"
        "if [ ! -f \"$BUILD_DIR/CMakeCache.txt\" ]; then\n"
        "  # Files dated in the future (unpacked from another time zone) would\n"
        "  # make the build run for ever; they get the current time.\n"
        "  stamp=$(mktemp) || exit 1\n"
        "  find . -name build -prune -o -type f -newer \"$stamp\" -exec touch {} +\n"
        "  rm -f \"$stamp\"\n"
        "  echo \"Configuring...\"\n"
        "  if ! \"$CMAKE\" -S \"$ROOT\" -B \"$BUILD_DIR\" -G Ninja -DCMAKE_BUILD_TYPE=Release; then\n"
        "    echo\n"
        "    echo \"Configure failed. Fix the errors above, then retry.\"\n"
        "    exit 1\n"
        "  fi\n"
        "fi\n"
        "echo \"Building...\"\n"
        "if ! \"$CMAKE\" --build \"$BUILD_DIR\" --parallel --target \"$TARGET\"; then\n"
        "  echo\n"
        "  echo \"Build failed. Fix the errors above, then rebuild manually.\"\n"
        "  exit 1\n"
        "fi\n"
        "echo \"Starting $TITLE...\"\n"
        "exec \"$EXE\" --launcher\n";
    return text;
}

int codegen_write_rebuild_helper(char* error, int error_size) {
    codegen_state& state = codegen_current_state();
    std::string path = path_join(state.build_dir, "recomp_deferred_rebuild.sh");
    if (path.size() >= path_limit) {
        set_error(error, error_size, "Failed to form helper path.");
        return 0;
    }
    std::string text = rebuild_script_text(current_values());
    if (!platform_replace_file(path, text.data(), text.size(), false)) {
        set_error(error, error_size, "Failed to write rebuild helper: " + path);
        return 0;
    }
    state.rebuild_script = path;
    return 1;
}

int codegen_rebuild_job(const char*, char* output, int output_size, char* error, int error_size,
                        job_progress_fn progress, launcher_job* job) {
    codegen_state& state = codegen_current_state();
    state.rebuild_scheduled = false;
    if (!state.jobs_installed || state.build_dir.empty()) {
        set_error(error, error_size, "Project tree is not available.");
        return 0;
    }
    char reason[256];
    if (!toolchain_check_tools(reason, sizeof reason)) {
        report(progress, job, 0.02f, "Toolchain missing — fetching…");
        if (!toolchain_install(1, nullptr, error, error_size, progress, job)) return 0;
    }
    if (toolchain_current_tools().cmake.empty()) {
        set_error(error, error_size, "CMake build environment is not available.");
        return 0;
    }
    report(progress, job, 0.4f, "Scheduling Windows rebuild after exit…");
    if (!codegen_write_rebuild_helper(error, error_size)) return 0;
    state.rebuild_scheduled = true;
    if (output != nullptr && output_size > 0) text_copy(output, size_t(output_size), state.rebuild_script.c_str());
    report(progress, job, 1.0f, "Exiting so Windows can rebuild safely…");
    return 1;
}

void codegen_exit_relaunch(const char* rom_path) {
    char record[1100];
    if (!dvl_take_launch_record(record, sizeof record) || record[0] == '\0') {
        std::fprintf(stderr, "ostrel-codegen: relaunch requested but no path\n");
        std::exit(1);
    }
    if (rom_path != nullptr && rom_path[0] != '\0') {
        std::FILE* file = std::fopen("rom.cfg", "wb");
        if (file != nullptr) {
            std::fprintf(file, "%s\n", rom_path);
            std::fclose(file);
        }
    }
    const codegen_state& state = codegen_current_state();
    std::vector<std::string> argv;
    if (state.rebuild_scheduled) {
        std::fprintf(stderr, "ostrel-codegen: starting deferred rebuild helper\n");
        argv = {"/bin/sh", record};
    } else {
        std::fprintf(stderr, "ostrel-codegen: relaunching %s\n", record);
        argv = {record, "--launcher"};
    }
    platform_start_options options;
    options.detached = true;
    options.env_overrides = toolchain_current_tools().env_overlay;
    options.working_folder = state.project_root;
    std::string log = state.build_dir.empty() ? "" : path_join(state.build_dir, "ostrel_rebuild.log");
    if (!log.empty()) {
        options.output = child_output::log_file;
        options.log_path = log;
    }
    std::fflush(nullptr);
    std::string error;
    if (platform_start(argv, options, &error) < 0) {
        std::fprintf(stderr, "ostrel-codegen: CreateProcess failed\n");
        std::exit(1);
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
