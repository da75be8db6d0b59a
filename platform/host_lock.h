// The host lock between the emulation (main thread) and the audio thread.
#pragma once
#include <cstdint>

struct host_thread_state_t {
    uint8_t deferred_guard;      // re-entry guard of the deferred audio callback
    uint8_t inside_frame;
    uint8_t stuck;
    uint8_t frame_carries_audio;
    int32_t lock_depth;
    uint32_t remembered_read_pos;
};

// Per-thread record, zero at thread start.
host_thread_state_t& host_thread_state();

// Switches the process mutex on; 1 when it is usable. Called once at start-up.
int host_lock_create();
void host_lock_destroy();
// The raw mutex operations, for the audio callback (no depth count).
void host_lock_mutex_lock();
void host_lock_mutex_unlock();

void host_audio_lock();
// After the outermost unlock of a frame that carries audio, runs the deferred
// hook once (the sound unit registers it).
void host_audio_unlock();

using host_lock_deferred_fn = void (*)();
// The sound unit's deferred audio step; null for none.
void host_lock_set_deferred_hook(host_lock_deferred_fn fn);
