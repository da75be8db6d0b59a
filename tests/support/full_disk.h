// A full disk without a mount or privileges: files may not grow past a
// limit, and a write past it fails with EFBIG as on a full disk (SIGXFSZ,
// which would end the process, ignored).
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/child_deadline.h"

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
