// Waiting for what another process does (a file written, a line logged, a
// window drawn): by the clock, not by a count of tries, so that a busy
// machine gets the same time as a quiet one, and always with a bound.
#pragma once
#include <chrono>
#include <cstdint>
#include <thread>

// Asks `holds` every 20 ms until it returns true; false when it still does
// not once timeout_ms have passed. The caller says what it waited for.
template <class Check>
bool wait_until(uint32_t timeout_ms, Check&& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const bool past = std::chrono::steady_clock::now() >= deadline;
        if (holds()) return true;
        if (past) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
