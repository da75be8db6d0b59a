// The launcher's background jobs: one job block shared by the UI thread and
// one detached worker, the per-frame poll that turns a finished job into
// model changes and texts, and the starters of each kind.
//
// How a job runs:
//  1. A starter (UI thread) refuses while job_busy is set or while any
//     worker still lives (also an abandoned one of an earlier launcher run:
//     job_error "The previous job is still finishing."). It zeroes the block,
//     copies the input path, the kind and the kind's callback out of the
//     model into the block, sets job_busy / job_title / job_status on the
//     model and calls launcher_job_spawn.
//  2. The worker calls the copied callback with the block's buffers and
//     launcher_job_progress; it never touches a model. It sets done last,
//     under the lock.
//  3. launcher_job_poll (each frame, UI thread) copies progress into
//     job_progress / job_status and, once done, applies the result by kind.
#pragma once
#include <cstdint>

#include "host/rom/launcher_records.h"

struct launcher_model;

enum launcher_job_kind : int32_t {
    launcher_job_prepare = 0,       // prepare a disc image or generate sources
    launcher_job_rebuild = 1,       // rebuild the program
    launcher_job_toolchain = 2,     // install or update the build tools
    launcher_job_fmv_optimize = 3,  // FMV optimisation pass
    launcher_job_fmv_timing = 4,    // FMV timing pass
    launcher_job_bios_prepare = 5,  // prepare a BIOS image
};

// toolchain_mode of a kind 2 job.
enum launcher_toolchain_mode : int32_t {
    launcher_toolchain_from_zip = 0,
    launcher_toolchain_download = 1,
    launcher_toolchain_download_update = 2,
};

// The one job block. Plain data only: an abandoned worker may still write
// it after the launcher run that started it has ended.
struct launcher_job {
    launcher_model* owner;  // compared with the polling model, never dereferenced by the worker
    char input_path[512];
    char output_path[512];  // "ok" after a successful kind 2 or 5
    char error[256];
    char progress_text[256];
    char zip_path[512];  // kind 2 from a zip; empty otherwise
    float progress;      // -1: none yet
    int32_t kind;        // launcher_job_kind
    int32_t toolchain_mode;
    int32_t ok;
    int32_t done;
    int32_t changed;
    // The kind's callback, copied by the starter (null: "No ... callback.").
    prepare_callback prepare_fn;
    job_callback job_fn;  // kind 0 with progress, 1, 3, 4
    bios_prepare_callback bios_prepare_fn;
    toolchain_ensure_callback toolchain_ensure_fn;
};

extern launcher_job launcher_job_block;

// The progress callback handed to every job callback with the block.
void launcher_job_progress(launcher_job* job, float fraction, const char* text);
// Starts the worker on the block: 1 started, 0 failed (job_error
// "Failed to start prepare thread.").
int launcher_job_spawn(launcher_model* model);
// The worker's entry.
void launcher_job_thread(launcher_job* job);
// Once per frame while the wizard shows; also takes the build-tool update
// answer of the initialisation's query when it has arrived.
void launcher_job_poll(launcher_model* model);

// Starters.
void launcher_prepare_disc(launcher_model* model, const char* path);  // kind 0
void launcher_start_rebuild(launcher_model* model);                   // kind 1 (also the chained step)
void launcher_toolchain_ensure(launcher_model* model);                // kind 2
void launcher_start_fmv_optimize(launcher_model* model);              // kind 3
void launcher_start_fmv_timing(launcher_model* model);                // kind 4
// The common start: refuses when a worker lives; zeroes the block, sets the
// input path, kind, callbacks, toolchain mode and zip path, the model's
// progress fields, title (null: kept) and status; spawns. Used by the
// starters above and by launcher_start_bios_job.
bool launcher_job_start(launcher_model* model, int32_t kind, const char* input_path, const char* title,
                        const char* status, int32_t toolchain_mode = 0, const char* zip_path = nullptr);

// Prompts.
void launcher_fmv_optimize_prompt(launcher_model* model);
void launcher_fmv_optimize_cancel(launcher_model* model);
void launcher_fmv_timing_cancel(launcher_model* model);

// Build tools.
void launcher_toolchain_keep_current(launcher_model* model);
bool launcher_toolchain_step_ready(const launcher_model* model);
bool launcher_generate_offered(const launcher_model* model);

// Starts the build-tool update query on its own thread (it may wait on the
// network); launcher_job_poll of the same model takes the answer.
void launcher_toolchain_update_query_start(launcher_model* model);

// True while a job worker has not yet finished (also one of an earlier run).
bool launcher_job_worker_alive();

// Thread-creation seam: starts entry(job) on a detached thread; false when
// no thread could be made. Tests replace it to force a failure.
using launcher_job_thread_starter = bool (*)(void (*entry)(launcher_job*), launcher_job* job);
extern launcher_job_thread_starter launcher_job_start_thread;
