// Other threads' registers and stacks for the crash report: the thread is
// sent a signal whose handler walks its own stack into a shared slot, and
// the asking thread waits a bounded time for the answer. Asking is safe in
// a signal handler; one request is out at a time.
#pragma once
#include <cstdint>

struct platform_stack;

enum class thread_stack_answer {
    answered,
    not_installed,  // the answering handler is not installed in this process
    blocked,        // the thread blocks the request signal
    ended,          // the thread no longer exists
    no_answer,      // nothing came back within the wait
};

// Installs the answering handler for every thread of the process.
bool platform_thread_stacks_install();
// Asks thread tid (not the calling one) for its stack, waiting at most wait_ms.
thread_stack_answer platform_thread_stack_read(uint32_t tid, int wait_ms, platform_stack* out);
// Why a thread's entry has no frames, for the report.
const char* thread_stack_answer_text(thread_stack_answer answer);
