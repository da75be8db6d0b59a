// Kill soak: runs a piece of work over and over in a forked child, kills it
// with SIGKILL at a random moment, and checks what the work left on disk.
// MOSSEL_SOAK_KILLS sets the number of kills (default given by the test).
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/env.h"
#include "tests/support/test_paths.h"

inline int kill_soak_rounds(int fallback) {
    const char* text = platform_getenv("MOSSEL_SOAK_KILLS");
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// Returns "" when every round's check passed, else the first failure. Each
// child lives up to `longest_us` microseconds (default 4 ms: several whole
// writes, and kills inside one); slow work such as an install needs longer.
inline std::string kill_soak(int rounds, const std::function<void()>& work,
                             const std::function<std::string()>& check, unsigned longest_us = 4000) {
    std::mt19937 random(12345);
    for (int round = 0; round < rounds; round++) {
        const pid_t child = fork();
        if (child < 0) return "fork failed";
        if (child == 0) {
            for (;;) work();
        }
        usleep(useconds_t(200 + random() % longest_us));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string failure = check();
        if (!failure.empty()) return "round " + std::to_string(round) + ": " + failure;
    }
    return "";
}

// The paths in a folder, sorted.
inline std::vector<std::filesystem::path> kill_soak_names(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ignored;
    for (auto it = std::filesystem::directory_iterator(folder, ignored); it != std::filesystem::directory_iterator();
         it.increment(ignored))
        out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// Ages what killed writes left (every path of the folder not among the
// sorted `settled`) by five minutes, as if the player came back later.
inline void kill_soak_age_leftovers(const std::filesystem::path& folder,
                                    const std::vector<std::filesystem::path>& settled) {
    std::error_code ignored;
    for (const std::filesystem::path& path : kill_soak_names(folder)) {
        if (std::binary_search(settled.begin(), settled.end(), path)) continue;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5),
                                         ignored);
    }
}

// Soaks one save path. `write(n)` writes content n (0 or 1) through the real
// save path; `reader_accepts()` runs the path's own reader on the file. Both
// contents are written once first to learn their bytes; then a child writes
// them alternately until it is killed, and after every kill the file must be
// one of the two byte for byte and its reader must take it. Killed writes
// may leave temporaries; once they are old, the next write must clear them,
// so they cannot pile up.
inline std::string kill_soak_path(int rounds, const std::string& file, const std::function<void(int)>& write,
                                  const std::function<bool()>& reader_accepts) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute(fs::path(file)).parent_path();
    std::string contents[2];
    for (int n : {0, 1}) {
        write(n);
        if (!read_file_bytes(file, &contents[n])) return "content " + std::to_string(n) + " was not written";
    }
    if (contents[0] == contents[1]) return "the two contents are the same bytes";
    write(0);
    std::string again;
    if (!read_file_bytes(file, &again) || again != contents[0]) return "writing content 0 twice gave different bytes";
    if (!reader_accepts()) return "the reader refuses a whole file";
    const std::vector<fs::path> settled = kill_soak_names(folder);

    int next = 1;
    const std::string failure = kill_soak(
        rounds,
        [&] {
            write(next);
            next ^= 1;
        },
        [&]() -> std::string {
            std::string now;
            if (!read_file_bytes(file, &now)) return "the file is gone";
            if (now != contents[0] && now != contents[1])
                return "the file is neither content (" + std::to_string(now.size()) + " bytes)";
            if (!reader_accepts()) return "the reader refuses the file";
            return "";
        });
    if (!failure.empty()) return failure;

    kill_soak_age_leftovers(folder, settled);
    write(0);
    if (kill_soak_names(folder) != settled) return "temporaries of killed writes stay beside the file";
    return "";
}
