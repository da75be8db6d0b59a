// Runs work that might block for good (a regression that opens a FIFO and
// waits for a writer) in a forked child, so the test fails instead of
// hanging the run.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

// What `work` returns when run in a forked child, or "blocked" when the
// child has not finished within ten seconds (it is killed then). The answer
// should be short: it passes through a pipe that is read after the child ends.
template <class Work>
std::string answer_of_child_within_deadline(Work&& work) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(channel[0]);
        const std::string answer = work();
        const bool sent = write(channel[1], answer.data(), answer.size()) == ssize_t(answer.size());
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(channel[0]);
            return "blocked";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string answer;
    char chunk[512];
    for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;) answer.append(chunk, size_t(got));
    close(channel[0]);
    return answer;
}
