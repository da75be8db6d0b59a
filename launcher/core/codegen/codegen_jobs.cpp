// Installing the code-generation jobs and running the generator.
#include "launcher/core/codegen/codegen_jobs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/app/exe_dir.h"
#include "host/rom/launcher_records.h"
#include "launcher/core/codegen/codegen_places.h"
#include "launcher/core/codegen/json_member.h"
#include "launcher/core/codegen/rebuild_job.h"
#include "launcher/core/codegen/toolchain.h"
#include "launcher/core/launcher_text.h"
#include "platform/env.h"
#include "platform/files/absolute_path.h"
#include "platform/files/stream_failure.h"
#include "platform/files/write_told.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

// Build-folder, program and generated-marker paths of this length or more are refused: the first
// two switch the jobs to generate-only, and the marker forces setup.
const size_t path_limit = 1100;
// Shown as the banner in the log and on standard error, and as the name in failure texts.
const char* const generate_name = "ostrel generate";

// Null and empty both give the fallback, so an empty config text also means the default.
const char* or_default(const char* text, const char* fallback) {
    return text != nullptr && text[0] != '\0' ? text : fallback;
}

// Filesystem errors land in ec and count as "not a file", so a missing or unreadable path gives
// false instead of throwing.
bool is_file(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string env_text(const char* name) {
    const char* value = platform_getenv(name);
    return value != nullptr ? value : "";
}

void set_error(char* error, int size, const std::string& text) {
    if (error != nullptr && size > 0) text_copy(error, size_t(size), text.c_str());
}

void report(job_progress_fn progress, launcher_job* job, float fraction, const char* text) {
    if (progress != nullptr) progress(job, fraction, text);
}

// Children run in the project root, so every folder they get is absolute.
std::string absolute_path(const std::string& path) {
    // When the conversion fails the path comes back unchanged, so it can stay relative.
    char full[4096];
    return platform_absolute_path(path.c_str(), full, sizeof full) ? full : path;
}

std::string folder_of_exe() {
    char dir[1100];
    exe_dir_path(dir, sizeof dir);
    std::string text = dir;
    // An executable folder of "./" is stored as "", which makes codegen_find_project_root skip the
    // executable-folder search.
    return text == "./" ? "" : text;
}

// The folder above: the text before the last separator, trailing separators
// removed; "." when there is none.
std::string parent_folder(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // Examples: "/a/b/" loses its trailing slash and gives "/a"; "/a" gives "/"; "/" gives "/"
    // again and "name" gives ".". A folder that is its own parent is how the root search knows it
    // has reached the top.
    size_t cut = folder.find_last_of("/\\");
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return folder.substr(0, cut);
}

// The log is opened only when none is open and a build folder is known. After a failed open it
// stays null, lines go only to standard error, and the next generate run tries again.
void open_log(codegen_state& state) {
    if (state.log != nullptr || state.build_dir.empty()) return;
    std::error_code ec;
    // The folder is created first so the open can succeed in a fresh build folder; creation errors
    // are ignored and show up as the open's failure.
    fs::create_directories(state.build_dir, ec);
    state.log_path = rebuild_log_path(state.build_dir);
    // Raw: the developer's rebuild log in the build folder, appended to while the build runs.
    state.log = std::fopen(state.log_path.c_str(), "ab");
    if (state.log == nullptr) platform_tell_not_written(state.log_path, std::strerror(errno));
}

}  // namespace

codegen_state& codegen_current_state() {
    static codegen_state state;
    return state;
}

bool codegen_is_project_root(const std::string& folder) {
    const codegen_config& config = codegen_current_state().config;
    // Both files are looked up below the folder under the config's names or their defaults; a
    // folder missing either one is not a root.
    return !folder.empty() &&
           is_file(path_join(folder, or_default(config.generator_script, "ostrel/ostrel_cli.py"))) &&
           is_file(path_join(folder, or_default(config.project_marker, "recomp/bank00.cfg")));
}

// Only the named folder and the executable's folder with its ancestors are
// searched: a generator planted above the current folder is never run.
bool codegen_find_project_root(std::string* root) {
    codegen_state& state = codegen_current_state();
    // A folder named by the environment variable wins when it qualifies; when it does not, the
    // search falls through to the executable's folder.
    std::string named = env_text(or_default(state.config.project_root_env, "OSTREL_PROJECT_ROOT"));
    if (!named.empty() && codegen_is_project_root(named)) {
        *root = absolute_path(named);
        return true;
    }
    if (state.exe_dir.empty()) return false;
    std::string folder = state.exe_dir;
    // At most eight folders are tried: the executable's folder and seven ancestors.
    for (int step = 0; step < 8; ++step) {
        if (codegen_is_project_root(folder)) {
            *root = absolute_path(folder);
            return true;
        }
        std::string parent = parent_folder(folder);
        if (parent == folder) break;
        folder = parent;
    }
    return false;
}

void codegen_install_jobs(launcher_config* config, const codegen_config* codegen) {
    // Without a target and an executable name nothing changes, not even the previous state.
    if (config == nullptr || codegen == nullptr || codegen->target == nullptr || codegen->target[0] == '\0' ||
        codegen->exe_name == nullptr || codegen->exe_name[0] == '\0') {
        return;
    }
    codegen_state& state = codegen_current_state();
    // The old log is closed before the reset drops its handle; the reset also clears
    // jobs_installed, so a later failure to find a root leaves the jobs off.
    if (state.log != nullptr) std::fclose(state.log);
    state = codegen_state{};
    state.config = *codegen;
    state.title = or_default(codegen->title, "Game");
    state.cfg_dir = or_default(codegen->cfg_dir, "recomp");
    state.out_dir = or_default(codegen->out_dir, "src/gen");
    // Unlike the other texts, an empty header stays empty and turns the --funcs-h option off; only
    // null gives the default.
    state.funcs_header = codegen->funcs_header == nullptr ? "recomp/funcs.h" : codegen->funcs_header;
    state.funcs_header_on = !state.funcs_header.empty();
    state.target = codegen->target;
    state.cfg_roots_on = codegen->cfg_roots != 0;
    state.exe_dir = folder_of_exe();
    // Published before the root search so the toolchain sees the executable's folder even when no
    // root is found; the root is added once known.
    codegen_set_places({state.exe_dir, ""});

    std::string root;
    // Without a root or generator script, config stays untouched and jobs_installed stays false,
    // so codegen_generate_job reports the tools as unavailable.
    if (!codegen_find_project_root(&root)) return;
    std::string script = path_join(root, or_default(codegen->generator_script, "ostrel/ostrel_cli.py"));
    if (!is_file(script)) return;
    state.project_root = root;
    state.generator_script = script;
    codegen_set_places({state.exe_dir, root});

    char ignored[256];
    toolchain_check_tools(ignored, sizeof ignored);

    config->jobs_present = 1;
    config->toolchain_feature = 1;
    config->toolchain_ready_fn = toolchain_ready;
    config->toolchain_ensure_fn = toolchain_install;
    config->toolchain_update_fn = toolchain_update_available;
    config->toolchain_download_blocker = toolchain_download_blocker();
    config->prepare_progress_fn = codegen_generate_job;
    config->setup_generate_step_label = "Generate C sources & rebuild";  // the wizard numbers it
    config->prepare_progress_text = "Generating sources…";
    config->sources_ready_text = "Sources ready — building…";
    config->setup_prepare_step = 1;
    state.jobs_installed = true;

    std::string build_dir = env_text(or_default(codegen->build_dir_env, "OSTREL_BUILD_DIR"));
    // A build folder from the environment is made absolute against the current folder; otherwise
    // it is the configured or default subfolder of the project root.
    build_dir = build_dir.empty() ? path_join(root, or_default(codegen->build_dir, "build")) : absolute_path(build_dir);
    std::string program = path_join(build_dir, codegen->exe_name);
    // Only with both paths under the limit is the chained rebuild offered; otherwise the launcher
    // only generates and asks for a manual rebuild.
    if (build_dir.size() < path_limit && program.size() < path_limit) {
        state.build_dir = build_dir;
        state.program_path = program;
        state.rebuild_failure = rebuild_take_failure(build_dir);
        // The config points into the state's string, which stays valid until that string is
        // changed or the state is reset.
        if (!state.rebuild_failure.empty()) config->rebuild_failure_text = state.rebuild_failure.c_str();
        config->generate_label = "Generate & rebuild…";
        config->chain_rebuild = 1;
        config->restart_after_build = 1;
        config->rebuild_progress_text = "Scheduling rebuild…";
        config->build_complete_text =
            "Exiting to rebuild — the build finishes in a terminal window or in the background; its log is kept "
            "beside the program…";
        config->rebuild_fn = codegen_rebuild_job;
        config->generate_hint = or_default(codegen->rebuild_hint,
                                           "Regenerates sources with the local ostrel SDK, then quits and rebuilds "
                                           "via a helper so the running program is not replaced while it runs. You "
                                           "must legally own this ROM.");
    } else {
        config->generate_label = "Generate sources…";
        config->sources_ready_text = "Sources generated. Rebuild manually, then relaunch.";
        config->generate_hint = or_default(codegen->generate_only_hint,
                                           "Regenerates sources with the local ostrel SDK. CMake/build dir not found "
                                           "— rebuild manually with cmake --build, then relaunch.");
    }

    std::string marker = path_join(root, or_default(codegen->generated_marker, "src/gen/dispatch_v2.c"));
    std::string force = env_text(or_default(codegen->force_setup_env, "OSTREL_FORCE_SETUP"));
    // Setup is forced when the generated marker is absent or its path is too long, or when the
    // force variable is set and does not start with "0". For example "0" does not force, while "1"
    // or "yes" does.
    if (marker.size() >= path_limit || !is_file(marker) || (!force.empty() && force[0] != '0')) {
        config->force_setup = 1;
        config->generation_required = 1;
    }
}

// Each precondition failure fills error and returns 0; on success output receives the ROM path as
// given and progress ends at 1.0.
int codegen_generate_job(const char* rom_path, char* output, int output_size, char* error, int error_size,
                         job_progress_fn progress, launcher_job* job) {
    codegen_state& state = codegen_current_state();
    if (!state.jobs_installed) {
        set_error(error, error_size, "Local codegen tools are not available.");
        return 0;
    }
    if (rom_path == nullptr || rom_path[0] == '\0') {
        set_error(error, error_size, "No ROM selected.");
        return 0;
    }
    char reason[256];
    if (!toolchain_check_tools(reason, sizeof reason)) {
        set_error(error, error_size, reason);
        return 0;
    }
    // Error lines and the hint are cleared so a failure text describes only this run.
    state.error_line_count = 0;
    state.hint.clear();
    open_log(state);
    if (state.log != nullptr) {
        std::fprintf(state.log, "\n==== %s ====\n", generate_name);
        std::fflush(state.log);
    }
    std::fprintf(stderr, "ostrel-codegen: ==== %s ====\n", generate_name);
    report(progress, job, 0.02f, "Starting ostrel generate…");
    if (!codegen_run_generate(rom_path, progress, job, error, error_size)) return 0;
    if (output != nullptr && output_size > 0) text_copy(output, size_t(output_size), rom_path);
    report(progress, job, 1.0f, "Generate complete");
    return 1;
}

int codegen_run_generate(const char* rom_path, job_progress_fn progress, launcher_job* job, char* error,
                         int error_size) {
    codegen_state& state = codegen_current_state();
    toolchain_tools tools = toolchain_current_tools();
    // The generator runs in the project root, so a relative ROM path (and one
    // starting with a dash) becomes absolute first.
    std::string rom = absolute_path(rom_path);
    // The fixed arguments come first; the header, roots flag and checksum options are appended
    // only when configured, and --json-progress always comes last.
    std::vector<std::string> argv = {tools.python, state.generator_script, "generate", "--project-root",
                                     state.project_root, "--rom", rom, "--cfg-dir", state.cfg_dir,
                                     "--out-dir", state.out_dir};
    if (state.funcs_header_on) argv.insert(argv.end(), {"--funcs-h", state.funcs_header});
    if (state.cfg_roots_on) argv.push_back("--cfg-roots");
    if (state.config.expected_crc32 != nullptr && state.config.expected_crc32[0] != '\0')
        argv.insert(argv.end(), {"--expected-crc32", state.config.expected_crc32});
    if (state.config.expected_sha256 != nullptr && state.config.expected_sha256[0] != '\0')
        argv.insert(argv.end(), {"--expected-sha256", state.config.expected_sha256});
    argv.push_back("--json-progress");

    platform_start_options options;
    // The child gets the toolchain's environment overlay and runs in the project root; its output
    // is split into lines, each passed to codegen_parse_event_line.
    options.env_overrides = tools.env_overlay;
    options.working_folder = state.project_root;
    options.output = child_output::pipe_lines;
    options.on_line = [progress, job](const std::string& line) { codegen_parse_event_line(line, progress, job); };
    std::string start_error;
    int code = platform_start(argv, options, &start_error);
    if (code == 0) return 1;
    // A negative code means the start failed, unless the start error says the child did not exit
    // normally; that case falls through to the general failure text with the negative code.
    if (code < 0 && start_error.find("did not exit normally") == std::string::npos) {
        set_error(error, error_size, "Failed to spawn ostrel generate.");
        return 0;
    }
    // Exit code 3 gets its own wrong-dump message, without the log details.
    if (code == 3) {
        set_error(error, error_size, "ROM verification failed (wrong dump).");
        return 0;
    }
    codegen_format_failure(error, error_size, generate_name, code);
    return 0;
}

void codegen_parse_event_line(const std::string& line, job_progress_fn progress, launcher_job* job) {
    // A line starting with "{" is treated as an event; without a progress callback it is dropped
    // entirely and not even logged.
    if (!line.empty() && line[0] == '{') {
        if (progress == nullptr) return;
        char event[32];
        // Lines that are not exactly one valid object, or whose "event" member is missing, empty
        // or not a string, are dropped.
        if (!json_get_string(line.c_str(), "event", event, sizeof event)) return;
        char message[1024];
        json_get_string(line.c_str(), "message", message, sizeof message);
        if (std::strcmp(event, "phase") == 0) {
            char phase[128];
            json_get_string(line.c_str(), "phase", phase, sizeof phase);
            double pct = -1;
            // A missing pct is passed on as -1. For example,
            // {"event":"phase","phase":"split","pct":0.4} with no message calls progress with 0.4
            // and "split".
            if (!json_get_number(line.c_str(), "pct", &pct)) pct = -1;
            if (message[0] == '\0' && phase[0] != '\0') text_copy(message, sizeof message, phase);
            progress(job, float(pct), message[0] != '\0' ? message : nullptr);
        } else if (std::strcmp(event, "log") == 0 || std::strcmp(event, "error") == 0) {
            if (message[0] == '\0') return;
            codegen_log_line(message);
            progress(job, -1.0f, message);
        }
        return;
    }
    // Plain non-empty lines are logged but never sent to progress.
    if (!line.empty()) codegen_log_line(line);
}

// Every line is echoed indented to standard error; the log copy is flushed at once, and a flush
// failure is reported only once per install.
void codegen_log_line(const std::string& line) {
    codegen_state& state = codegen_current_state();
    std::fprintf(stderr, "  %s\n", line.c_str());
    if (state.log != nullptr) {
        std::fprintf(state.log, "%s\n", line.c_str());
        const std::string failure = platform_stream_flush_failure(state.log);
        if (!failure.empty()) platform_tell_not_written_once(&state.log_failure_told, state.log_path, failure);
    }
    // Only the first matching line sets the hint; it lasts until the next generate run clears it.
    if (line.find("still dirty after 100 tries") != std::string::npos && state.hint.empty()) {
        state.hint =
            "Files in this folder are dated in the future (zip from another time zone). In this folder run: find . "
            "-exec touch {} +";
    }
    static const char* const markers[] = {"error", "Error", "ERROR", "FAILED", "undefined reference",
                                          "fatal", "No such file", "ninja: build stopped"};
    // Matching is a case-sensitive substring search, and a line is recorded once even when several
    // markers match.
    for (const char* marker : markers) {
        if (line.find(marker) == std::string::npos) continue;
        // The six slots keep the newest lines: a seventh match shifts slots 1..5 down to 0..4 and
        // goes into slot 5, cut to 199 characters.
        if (state.error_line_count == 6) {
            for (int i = 1; i < 6; ++i) state.error_lines[i - 1] = state.error_lines[i];
            state.error_line_count = 5;
        }
        state.error_lines[state.error_line_count++] = line.substr(0, 199);
        break;
    }
}

void codegen_format_failure(char* error, int error_size, const char* name, int code) {
    codegen_state& state = codegen_current_state();
    char head[160];
    std::snprintf(head, sizeof head, "%s failed (exit %d).", name, code);
    std::string text = head;
    if (!state.hint.empty()) text += "\n" + state.hint;
    // Newest first, at most two: with six lines stored, slots 5 and 4 are shown, each cut to 120
    // characters, while standard error below gets all of them oldest first.
    for (int i = state.error_line_count - 1, shown = 0; i >= 0 && shown < 2; --i, ++shown) {
        text += "\n" + state.error_lines[i].substr(0, 120);
    }
    if (!state.log_path.empty()) text += "\nLog: " + state.log_path;
    set_error(error, error_size, text);

    std::fprintf(stderr, "ostrel-codegen: %s failed (exit %d)\n", name, code);
    if (!state.hint.empty()) std::fprintf(stderr, "ostrel-codegen: %s\n", state.hint.c_str());
    for (int i = 0; i < state.error_line_count; ++i) {
        std::fprintf(stderr, "ostrel-codegen:   %s\n", state.error_lines[i].c_str());
    }
    if (!state.log_path.empty()) std::fprintf(stderr, "ostrel-codegen: full log: %s\n", state.log_path.c_str());
}
