// The host lock: one recursive mutex, a per-thread nesting count, and the
// deferred hook run after the outermost unlock.
#include "platform/host_lock.h"

#include <atomic>
#include <mutex>

namespace {

std::recursive_mutex host_lock_mutex;
// Before start-up switches the lock on (and in tools and tests that never do)
// there is no second thread to keep out.
std::atomic<bool> host_lock_active{false};
std::atomic<host_lock_deferred_fn> deferred_hook{nullptr};

}  // namespace

host_thread_state_t& host_thread_state() {
    thread_local host_thread_state_t state{};
    return state;
}

int host_lock_create() {
    host_lock_active.store(true);
    return 1;
}

void host_lock_destroy() { host_lock_active.store(false); }

void host_lock_mutex_lock() {
    if (host_lock_active.load(std::memory_order_relaxed)) host_lock_mutex.lock();
}

void host_lock_mutex_unlock() {
    if (host_lock_active.load(std::memory_order_relaxed)) host_lock_mutex.unlock();
}

void host_lock_set_deferred_hook(host_lock_deferred_fn fn) { deferred_hook.store(fn); }

void host_audio_lock() {
    host_lock_mutex_lock();
    host_thread_state().lock_depth += 1;
}

void host_audio_unlock() {
    host_thread_state_t& state = host_thread_state();
    state.lock_depth -= 1;
    host_lock_mutex_unlock();
    if (state.lock_depth != 0 || !state.frame_carries_audio) return;
    if (host_lock_deferred_fn hook = deferred_hook.load()) hook();
}
