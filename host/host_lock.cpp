// The host lock: one recursive SDL mutex, a per-thread nesting count, and
// the deferred audio callback run after the outermost unlock.
#include "host/host_lock.h"

#include <SDL.h>

#include <atomic>

namespace {

SDL_mutex* host_lock_mutex = nullptr;
std::atomic<audio_deferred_fn> deferred_callback{nullptr};

}  // namespace

host_thread_state_t& host_thread_state() {
    thread_local host_thread_state_t state{};
    return state;
}

int host_lock_create() {
    if (host_lock_mutex == nullptr) host_lock_mutex = SDL_CreateMutex();
    return host_lock_mutex != nullptr ? 1 : 0;
}

void host_lock_destroy() {
    if (host_lock_mutex != nullptr) SDL_DestroyMutex(host_lock_mutex);
    host_lock_mutex = nullptr;
}

// Before start-up creates the mutex (and in tools and tests that never do)
// there is no second thread to keep out.
void host_lock_mutex_lock() {
    if (host_lock_mutex != nullptr) SDL_LockMutex(host_lock_mutex);
}

void host_lock_mutex_unlock() {
    if (host_lock_mutex != nullptr) SDL_UnlockMutex(host_lock_mutex);
}

void host_audio_lock() {
    host_lock_mutex_lock();
    host_thread_state().lock_depth += 1;
}

void host_audio_unlock() {
    host_thread_state_t& state = host_thread_state();
    state.lock_depth -= 1;
    host_lock_mutex_unlock();
    if (state.lock_depth == 0 && state.frame_carries_audio) audio_deferred_callback_run();
}

void audio_set_deferred_callback(audio_deferred_fn fn) { deferred_callback.store(fn); }

// The callback itself takes the host lock, so its own unlock would call back
// in here: the per-thread guard stops that recursion.
void audio_deferred_callback_run() {
    audio_deferred_fn fn = deferred_callback.load();
    host_thread_state_t& state = host_thread_state();
    if (fn == nullptr || state.deferred_guard) return;
    state.deferred_guard = 1;
    fn();
    state.deferred_guard = 0;
}
