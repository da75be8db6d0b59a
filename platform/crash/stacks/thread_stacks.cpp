// Stack requests to other threads: a real-time signal sent to one thread,
// answered from its own handler into the one request slot.
#include "platform/crash/stacks/thread_stacks.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/crash/crash_signals.h"
#include "platform/crash/signal_safe_text.h"
#include "platform/crash/stacks/stack_unwind.h"

namespace {

enum slot_state : uint32_t { idle, asked, answering, answered };

struct request_slot {
    std::atomic<uint32_t> state{idle};
    std::atomic<uint32_t> tid{0};
    platform_stack stack;
};

request_slot slot;
int request_signal = 0;  // 0 until installed

void on_request(int, siginfo_t* info, void* context) {
    // Only the process's own requests, only the thread asked, only once.
    if (info->si_code != SI_TKILL || info->si_pid != getpid()) return;
    const int saved_errno = errno;
    uint32_t expected = asked;
    if (slot.tid.load(std::memory_order_acquire) == platform_thread_id() &&
        slot.state.compare_exchange_strong(expected, answering, std::memory_order_acq_rel)) {
        platform_stack_from_signal(reinterpret_cast<const platform_signal_context*>(context), &slot.stack);
        slot.state.store(answered, std::memory_order_release);
    }
    errno = saved_errno;
}

// The thread's blocked-signal mask from its status file; false when unreadable.
bool blocked_mask(uint32_t tid, uint64_t* mask) {
    char path[64];
    safe_text text = safe_text_over(path, sizeof path);
    safe_text_put(&text, "/proc/self/task/");
    safe_text_u64(&text, tid);
    safe_text_put(&text, "/status");
    const int fd = platform_raw_open_read(path);
    if (fd < 0) return false;
    char status[4096];
    const long got = platform_raw_read(fd, status, sizeof status - 1);
    platform_raw_close(fd);
    if (got <= 0) return false;
    status[got] = '\0';
    const char* line = std::strstr(status, "\nSigBlk:");
    if (line == nullptr) return false;
    const char* p = line + 8;
    while (*p == ' ' || *p == '\t') p++;
    uint64_t value = 0;
    for (;; p++) {
        if (*p >= '0' && *p <= '9') value = value * 16 + uint64_t(*p - '0');
        else if (*p >= 'a' && *p <= 'f') value = value * 16 + uint64_t(*p - 'a' + 10);
        else break;
    }
    *mask = value;
    return true;
}

void sleep_one_ms() {
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
}

bool wait_for_answer(int wait_ms) {
    for (int waited = 0; waited <= wait_ms; waited++) {
        if (slot.state.load(std::memory_order_acquire) == answered) return true;
        sleep_one_ms();
    }
    return false;
}

}  // namespace

bool platform_thread_stacks_install() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = on_request;
    // Interrupted calls of the asked thread carry on as if nothing happened.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    const int signal_number = SIGRTMIN + 3;
    if (sigaction(signal_number, &action, nullptr) != 0) return false;
    request_signal = signal_number;
    return true;
}

thread_stack_answer platform_thread_stack_read(uint32_t tid, int wait_ms, platform_stack* out) {
    if (request_signal == 0) return thread_stack_answer::not_installed;
    uint64_t mask = 0;
    if (!blocked_mask(tid, &mask)) return thread_stack_answer::ended;
    if ((mask >> (request_signal - 1)) & 1) return thread_stack_answer::blocked;
    // A thread that took a request but never finished it keeps the slot.
    if (slot.state.load(std::memory_order_acquire) != idle) return thread_stack_answer::no_answer;
    slot.tid.store(tid, std::memory_order_release);
    slot.state.store(asked, std::memory_order_release);
    if (syscall(SYS_tgkill, getpid(), pid_t(tid), request_signal) != 0) {
        slot.state.store(idle, std::memory_order_release);
        return thread_stack_answer::ended;
    }
    bool came = wait_for_answer(wait_ms);
    if (!came) {
        uint32_t expected = asked;
        // Withdrawn before the thread took it: a late signal finds nothing to do.
        if (slot.state.compare_exchange_strong(expected, idle, std::memory_order_acq_rel))
            return thread_stack_answer::no_answer;
        // The thread is walking its stack now: give it one more wait.
        came = wait_for_answer(wait_ms);
        if (!came) return thread_stack_answer::no_answer;
    }
    *out = slot.stack;
    slot.tid.store(0, std::memory_order_release);
    slot.state.store(idle, std::memory_order_release);
    return thread_stack_answer::answered;
}

const char* thread_stack_answer_text(thread_stack_answer answer) {
    switch (answer) {
    case thread_stack_answer::answered: return "";
    case thread_stack_answer::not_installed: return "stack requests are not installed in this process";
    case thread_stack_answer::blocked: return "the thread blocks the stack request signal";
    case thread_stack_answer::ended: return "the thread ended before it could be asked";
    case thread_stack_answer::no_answer: return "the thread did not answer the stack request in time";
    }
    return "";
}
