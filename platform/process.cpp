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

// The process environment, handed unchanged to children started by spawn_with and used as the base
// of merged_environment.
extern char** environ;

namespace {

// A null error pointer means the caller wants no text.
void set_error(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

// code is either an errno value or a posix_spawn return code, and strerror turns both into text.
std::string errno_text(const char* what, const std::string& subject, int code) {
    return std::string(what) + " " + subject + ": " + std::strerror(code);
}

// The argv array exec and spawn take; it points into the strings, so it
// lives only as long as they do.
std::vector<char*> argv_pointers(const std::vector<std::string>& argv) {
    // One slot more than argv for the terminating null that exec and spawn require.
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Uses posix_spawnp, so a name without '/' is searched on this process's PATH, and the child gets
// this process's environment. The pid comes back without waiting, and a failure is reported
// through the return code, not errno.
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

// The path must be a regular file that this process may execute; a folder with execute permission
// does not count.
bool is_executable_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

int platform_spawn(const std::vector<std::string>& argv, std::string* error) {
    return spawn_with(argv, nullptr, error);
}

// term_signal is cleared first, so callers see 0 after a normal exit or an error. The wait retries
// on EINTR, and any other waitpid error gives -1.
int platform_wait(int pid, int* term_signal) {
    if (term_signal != nullptr) *term_signal = 0;
    if (pid <= 0) return -1;
    int status = 0;
    while (waitpid(pid_t(pid), &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (term_signal != nullptr && WIFSIGNALED(status)) *term_signal = WTERMSIG(status);
    // Example: a child killed by signal 9 returns -1 with *term_signal set to 9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int platform_run_capture(const std::vector<std::string>& argv, std::string* output, std::string* error,
                         int* term_signal) {
    int pipe_ends[2];
    // O_CLOEXEC keeps the read end and the original write end out of the child.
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
    // The parent closes its write end before reading; otherwise read would never see end of file
    // after the child exits.
    close(pipe_ends[1]);
    if (pid < 0) {
        close(pipe_ends[0]);
        return -1;
    }
    std::string captured;
    char chunk[4096];
    for (;;) {
        // Reads to end of file, retrying on EINTR. Any other error ends the capture with whatever
        // arrived so far.
        ssize_t count = read(pipe_ends[0], chunk, sizeof chunk);
        if (count > 0) {
            captured.append(chunk, size_t(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipe_ends[0]);
    if (output != nullptr) *output = captured;
    // The wait comes only after the pipe is drained; a child writing more than the pipe holds
    // would otherwise block with nobody reading.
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
    // execvp does not return on success, so reaching the next line means it failed and errno says
    // why.
    execvp(pointers[0], pointers.data());
    set_error(error, errno_text("cannot start", argv[0], errno));
    return -1;
}

bool platform_find_program(const std::string& name, std::string* path) {
    if (name.empty()) return false;
    // A name containing '/' is checked as given, with no PATH search.
    if (name.find('/') != std::string::npos) {
        if (!is_executable_file(name)) return false;
        if (path != nullptr) *path = name;
        return true;
    }
    const char* search = std::getenv("PATH");
    std::string folders = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    // The <= lets a trailing colon produce a final empty entry. For example, "/bin:" tries /bin
    // and then the current folder.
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

namespace {

// The child's environment: this process's, with the overrides replacing or
// adding entries of the same name.
std::vector<std::string> merged_environment(const std::vector<std::string>& overrides) {
    // Copies this process's environment first, so the overrides below edit a private list and
    // never the real environment.
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
    for (const std::string& override_entry : overrides) {
        size_t equals = override_entry.find('=');
        // Entries without '=' or with an empty name are skipped.
        if (equals == std::string::npos || equals == 0) continue;
        // The prefix includes '=', so an override of PATH does not match an entry such as PATHEXT.
        std::string prefix = override_entry.substr(0, equals + 1);
        bool replaced = false;
        // Every existing entry with that name is replaced, not just the first. A later override of
        // the same name replaces an earlier one.
        for (std::string& entry : entries) {
            if (entry.compare(0, prefix.size(), prefix) == 0) {
                entry = override_entry;
                replaced = true;
            }
        }
        if (!replaced) entries.push_back(override_entry);
    }
    return entries;
}

// The PATH value the child will see: the overrides may change where a bare
// program name is found.
std::string child_path_value(const std::vector<std::string>& env) {
    // The first PATH= entry wins; with none, the same fallback as platform_find_program applies.
    for (const std::string& entry : env) {
        if (entry.compare(0, 5, "PATH=") == 0) return entry.substr(5);
    }
    return "/usr/local/bin:/usr/bin:/bin";
}

// Resolves the program before the child changes folder, so a relative path
// means the same as it does here.
bool resolve_program(const std::string& name, const std::vector<std::string>& env, std::string* resolved) {
    if (name.find('/') != std::string::npos) {
        if (name[0] == '/') {
            *resolved = name;
        } else {
            // getcwd with a null buffer allocates one, freed below. If the current folder cannot
            // be read, the lookup fails.
            char* here = getcwd(nullptr, 0);
            if (here == nullptr) return false;
            *resolved = std::string(here) + "/" + name;
            std::free(here);
        }
        return true;
    }
    std::string folders = child_path_value(env);
    size_t begin = 0;
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        std::string folder = end > begin ? folders.substr(begin, end - begin) : ".";
        std::string candidate = folder + "/" + name;
        // The match is resolved again so that a relative PATH entry such as "." also becomes
        // absolute. The recursion stops there because the candidate now contains '/'.
        if (is_executable_file(candidate)) return resolve_program(candidate, env, resolved);
        begin = end + 1;
    }
    return false;
}

// Hands complete lines to the callback; keeps the unfinished rest.
void split_lines(std::string* pending, bool* cutting, const char* data, size_t count,
                 const platform_start_options& options) {
    // Carriage returns are dropped wherever they appear. While cutting, bytes are skipped until
    // the next line feed, which still delivers the cut line. Example: max_line 3 and "abcdef\n"
    // deliver "abc".
    for (size_t i = 0; i < count; ++i) {
        char c = data[i];
        if (c == '\n') {
            if (options.on_line) options.on_line(*pending);
            pending->clear();
            *cutting = false;
        } else if (c != '\r' && !*cutting) {
            if (pending->size() < options.max_line) {
                pending->push_back(c);
            } else {
                *cutting = true;  // the rest of an overlong line is dropped
            }
        }
    }
}

}  // namespace

int platform_start(const std::vector<std::string>& argv, const platform_start_options& options,
                   std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        set_error(error, "no program to start");
        return -1;
    }
    // The environment and the program are settled before any descriptor is opened, so an unknown
    // program leaves nothing to close.
    std::vector<std::string> env = merged_environment(options.env_overrides);
    std::string program;
    if (!resolve_program(argv[0], env, &program)) {
        set_error(error, "cannot start " + argv[0] + ": not found");
        return -1;
    }
    int pipe_ends[2] = {-1, -1};
    int log_fd = -1;
    if (options.output == child_output::pipe_lines && pipe2(pipe_ends, O_CLOEXEC) != 0) {
        set_error(error, errno_text("cannot create a pipe for", argv[0], errno));
        return -1;
    }
    if (options.output == child_output::log_file) {
        // Raw: the log the caller names for the child, which appends its output there while it runs.
        log_fd = open(options.log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log_fd < 0) {
            set_error(error, errno_text("cannot open the log", options.log_path, errno));
            return -1;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Only one of the two redirections applies, since output names a single mode.
    if (pipe_ends[1] >= 0) posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    if (log_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, log_fd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, log_fd, STDERR_FILENO);
    }
    // The child gets only its three standard streams: an inherited socket or
    // file of this process would otherwise live on in it (a detached child
    // outlives this process).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The change of folder happens in the child only; program was already made absolute above.
    if (!options.working_folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.working_folder.c_str());
    }
    if (options.detached) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    std::vector<std::string> args = argv;
    // The child sees the resolved path as its argv[0], not the name it was given.
    args[0] = program;
    std::vector<char*> arg_pointers = argv_pointers(args);
    std::vector<char*> env_pointers = argv_pointers(env);
    pid_t pid = -1;
    // Uses posix_spawn, not posix_spawnp: program is already a full path, and the child receives
    // the merged environment.
    int code = posix_spawn(&pid, program.c_str(), &actions, &attributes, arg_pointers.data(), env_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Closing the parent's copy of the write end is what lets the read loop below see end of file.
    if (pipe_ends[1] >= 0) close(pipe_ends[1]);
    if (log_fd >= 0) close(log_fd);
    if (code != 0) {
        if (pipe_ends[0] >= 0) close(pipe_ends[0]);
        set_error(error, errno_text("cannot start", argv[0], code));
        return -1;
    }
    // Lines are read until the child closes its output, even when detached. With pipe_lines, a
    // detached child therefore holds this call until its output ends.
    if (pipe_ends[0] >= 0) {
        std::string pending;
        bool cutting = false;
        char block[512];
        for (;;) {
            ssize_t count = read(pipe_ends[0], block, sizeof block);
            if (count > 0) {
                split_lines(&pending, &cutting, block, size_t(count), options);
            } else if (count == 0 || errno != EINTR) {
                break;
            }
        }
        close(pipe_ends[0]);
        // Delivers the unfinished remainder; a stream that ended in a line feed leaves pending
        // empty.
        if (!pending.empty() && options.on_line) options.on_line(pending);
    }
    // A detached child is not waited for here; its id is returned instead.
    if (options.detached) return int(pid);
    int exit_code = platform_wait(int(pid));
    if (exit_code < 0) set_error(error, argv[0] + " did not exit normally");
    return exit_code;
}
