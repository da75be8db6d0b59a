// A full disk without a mount or privileges: files may not grow past a
// limit, and a write past it fails with EFBIG as on a full disk (SIGXFSZ,
// which would end the process, ignored). Or, inside this process, a disk
// that is full for the files the platform layer replaces.
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/files/file_replace.h"
#include "tests/support/child_deadline.h"

// While it lives, every file the platform layer replaces finds the disk
// full (ENOSPC); standard error and other files are written as usual.
struct full_disk_for_replaced_files {
    full_disk_for_replaced_files() { platform_files_fake_disk(0, true); }
    ~full_disk_for_replaced_files() { platform_files_fake_disk(-1, true); }
    full_disk_for_replaced_files(const full_disk_for_replaced_files&) = delete;
    full_disk_for_replaced_files& operator=(const full_disk_for_replaced_files&) = delete;
};

// Runs work in a child (with a deadline) whose files cannot grow past limit
// bytes. Returns what work returns, when it returns a text, followed by
// what it wrote on standard error.
template <class Work>
std::string on_a_full_disk(uint64_t limit, Work&& work) {
    return answer_of_child_within_deadline([&] {
        testing::internal::CaptureStderr();
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size_limit);
        std::string answer;
        if constexpr (std::is_void_v<decltype(work())>)
            work();
        else
            answer = work();
        return answer + testing::internal::GetCapturedStderr();
    });
}

// The words in front of a program's own that start it on such a disk.
inline std::vector<std::string> full_disk_wrapper(uint64_t limit) {
    const std::string size = std::to_string(limit);
    return {"sh", "-c", "trap '' XFSZ; exec prlimit --fsize=" + size + ":" + size + " \"$@\"", "sh"};
}

// The same for a disk too small for the program's standard error too: it
// is passed on through a pipe, which no size limit cuts short. Its
// standard output is dropped, and the exit status is the pipe's.
inline std::vector<std::string> full_disk_wrapper_passing_stderr(uint64_t limit) {
    const std::string size = std::to_string(limit);
    return {"sh", "-c",
            "trap '' XFSZ; prlimit --fsize=" + size + ":" + size + " \"$@\" 2>&1 >/dev/null | cat >&2", "sh"};
}
