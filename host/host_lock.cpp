// The host lock: one recursive SDL mutex, a per-thread nesting count, and
// the deferred audio callback run after the outermost unlock.
#include "host/host_lock.h"

#include <SDL.h>

#include "apu/audio_pull.h"

namespace {

SDL_mutex* host_lock_mutex = nullptr;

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
