#include "tests/host/desktop_program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files/paths.h"
#include "platform/process.h"
#include "tests/support/test_paths.h"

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

// Runs the copy (behind the wrapper's argv when one is given); with
// while_running, spawns it and calls that before waiting, else waits and
// captures standard output.
program_result run_child(const std::string& folder, const std::vector<std::string>& wrapper,
                         const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::function<void(int pid, const std::string& err_path)>& while_running) {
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
    std::vector<std::string> argv = wrapper;
    argv.push_back(desktop_program_copy_into(result.folder));
    argv.insert(argv.end(), args.begin(), args.end());
    // The program writes saves/ into its working directory: keep that out of
    // the source tree unless the test chose a scratch folder itself.
    const std::filesystem::path kept_cwd = std::filesystem::current_path();
    const std::string output = std::filesystem::weakly_canonical(test_output_dir()).string();
    if (kept_cwd.string().rfind(output, 0) != 0) std::filesystem::current_path(result.folder);
    if (!while_running) {
        result.exit_code = platform_run_capture(argv, &result.out, nullptr, &result.term_signal);
    } else {
        const int pid = platform_spawn(argv);
        if (pid > 0) {
            while_running(pid, err_path);
            result.exit_code = platform_wait(pid, &result.term_signal);
        }
    }
    std::filesystem::current_path(kept_cwd);
    dup2(kept, 2);
    close(kept);
    read_file_bytes(err_path, &result.err);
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
    // A shell that execs the program keeps its process id and sends its
    // standard output to a file, since a spawned child's is not captured.
    const std::string out_path = test_temp_dir("desktop_stdout") + "/stdout.txt";
    const std::vector<std::string> wrapper = {"/bin/sh", "-c", "exec \"$@\" >\"$0\"", out_path};
    program_result result = run_child(folder, wrapper, args, env, [deadline_ms](int pid, const std::string&) {
        desktop_program_end_within(pid, deadline_ms);
    });
    read_file_bytes(out_path, &result.out);
    return result;
}

program_result desktop_program_run_then_quit(const std::vector<std::string>& args,
                                             const std::vector<std::pair<std::string, std::string>>& env,
                                             int wait_ms) {
    return run_child("", {}, args, env, [wait_ms](int pid, const std::string&) {
        platform_sleep_ms(uint32_t(wait_ms));
        kill(pid, SIGTERM);
    });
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

void desktop_program_end_within(int pid, int deadline_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (desktop_program_ended(pid)) return;
        platform_sleep_ms(20);
    }
    kill(pid, SIGKILL);
}

int desktop_program_child(int parent_pid, const std::string& name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat, comm;
        if (!read_file_bytes(entry.path().string() + "/stat", &stat) ||
            !read_file_bytes(entry.path().string() + "/comm", &comm))
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks, the ")" closes it.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) != 1 || parent != parent_pid) continue;
        if (comm == name + "\n") return std::stoi(pid);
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
    for (uint32_t waited = 0; waited < timeout_ms; waited += 50) {
        std::string content;
        if (read_file_bytes(path, &content) && content.find(text) != std::string::npos) return true;
        platform_sleep_ms(50);
    }
    return false;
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
