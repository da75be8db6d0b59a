// The rebuild job writes a script that rebuilds the program after this
// process has exited (its executable cannot be replaced while it runs).
#include "launcher/core/codegen/rebuild_job.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/rom/remembered_path.h"
#include "launcher/core/codegen/codegen_jobs.h"
#include "launcher/core/codegen/toolchain.h"
#include "launcher/core/codegen_setup.h"
#include "launcher/core/launcher_text.h"
#include "launcher/shell/window/launch_record.h"
#include "platform/env.h"
#include "platform/files/file_replace.h"
#include "platform/files/regular_file.h"
#include "platform/process.h"
#include "platform/process_id.h"

namespace {

// Helper script paths of this many bytes or more are refused by codegen_write_rebuild_helper.
const size_t path_limit = 1100;

// Writes only when a buffer with room is given. text_copy receives the buffer size, so a long
// message is cut to fit.
void set_error(char* error, int size, const std::string& text) {
    if (error != nullptr && size > 0) text_copy(error, size_t(size), text.c_str());
}

void report(job_progress_fn progress, launcher_job* job, float fraction, const char* text) {
    if (progress != nullptr) progress(job, fraction, text);
}

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// Wraps the value in single quotes for sh. An embedded quote closes the quoting, is escaped, and
// reopens it, so "it's" becomes 'it'\''s'. No character inside is expanded by the shell.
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

// The last lines of the log that hold text, each cut to 200 bytes on a
// character boundary; only the log's tail is read.
std::vector<std::string> log_last_lines(const std::string& path, size_t count) {
    std::FILE* file = platform_open_regular_file(path.c_str(), UINT64_MAX);
    // A log that cannot be opened yields no lines.
    if (file == nullptr) return {};
    std::string tail(16384, '\0');
    // Seeking 16384 bytes back from the end fails for a shorter file. In that case the file is
    // read from its start, and no partial first line needs dropping.
    bool cut_start = std::fseek(file, -long(tail.size()), SEEK_END) == 0;
    if (!cut_start) std::rewind(file);
    tail.resize(std::fread(tail.data(), 1, tail.size(), file));
    std::fclose(file);
    std::vector<std::string> lines;
    size_t begin = 0;
    // When reading began inside the file, everything up to the first line feed is skipped because
    // that line's start was not read. A tail with no line feed at all yields no lines.
    if (cut_start) {
        size_t first = tail.find('\n');
        begin = first == std::string::npos ? tail.size() : first + 1;  // a partial first line is dropped
    }
    while (begin < tail.size()) {
        size_t end = tail.find('\n', begin);
        if (end == std::string::npos) end = tail.size();
        std::string line = tail.substr(begin, end - begin);
        // Removes the CR of a CRLF line ending before the in-place redraw check below, so it is
        // not read as a redraw.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t carriage = line.rfind('\r');
        // A line redrawn several times holds versions separated by carriage returns. Only the text
        // after the last one is kept, which is what stayed on screen: "[1/9] a\r[2/9] b" keeps
        // "[2/9] b".
        if (carriage != std::string::npos) line.erase(0, carriage + 1);  // progress redrawn in place
        if (line.size() > 200) {
            // The cut starts at 200 and moves back over UTF-8 continuation bytes (10xxxxxx), so a
            // multibyte character is never split. If byte 200 continues a two-byte character that
            // begins at byte 199, the line keeps 199 bytes.
            size_t cut = 200;
            while (cut > 0 && (uint8_t(line[cut]) & 0xC0) == 0x80) --cut;
            line.resize(cut);
        }
        // Lines of only spaces or tabs are skipped, so they do not count toward the requested
        // number.
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
        begin = end + 1;
    }
    // Keeps only the last count lines. With 12 lines kept and count 8, the first 4 are erased.
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - long(count));
    return lines;
}

// The desktop's terminal emulator, when there is a desktop to show it on.
bool rebuild_terminal(std::string* path) {
    // A desktop is assumed when either DISPLAY or WAYLAND_DISPLAY is set and not empty. Only then
    // is a terminal program looked up.
    const char* x_display = platform_getenv("DISPLAY");
    const char* wayland_display = platform_getenv("WAYLAND_DISPLAY");
    const bool desktop = (x_display != nullptr && x_display[0] != '\0') ||
                         (wayland_display != nullptr && wayland_display[0] != '\0');
    return desktop && platform_find_program("x-terminal-emulator", path);
}

// Gathers the script's values from the codegen state and the current toolchain record. parent_pid
// is this process's id, which the script waits on.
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
    // Settings that are null become empty strings, and configure still receives them as empty
    // definitions.
    values.expected_sha256 = text_or_empty(state.config.expected_sha256_setting);
    values.expected_crc32 = text_or_empty(state.config.expected_crc32_setting);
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
        {"EXPECTED_SHA256", values.expected_sha256},
        {"EXPECTED_CRC32", values.expected_crc32},
        {"LOG", rebuild_log_path(values.build_dir)},
        {"FAILED", rebuild_failure_mark_path(values.build_dir)},
    };
    // Every setting becomes NAME='value' at the top of the script. The body then only expands
    // "$NAME" inside double quotes, so no value is ever parsed as shell code.
    for (const auto& [name, value] : settings) text += std::string(name) + "=" + single_quoted(value) + "\n";
    // The rebuild function's output goes through a pipe to tee, and the pipeline's status is
    // tee's, not rebuild's. A failure is therefore recorded by creating the FAILED file inside the
    // braces, and the script checks that file afterwards.
    text +=
        "in_terminal=0\n"
        "if [ \"${1-}\" = \"--in-terminal\" ]; then in_terminal=1; fi\n"
        "rebuild() {\n"
        "  echo \"Waiting for $TITLE to exit...\"\n"
        "  while kill -0 \"$PARENT_PID\" 2>/dev/null; do\n"
        "    sleep 1\n"
        "  done\n"
        "  cd \"$ROOT\" || return 1\n"
        "  if [ ! -f \"$BUILD_DIR/CMakeCache.txt\" ]; then\n"
        "    # Files dated in the future (unpacked from another time zone) would\n"
        "    # make the build run for ever; they get the current time.\n"
        "    stamp=$(mktemp) || return 1\n"
        "    find . -name build -prune -o -type f -newer \"$stamp\" -exec touch {} +\n"
        "    rm -f \"$stamp\"\n"
        "    echo \"Configuring...\"\n"
        "    if ! \"$CMAKE\" -S \"$ROOT\" -B \"$BUILD_DIR\" -G Ninja -DCMAKE_BUILD_TYPE=Release \\\n"
        "        \"-DMOSSEL_EXPECTED_SHA256=$EXPECTED_SHA256\" \"-DMOSSEL_EXPECTED_CRC32=$EXPECTED_CRC32\"; then\n"
        "      echo\n"
        "      echo \"Configure failed. Fix the errors above, then retry.\"\n"
        "      return 1\n"
        "    fi\n"
        "  fi\n"
        "  echo \"Building...\"\n"
        "  if ! \"$CMAKE\" --build \"$BUILD_DIR\" --parallel --target \"$TARGET\"; then\n"
        "    echo\n"
        "    echo \"Build failed. Fix the errors above, then rebuild manually.\"\n"
        "    return 1\n"
        "  fi\n"
        "}\n"
        "# What the player sees is also kept in the log; a failure leaves its mark\n"
        "# for the launcher's next start.\n"
        "rm -f \"$FAILED\"\n"
        "{ rebuild || : > \"$FAILED\"; } 2>&1 | tee -a \"$LOG\"\n"
        "if [ -f \"$FAILED\" ]; then\n"
        "  if [ \"$in_terminal\" = 1 ]; then\n"
        "    printf 'Press Enter to close this window. '\n"
        "    read -r answer\n"
        "  fi\n"
        "  exit 1\n"
        "fi\n"
        "echo \"Starting $TITLE...\" | tee -a \"$LOG\"\n"
        "cd \"$ROOT\" || exit 1\n"
        "# The terminal window closes when this script ends; the program lives on.\n"
        "if [ \"$in_terminal\" = 1 ]; then exec setsid -f \"$EXE\" --launcher </dev/null >/dev/null 2>&1; fi\n"
        "exec \"$EXE\" --launcher\n";
    return text;
}

// The log and the failure mark both live in the build folder, so rebuild_take_failure can find
// them on the next start from build_dir alone.
std::string rebuild_log_path(const std::string& build_dir) { return path_join(build_dir, "ostrel_rebuild.log"); }

std::string rebuild_failure_mark_path(const std::string& build_dir) {
    return path_join(build_dir, "ostrel_rebuild.failed");
}

// Returns "" when no build folder is known or no mark exists. symlink_status makes a mark that is
// a link count as present without following it. The mark is removed before the text is formed, so
// the failure is reported on one start.
std::string rebuild_take_failure(const std::string& build_dir) {
    if (build_dir.empty()) return "";
    const std::string mark = rebuild_failure_mark_path(build_dir);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(mark, ec))) return "";
    std::filesystem::remove(mark, ec);
    const std::string log = rebuild_log_path(build_dir);
    std::string text = "The last rebuild failed.";
    // At most the 8 last non-blank log lines follow the heading, each on its own line.
    for (const std::string& line : log_last_lines(log, 8)) text += "\n" + line;
    return text + "\nLog: " + log;
}

// Builds the script from the current state and toolchain and writes it into the build folder over
// any earlier copy. On success the path is stored in state.rebuild_script, which
// codegen_rebuild_job copies to its output.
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
    // Cleared first, so any failure below leaves no rebuild scheduled. The flag is set again only
    // after the helper is written.
    state.rebuild_scheduled = false;
    if (!state.jobs_installed || state.build_dir.empty()) {
        set_error(error, error_size, "Project tree is not available.");
        return 0;
    }
    char reason[256];
    // Checking also refreshes the recorded tools, so toolchain_current_tools below sees this
    // result or the one left by the install.
    if (!toolchain_check_tools(reason, sizeof reason)) {
        report(progress, job, 0.02f, "Toolchain missing — fetching…");
        // Mode 1 with no zip returns at once when the tools are already usable; otherwise it
        // downloads the pinned release.
        if (!toolchain_install(1, nullptr, error, error_size, progress, job)) return 0;
    }
    // The script needs only cmake. When no cmake path was recorded, the job stops before writing
    // anything.
    if (toolchain_current_tools().cmake.empty()) {
        set_error(error, error_size, "CMake build environment is not available.");
        return 0;
    }
    report(progress, job, 0.4f, "Scheduling the rebuild after exit…");
    if (!codegen_write_rebuild_helper(error, error_size)) return 0;
    state.rebuild_scheduled = true;
    // The output receives the script path, cut to output_size.
    if (output != nullptr && output_size > 0) text_copy(output, size_t(output_size), state.rebuild_script.c_str());
    report(progress, job, 1.0f, "Exiting so the program can be rebuilt…");
    return 1;
}

// Does not return: the process ends with _Exit(0) after the child starts, or with exit(1) on
// failure. The launch record is run by /bin/sh when a rebuild is scheduled, and run directly with
// --launcher otherwise.
void codegen_exit_relaunch(const char* rom_path) {
    char record[1100];
    // A missing or empty launch record ends the process with status 1.
    if (!dvl_take_launch_record(record, sizeof record) || record[0] == '\0') {
        std::fprintf(stderr, "ostrel-codegen: relaunch requested but no path\n");
        std::exit(1);
    }
    // The ROM path is remembered only when a path is given and rom_cfg_holds accepts it.
    if (rom_path != nullptr && rom_path[0] != '\0' && rom_cfg_holds(rom_path))
        remembered_path_write("rom.cfg", rom_path, true);
    const codegen_state& state = codegen_current_state();
    platform_start_options options;
    options.detached = true;
    // The child receives the toolchain overlay, so the script's cmake and compilers see the pack's
    // PATH and variables.
    options.env_overrides = toolchain_current_tools().env_overlay;
    options.working_folder = state.project_root;
    std::vector<std::string> argv;
    std::string terminal;
    if (state.rebuild_scheduled) {
        // The script keeps its own log. A terminal window shows the build and
        // keeps a failure on screen; without one the build runs unseen.
        if (rebuild_terminal(&terminal)) {
            std::fprintf(stderr, "ostrel-codegen: starting deferred rebuild helper in %s\n", terminal.c_str());
            // --in-terminal makes the script wait for Enter after a failure and start the rebuilt
            // program in a session of its own.
            argv = {terminal, "-e", "/bin/sh", record, "--in-terminal"};
        } else {
            std::fprintf(stderr, "ostrel-codegen: starting deferred rebuild helper\n");
            argv = {"/bin/sh", record};
        }
    } else {
        std::fprintf(stderr, "ostrel-codegen: relaunching %s\n", record);
        // A plain relaunch. When a build folder is known, the child's output is sent to the same
        // log the rebuild script appends to.
        argv = {record, "--launcher"};
        if (!state.build_dir.empty()) {
            options.output = child_output::log_file;
            options.log_path = rebuild_log_path(state.build_dir);
        }
    }
    // Pending output is written before the child starts, so these lines come before anything the
    // child prints into a shared stream.
    std::fflush(nullptr);
    std::string error;
    if (platform_start(argv, options, &error) < 0) {
        std::fprintf(stderr, "ostrel-codegen: CreateProcess failed\n");
        std::exit(1);
    }
    std::fflush(nullptr);
    // _Exit skips atexit handlers and static destructors and ends this process at once, which lets
    // the script's wait on this PID finish. _Exit does not flush stdio, so the flush just above is
    // needed.
    std::_Exit(0);
}
