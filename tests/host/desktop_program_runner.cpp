#include "tests/host/desktop_program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/env.h"
#include "platform/files/paths.h"
#include "platform/process.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

std::string desktop_program_path() {
    std::filesystem::path dir = platform_exe_dir();
    for (int up = 0; up < 4 && !dir.empty(); up++) {
        const std::filesystem::path candidate = dir / "mossel3";
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
        dir = dir.parent_path();
    }
    return "";
}

std::string desktop_program_copy_into(const std::string& folder) {
    const std::string built = desktop_program_path();
    if (built.empty()) return "";
    const std::filesystem::path copy = std::filesystem::path(folder) / "mossel3";
    std::error_code error;
    // A folder run in before holds the copy already.
    if (std::filesystem::equivalent(built, copy, error)) return copy.string();
    std::filesystem::create_hard_link(built, copy, error);
    if (error) {
        error.clear();
        std::filesystem::copy_file(built, copy, std::filesystem::copy_options::overwrite_existing, error);
    }
    return error ? "" : copy.string();
}

namespace {

// How long a run may go on when its test sets no deadline of its own: far
// longer than any run takes on a busy machine, so only a hang meets it.
constexpr int run_bound_ms = 300000;

// The processes whose parent is parent_pid.
std::vector<int> children_of(int parent_pid) {
    std::vector<int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat;
        if (!read_file_bytes(entry.path().string() + "/stat", &stat)) continue;
        // "pid (comm) state ppid ...": the name may hold blanks, the ")" closes it.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) == 1 && parent == parent_pid)
            children.push_back(std::stoi(pid));
    }
    return children;
}

// Runs the copy (behind the wrapper's argv when one is given) and calls
// while_running, when given, before waiting for the end. A run still going
// deadline_ms later (after while_running returned) is killed, and its
// standard error says so.
program_result run_child(const std::string& folder, const std::vector<std::string>& wrapper,
                         const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::function<void(int pid, const std::string& err_path)>& while_running,
                         int deadline_ms = run_bound_ms) {
    program_result result;
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<bool> had;
    for (const auto& [name, value] : env) {
        const char* old = platform_getenv(name.c_str());
        had.push_back(old != nullptr);
        saved.emplace_back(name, old != nullptr ? old : "");
        platform_setenv(name.c_str(), value.c_str());
    }
    // The child inherits standard error: send it to a file for the test to read.
    const std::string err_path = test_temp_dir("desktop_stderr") + "/stderr.txt";
    std::fflush(stderr);
    const int kept = dup(2);
    const int file = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 2);
    close(file);
    result.folder = folder.empty() ? test_temp_dir("desktop_program") : folder;
    // A shell that execs the program (keeping its process id) or the wrapper
    // sends standard output to a file, which the test reads once the run has
    // ended; a pipe would have to be drained while it runs. A test that
    // watches a run behind a wrapper keeps standard output its own: the
    // wrapper may put the program on a full disk, which would cut the file short.
    const bool capture = !while_running || wrapper.empty();
    const std::string out_path = capture ? test_temp_dir("desktop_stdout") + "/stdout.txt" : "";
    std::vector<std::string> argv;
    if (capture) argv = {"/bin/sh", "-c", "exec \"$@\" >\"$0\"", out_path};
    argv.insert(argv.end(), wrapper.begin(), wrapper.end());
    argv.push_back(desktop_program_copy_into(result.folder));
    argv.insert(argv.end(), args.begin(), args.end());
    // The program writes saves/ into its working directory: keep that out of
    // the source tree unless the test chose a scratch folder itself.
    const std::filesystem::path kept_cwd = std::filesystem::current_path();
    const std::string output = std::filesystem::weakly_canonical(test_output_dir()).string();
    if (kept_cwd.string().rfind(output, 0) != 0) std::filesystem::current_path(result.folder);
    std::string error;
    const int pid = platform_spawn(argv, &error);
    bool ended = true;
    if (pid > 0) {
        if (while_running) while_running(pid, err_path);
        ended = desktop_program_end_within(pid, deadline_ms);
        result.exit_code = platform_wait(pid, &result.term_signal);
    }
    std::filesystem::current_path(kept_cwd);
    dup2(kept, 2);
    close(kept);
    read_file_bytes(err_path, &result.err);
    if (!out_path.empty()) read_file_bytes(out_path, &result.out);
    if (pid <= 0) result.err += "\n[test] the program could not be started: " + error + "\n";
    if (!ended)
        result.err += "\n[test] the program was still running when the test's bound for it (" +
                      std::to_string(deadline_ms / 1000) + " s) ran out, so it was killed\n";
    for (size_t i = 0; i < saved.size(); i++)
        platform_setenv(saved[i].first.c_str(), had[i] ? saved[i].second.c_str() : nullptr);
    return result;
}

}  // namespace

program_result desktop_program_run(const std::vector<std::string>& args,
                                   const std::vector<std::pair<std::string, std::string>>& env) {
    return run_child("", {}, args, env, nullptr);
}

program_result desktop_program_run_in(const std::string& folder, const std::vector<std::string>& args,
                                      const std::vector<std::pair<std::string, std::string>>& env) {
    return run_child(folder, {}, args, env, nullptr);
}

program_result desktop_program_run_in_within(const std::string& folder, const std::vector<std::string>& args,
                                             const std::vector<std::pair<std::string, std::string>>& env,
                                             int deadline_ms) {
    return run_child(folder, {}, args, env, nullptr, deadline_ms);
}

program_result desktop_program_run_behind(const std::vector<std::string>& wrapper, const std::string& folder,
                                          const std::vector<std::string>& args,
                                          const std::vector<std::pair<std::string, std::string>>& env) {
    return run_child(folder, wrapper, args, env, nullptr);
}

program_result desktop_program_run_once_logged_then_quit(const std::vector<std::string>& args,
                                                         const std::vector<std::pair<std::string, std::string>>& env,
                                                         const std::string& text) {
    bool logged = false;
    program_result result = run_child("", {}, args, env, [&](int pid, const std::string& err_path) {
        logged = desktop_program_wait_for_text(err_path, text, 60000);
        kill(pid, SIGTERM);
    });
    if (!logged) result.err += "\n[test] the program did not log '" + text + "' within 60 s\n";
    return result;
}

program_result desktop_program_run_during(const std::vector<std::string>& wrapper,
                                          const std::vector<std::string>& args,
                                          const std::vector<std::pair<std::string, std::string>>& env,
                                          const std::function<void(int pid, const std::string& err_path)>& while_running) {
    return run_child("", wrapper, args, env, while_running);
}

bool desktop_program_ended(int pid) {
    siginfo_t info{};  // waitid leaves si_pid 0 while the program runs
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool desktop_program_end_within(int pid, int deadline_ms) {
    if (wait_until(uint32_t(deadline_ms), [pid] { return desktop_program_ended(pid); })) return true;
    // Behind a wrapper, the program and whatever else the wrapper started
    // (an X server) go with it.
    std::vector<int> tree = {pid};
    for (size_t at = 0; at < tree.size(); at++)
        for (int child : children_of(tree[at])) tree.push_back(child);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) kill(*it, SIGKILL);
    return false;
}

int desktop_program_child(int parent_pid, const std::string& name) {
    for (int child : children_of(parent_pid)) {
        std::string comm;
        if (read_file_bytes("/proc/" + std::to_string(child) + "/comm", &comm) && comm == name + "\n") return child;
    }
    return 0;
}

std::string desktop_program_asan_options_without_leak_check() {
    const char* options = platform_getenv("ASAN_OPTIONS");
    return (options != nullptr && options[0] != '\0' ? std::string(options) + ":" : "") + "detect_leaks=0";
}

std::string desktop_program_environment(int pid, const std::string& name) {
    std::string environment;
    read_file_bytes("/proc/" + std::to_string(pid) + "/environ", &environment);
    const std::string lead = name + "=";
    for (size_t at = 0; at < environment.size();) {
        const size_t end = environment.find('\0', at);
        const std::string entry = environment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.rfind(lead, 0) == 0) return entry.substr(lead.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return "";
}

bool desktop_program_wait_for_text(const std::string& path, const std::string& text, uint32_t timeout_ms) {
    return wait_until(timeout_ms, [&] {
        std::string content;
        return read_file_bytes(path, &content) && content.find(text) != std::string::npos;
    });
}

bool ppm_read(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels) {
    std::string bytes;
    if (!read_file_bytes(path, &bytes)) return false;
    int maxval = 0;
    int consumed = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", width, height, &maxval, &consumed) != 3 || maxval != 255)
        return false;
    const size_t start = size_t(consumed) + 1;
    const size_t count = size_t(*width) * size_t(*height);
    if (bytes.size() < start + count * 3) return false;
    pixels->resize(count);
    for (size_t i = 0; i < count; i++) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + i * 3);
        (*pixels)[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}
