// Kill soak: runs a piece of work over and over in a forked child, kills it
// with SIGKILL at a random moment, and checks what the work left on disk.
// MOSSEL_SOAK_KILLS sets the number of kills (default given by the test).
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "platform/env.h"

inline int kill_soak_rounds(int fallback) {
    const char* text = platform_getenv("MOSSEL_SOAK_KILLS");
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// Returns "" when every round's check passed, else the first failure.
inline std::string kill_soak(int rounds, const std::function<void()>& work,
                             const std::function<std::string()>& check) {
    std::mt19937 random(12345);
    for (int round = 0; round < rounds; round++) {
        const pid_t child = fork();
        if (child < 0) return "fork failed";
        if (child == 0) {
            for (;;) work();
        }
        // Up to 4 ms: several whole writes, and kills inside one.
        usleep(useconds_t(200 + random() % 4000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string failure = check();
        if (!failure.empty()) return "round " + std::to_string(round) + ": " + failure;
    }
    return "";
}
