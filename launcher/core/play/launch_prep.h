// The launch-preparation job: a mod provider's long preparation before a
// launch, run on its own worker with progress and cancel, and the PLAY
// commit that either starts the game or arms such a preparation. The frame
// loop owns the job object: it spawns the worker, joins it once finished
// and applies the result.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "mods/provider/mod_provider.h"

struct launcher_model;

using prep_commit_fn = int32_t (*)(void* user, const char* rom_path);
using prep_error_fn = const char* (*)(void* user);
using prep_run_fn = int32_t (*)(void* user, const char* rom_path, mod_prepare_progress_fn progress,
                                void* progress_user);

struct prep_job {
    std::thread worker;  // joinable while it exists
    std::atomic<bool> finished{false};
    std::atomic<bool> cancel{false};
    std::mutex lock;  // guards fraction and status_text
    float fraction = -1;
    char status_text[1024] = {};
    bool running = false;
    bool spawn_pending = false;
    bool succeeded = false;
    prep_commit_fn commit_fn = nullptr;
    prep_run_fn prepare_run_fn = nullptr;
    prep_error_fn error_fn = nullptr;
    void* provider_user = nullptr;
    std::string rom_path;
    char job_error_text[1024] = {};
    const mod_provider* request_provider = nullptr;
    std::string request_path;
    uint64_t request_value = 0;
    bool request_recorded = false;
    bool launch_when_done = false;
    bool request_failed = false;
    char request_error_text[1024] = {};
    bool closing = false;  // set by the frame loop
};

// The loop's job object while the loop runs, else null.
extern prep_job* launcher_prep_job;

bool prep_request(prep_job* job, const mod_provider* provider, const char* path, uint64_t value);
bool prep_needs_prepare(prep_job* job, const mod_provider* provider, uint64_t* value);
// 1 ready, 2 preparation armed, 3 failed.
int prep_apply(prep_job* job, const mod_provider* provider, const char* path, bool launch_when_done);
bool prep_job_start(prep_job* job, prep_commit_fn commit, prep_error_fn error, void* provider_user,
                    const char* path, prep_run_fn prepare_run);
void prep_job_spawn(prep_job* job);
void prep_job_thread(prep_job* job);
void prep_job_body(prep_job* job);
// The progress callback handed to provider_prepare_run (progress user: the
// job). 0 asks the provider to stop.
int32_t prep_progress(void* job, float fraction, const char* text);

// PLAY: sets action 1, or arms a preparation, or shows the failure in the
// mods view.
void dvl_play_commit(launcher_model* model);

// Thread-creation seam: starts the worker into job->worker; throws
// std::system_error when no thread can be made. Tests replace it.
using prep_thread_starter = void (*)(prep_job* job);
extern prep_thread_starter prep_job_start_thread;
