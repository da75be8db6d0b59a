// Child processes from argument vectors; no shell ever sees the arguments.
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

void set_error(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

std::string errno_text(const char* what, const std::string& subject, int code) {
    return std::string(what) + " " + subject + ": " + std::strerror(code);
}

// The argv array exec and spawn take; it points into the strings, so it
// lives only as long as they do.
std::vector<char*> argv_pointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

int spawn_with(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions, std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        set_error(error, "no program to start");
        return -1;
    }
    std::vector<char*> pointers = argv_pointers(argv);
    pid_t pid = -1;
    int code = posix_spawnp(&pid, pointers[0], actions, nullptr, pointers.data(), environ);
    if (code != 0) {
        set_error(error, errno_text("cannot start", argv[0], code));
        return -1;
    }
    return int(pid);
}

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

int platform_spawn(const std::vector<std::string>& argv, std::string* error) {
    return spawn_with(argv, nullptr, error);
}

int platform_wait(int pid, int* term_signal) {
    if (term_signal != nullptr) *term_signal = 0;
    if (pid <= 0) return -1;
    int status = 0;
    while (waitpid(pid_t(pid), &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (term_signal != nullptr && WIFSIGNALED(status)) *term_signal = WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int platform_run_capture(const std::vector<std::string>& argv, std::string* output, std::string* error,
                         int* term_signal) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        set_error(error, errno_text("cannot create a pipe for", argv.empty() ? "" : argv[0], errno));
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the child's standard output only.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    int pid = spawn_with(argv, &actions, error);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    if (pid < 0) {
        close(pipe_ends[0]);
        return -1;
    }
    std::string captured;
    char chunk[4096];
    for (;;) {
        ssize_t count = read(pipe_ends[0], chunk, sizeof chunk);
        if (count > 0) {
            captured.append(chunk, size_t(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipe_ends[0]);
    if (output != nullptr) *output = captured;
    int code = platform_wait(pid, term_signal);
    if (code < 0) set_error(error, argv[0] + " did not exit normally");
    return code;
}

int platform_exec(const std::vector<std::string>& argv, std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        set_error(error, "no program to start");
        return -1;
    }
    std::vector<char*> pointers = argv_pointers(argv);
    execvp(pointers[0], pointers.data());
    set_error(error, errno_text("cannot start", argv[0], errno));
    return -1;
}

bool platform_find_program(const std::string& name, std::string* path) {
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) {
        if (!is_executable_file(name)) return false;
        if (path != nullptr) *path = name;
        return true;
    }
    const char* search = std::getenv("PATH");
    std::string folders = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        // An empty entry means the current folder.
        std::string folder = end > begin ? folders.substr(begin, end - begin) : ".";
        std::string candidate = folder + "/" + name;
        if (is_executable_file(candidate)) {
            if (path != nullptr) *path = candidate;
            return true;
        }
        begin = end + 1;
    }
    return false;
}
