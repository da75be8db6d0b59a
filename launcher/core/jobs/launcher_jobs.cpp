/*
 * Runs the host's long callbacks (disc prepare, builds, FMV passes, toolchain install, BIOS
 * prepare) on one detached worker thread and folds their results back into the launcher model. One
 * global block holds a job's inputs, callbacks, progress and results. launcher_job_start fills it
 * on the calling thread; the worker reports progress under job_lock and sets done last; each
 * launcher_job_poll copies progress into the model and, once done, passes the result to
 * finish_job. Only one worker runs at a time, because start refuses while worker_alive is set. A
 * separate build-tool update query runs on its own thread and leaves its answer in update_block,
 * which poll takes by owner and generation.
 */
#include "launcher/core/jobs/launcher_jobs.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/files/last_selection.h"
#include "launcher/core/identity/game_identity.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"

// The single job block. The worker writes its results freely, and the poll reads them only after
// done is set under the lock.
launcher_job launcher_job_block;

namespace {

// Guards the block and worker_alive. A function-local static so that it
// exists before the first worker can run.
std::mutex& job_lock() {
    static std::mutex lock;
    return lock;
}
// Set before a worker is started and cleared as the worker's last act or when starting fails.
// Start refuses while it is set, so a new job never rewrites the block under a running worker.
bool worker_alive;  // under job_lock

// Thread creation can throw; that becomes false so the caller can undo its setup. The thread is
// detached, so nothing joins it.
bool start_detached(void (*entry)(launcher_job*), launcher_job* job) {
    try {
        std::thread(entry, job).detach();
        return true;
    } catch (...) {
        return false;
    }
}

const char* or_default(const char* text, const char* fallback) { return text && *text ? text : fallback; }

void set_text(char* dst, size_t capacity, const char* text) { text_copy(dst, capacity, text ? text : ""); }

// Called after a job that finished a BIOS switch: the chosen BIOS stays.
void disarm_revert(launcher_model* m) {
    if (!m->bios_revert_armed) return;
    m->bios_revert_armed = 0;
    m->bios_revert_path[0] = 0;
    m->bios_pending_path[0] = 0;
    launcher_cfg_write(m);
}

void revert_if_armed(launcher_model* m) {
    if (m->bios_revert_armed) launcher_bios_revert(m);
}

// Success with an empty output path counts as failure.
void finish_prepare(launcher_model* m, int ok, const char* output, const char* error) {
    if (!ok || !*output) {
        revert_if_armed(m);
        m->job_status[0] = 0;
        set_text(m->job_error, sizeof m->job_error, or_default(error, "Disc prepare failed."));
        return;
    }
    // The prepared output becomes the selected game file and is identified like any choice.
    launcher_select_file(m, output);
    m->job_error[0] = 0;
    // Starting the rebuild here works because poll has already cleared job_busy and the worker has
    // cleared worker_alive. The BIOS revert stays armed until that build ends.
    if (m->chain_rebuild && m->rebuild_fn) {
        set_text(m->job_status, sizeof m->job_status,
                 or_default(m->sources_ready_text, "Sources ready \xe2\x80\x94 starting build\xe2\x80\xa6"));
        launcher_start_rebuild(m);
        return;
    }
    disarm_revert(m);
    m->play_waits_for_bios = 0;
    m->sources_ready = 1;
    set_text(m->job_status, sizeof m->job_status, or_default(m->sources_ready_text, "Disc ready."));
}

void finish_build(launcher_model* m, int kind, int ok, const char* output, const char* error) {
    if (!ok || !*output) {
        revert_if_armed(m);
        m->job_status[0] = 0;
        const char* fallback = kind == launcher_job_rebuild         ? "Rebuild failed."
                               : kind == launcher_job_fmv_optimize ? "FMV optimize failed."
                                                                    : "FMV timing apply failed.";
        set_text(m->job_error, sizeof m->job_error, or_default(error, fallback));
        return;
    }
    // The built program path is kept only on success and is written to the config below.
    text_copy(m->built_program_path, sizeof m->built_program_path, output);
    disarm_revert(m);
    m->play_waits_for_bios = 0;
    launcher_cfg_write(m);
    m->sources_ready = 1;
    const char* done = kind == launcher_job_rebuild         ? or_default(m->build_complete_text, "Build complete.")
                       : kind == launcher_job_fmv_optimize ? or_default(m->fmv_optimize_done_text, "FMV optimize complete.")
                                                            : or_default(m->fmv_timing_done_text, "FMV timing applied.");
    set_text(m->job_status, sizeof m->job_status, done);
    m->job_error[0] = 0;
    // With restart_after_build, the done text is replaced and the model asks its owner to restart.
    if (m->restart_after_build) {
        const char* restarting = kind == launcher_job_rebuild ? "Build complete \xe2\x80\x94 restarting\xe2\x80\xa6"
                                 : kind == launcher_job_fmv_optimize
                                     ? "FMV optimize complete \xe2\x80\x94 restarting\xe2\x80\xa6"
                                     : "FMV timing applied \xe2\x80\x94 restarting\xe2\x80\xa6";
        set_text(m->job_status, sizeof m->job_status, restarting);
        m->action = model_action_restart;
    }
}

// Routes a finished job by kind. Success of a build or prepare returns early; every other outcome
// can reopen setup below.
void finish_job(launcher_model* m, int kind, int ok, const char* output, const char* error) {
    switch (kind) {
    case launcher_job_toolchain:
        if (ok) {
            m->job_title[0] = 0;
            m->job_error[0] = 0;
            m->toolchain_ready = 1;
            m->toolchain_update_available = 0;
            m->toolchain_keep_current = 0;
            m->toolchain_settled = 1;
            set_text(m->job_status, sizeof m->job_status,
                     "Build tools ready \xe2\x80\x94 continue with BIOS and disc.");
        } else {
            m->job_title[0] = 0;
            m->job_status[0] = 0;
            set_text(m->job_error, sizeof m->job_error, or_default(error, "Toolchain install failed."));
        }
        return;  // neither a failure nor a success of kind 2 reopens the wizard
    case launcher_job_bios_prepare:
        m->job_title[0] = 0;
        if (ok) {
            disarm_revert(m);
            launcher_bios_check(m);
            m->job_error[0] = 0;
            set_text(m->job_status, sizeof m->job_status, or_default(m->bios_ready_text, "BIOS ready."));
        } else {
            revert_if_armed(m);
            m->job_status[0] = 0;
            set_text(m->job_error, sizeof m->job_error, or_default(error, "BIOS prepare failed."));
        }
        break;
    case launcher_job_rebuild:
    case launcher_job_fmv_optimize:
    case launcher_job_fmv_timing:
        finish_build(m, kind, ok, output, error);
        // A successful build returns here, so only a failure goes on to the setup check.
        if (ok && *output) return;
        break;
    default:
        finish_prepare(m, ok, output, error);
        // A successful prepare, including one that started a chained rebuild, returns here.
        if (ok && *output) return;
        break;
    }
    // Reached after any BIOS prepare and after a failed build or prepare. If play was waiting on
    // the BIOS, or generation is required, setup is opened again.
    if (m->play_waits_for_bios || m->generation_required) {
        m->setup_open = 1;
        m->toolchain_settled = 1;
    }
    m->play_waits_for_bios = 0;
}

// The build-tool update query started by initialisation.
struct update_answer {
    launcher_model* owner;
    // Bumped by each new query, so an answer from an older query is dropped even when the model
    // sits at the same address.
    uint64_t generation;  // a model at a reused address gets a new one
    int32_t result;
    int32_t arrived;
    char installed[64];
    char available[64];
};
update_answer update_block;  // under job_lock

// The answer is copied under the lock and applied outside it. Clearing owner means each answer is
// taken only once.
void take_update_answer(launcher_model* m) {
    update_answer answer;
    {
        std::lock_guard<std::mutex> hold(job_lock());
        if (update_block.owner != m || !update_block.arrived) return;
        answer = update_block;
        update_block.owner = nullptr;
    }
    // A nonzero result means an update is available. Otherwise only the version texts the callback
    // filled are kept.
    if (answer.result) {
        m->toolchain_update_available = 1;
        text_copy(m->toolchain_installed_version, sizeof m->toolchain_installed_version, answer.installed);
        text_copy(m->toolchain_available_version, sizeof m->toolchain_available_version, answer.available);
    } else {
        if (answer.installed[0])
            text_copy(m->toolchain_installed_version, sizeof m->toolchain_installed_version, answer.installed);
        if (answer.available[0])
            text_copy(m->toolchain_available_version, sizeof m->toolchain_available_version, answer.available);
    }
    // Setup counts as settled when it is closed, or when the tools are ready and either no update
    // is waiting or the player chose to keep the current ones.
    m->toolchain_settled =
        !m->setup_open || (m->toolchain_ready && (!m->toolchain_update_available || m->toolchain_keep_current));
}

struct update_query {
    uint64_t generation;
    toolchain_update_callback fn;
};

// Runs the callback without the lock, since it may be slow, and then stores the answer only if no
// newer query began meanwhile.
void run_update_query(update_query query) {
    char installed[64] = {};
    char available[64] = {};
    int result = query.fn(installed, sizeof installed, available, sizeof available);
    // Terminates the buffers in case the callback filled them completely.
    installed[63] = 0;
    available[63] = 0;
    std::lock_guard<std::mutex> hold(job_lock());
    if (update_block.generation != query.generation) return;  // a newer run asked again
    update_block.result = result;
    memcpy(update_block.installed, installed, sizeof installed);
    memcpy(update_block.available, available, sizeof available);
    update_block.arrived = 1;
}

bool no_job(const launcher_model* m) { return !m->job_busy; }

// Asks the host each time the model does not yet mark the tools ready, so tools installed later
// are found.
bool tools_ready(const launcher_model* m) { return m->toolchain_ready || (m->toolchain_ready_fn && m->toolchain_ready_fn()); }

bool update_pending(const launcher_model* m) { return m->toolchain_update_available && !m->toolchain_keep_current; }

}  // namespace

// A variable, so another way to start the worker can be put in; it must return false when no
// thread was started.
launcher_job_thread_starter launcher_job_start_thread = start_detached;

bool launcher_job_worker_alive() {
    std::lock_guard<std::mutex> hold(job_lock());
    return worker_alive;
}

// Called from the worker through the callback pointer. A negative fraction is stored but poll
// ignores it, and an empty text keeps the previous one.
void launcher_job_progress(launcher_job* job, float fraction, const char* text) {
    std::lock_guard<std::mutex> hold(job_lock());
    job->progress = fraction;
    if (text && *text) text_copy(job->progress_text, sizeof job->progress_text, text);
    job->changed = 1;
}

// Results are cleared first, so a callback that writes nothing leaves an empty output and no
// error.
void launcher_job_thread(launcher_job* job) {
    job->output_path[0] = 0;
    job->error[0] = 0;
    job->ok = 0;
    int ok = 0;
    const char* missing = nullptr;
    switch (job->kind) {
    case launcher_job_rebuild:
    case launcher_job_fmv_optimize:
    case launcher_job_fmv_timing:
        if (job->job_fn)
            ok = job->job_fn(job->input_path, job->output_path, sizeof job->output_path, job->error,
                             sizeof job->error, launcher_job_progress, job);
        else
            missing = job->kind == launcher_job_rebuild         ? "No rebuild callback."
                      : job->kind == launcher_job_fmv_optimize ? "No PGO optimize callback."
                                                                : "No FMV timing optimize callback.";
        break;
    case launcher_job_toolchain:
        if (job->toolchain_ensure_fn)
            ok = job->toolchain_ensure_fn(job->toolchain_mode, job->zip_path[0] ? job->zip_path : nullptr,
                                          job->error, sizeof job->error, launcher_job_progress, job);
        else
            missing = "No toolchain ensure callback.";
        break;
    case launcher_job_bios_prepare:
        if (job->bios_prepare_fn)
            ok = job->bios_prepare_fn(job->input_path, job->error, sizeof job->error, launcher_job_progress, job);
        else
            missing = "No BIOS prepare callback.";
        break;
    // The prepare-with-progress callback takes precedence over the plain prepare callback.
    default:
        if (job->job_fn)
            ok = job->job_fn(job->input_path, job->output_path, sizeof job->output_path, job->error,
                             sizeof job->error, launcher_job_progress, job);
        else if (job->prepare_fn)
            ok = job->prepare_fn(job->input_path, job->output_path, sizeof job->output_path, job->error,
                                 sizeof job->error);
        else
            missing = "No prepare callback.";
        break;
    }
    // Terminates what the callbacks wrote, whatever they wrote.
    job->output_path[sizeof job->output_path - 1] = 0;
    job->error[sizeof job->error - 1] = 0;
    // A missing callback always fails the job with its own message.
    if (missing) {
        text_copy(job->error, sizeof job->error, missing);
        ok = 0;
    }
    job->ok = ok != 0;
    // Toolchain and BIOS jobs produce no file, so "ok" gives them a non-empty output on success,
    // like the other kinds.
    if (job->ok && (job->kind == launcher_job_toolchain || job->kind == launcher_job_bios_prepare))
        text_copy(job->output_path, sizeof job->output_path, "ok");
    // Last touch of the block: the poll reads results only after done.
    std::lock_guard<std::mutex> hold(job_lock());
    job->done = 1;
    worker_alive = false;
}

// worker_alive is set before the thread starts, so a worker that finishes at once cannot have its
// clearing overwritten.
int launcher_job_spawn(launcher_model* m) {
    {
        std::lock_guard<std::mutex> hold(job_lock());
        worker_alive = true;
    }
    if (launcher_job_start_thread(launcher_job_thread, &launcher_job_block)) return 1;
    {
        std::lock_guard<std::mutex> hold(job_lock());
        worker_alive = false;
    }
    // On failure, the busy state that launcher_job_start set is undone so the UI does not wait
    // forever.
    m->job_busy = 0;
    text_copy(m->job_error, sizeof m->job_error, "Failed to start prepare thread.");
    m->job_status[0] = 0;
    return 0;
}

bool launcher_job_start(launcher_model* m, int32_t kind, const char* input_path, const char* title,
                        const char* status, int32_t toolchain_mode, const char* zip_path) {
    // Only the worker's life is checked here; callers check job_busy themselves through no_job.
    if (launcher_job_worker_alive()) {
        text_copy(m->job_error, sizeof m->job_error, "The previous job is still finishing.");
        return false;
    }
    launcher_job& job = launcher_job_block;
    // Zeroing clears done, changed and the previous job's results, so poll cannot take a stale
    // answer.
    memset(&job, 0, sizeof job);
    job.owner = m;
    job.kind = kind;
    // -1 means no fraction yet; poll copies only values of zero or more.
    job.progress = -1;
    set_text(job.input_path, sizeof job.input_path, input_path);
    job.toolchain_mode = toolchain_mode;
    set_text(job.zip_path, sizeof job.zip_path, zip_path);
    job.prepare_fn = m->prepare_fn;
    // Build and FMV kinds use their own callbacks; every other kind uses the prepare-with-progress
    // callback.
    job.job_fn = kind == launcher_job_rebuild         ? m->rebuild_fn
                 : kind == launcher_job_fmv_optimize ? m->fmv_optimize_fn
                 : kind == launcher_job_fmv_timing   ? m->fmv_timing_fn
                                                      : m->prepare_progress_fn;
    job.bios_prepare_fn = m->bios_prepare_fn;
    job.toolchain_ensure_fn = m->toolchain_ensure_fn;
    m->job_busy = 1;
    m->job_pulse = 0;
    m->job_progress = -1;
    m->job_error[0] = 0;
    // A null title keeps the title already shown; a rebuild chained after a prepare starts that
    // way.
    if (title) set_text(m->job_title, sizeof m->job_title, title);
    set_text(m->job_status, sizeof m->job_status, status);
    return launcher_job_spawn(m) == 1;
}

// The update answer is taken even when no job runs.
void launcher_job_poll(launcher_model* m) {
    if (!m) return;
    take_update_answer(m);
    if (!m->job_busy) return;
    // The pulse rises 0.02 per poll and wraps to 0 after passing 1, about every 50 polls.
    m->job_pulse += 0.02f;
    if (m->job_pulse > 1) m->job_pulse = 0;
    int kind = 0;
    int ok = 0;
    char output[512];
    char error[256];
    {
        std::lock_guard<std::mutex> hold(job_lock());
        launcher_job& job = launcher_job_block;
        // A block that belongs to another model is left untouched.
        if (job.owner != m) return;
        if (job.changed) {
            if (job.progress >= 0) m->job_progress = job.progress;
            if (job.progress_text[0]) text_copy(m->job_status, sizeof m->job_status, job.progress_text);
            job.changed = 0;
        }
        if (!job.done) return;
        kind = job.kind;
        ok = job.ok;
        text_copy(output, sizeof output, job.output_path);
        text_copy(error, sizeof error, job.error);
        // Clearing owner ensures each result is handed on only once.
        job.owner = nullptr;
    }
    // Busy is cleared before finish_job, so it can start a follow-up job such as a chained
    // rebuild.
    m->job_busy = 0;
    m->job_progress = -1;
    finish_job(m, kind, ok, output, error);
}

void launcher_prepare_disc(launcher_model* m, const char* path) {
    // Does nothing while a job runs, without any prepare callback, or for an empty path.
    if (!m || !no_job(m) || !(m->prepare_fn || m->prepare_progress_fn) || !path || !*path) return;
    // A path other than the current selection is selected first and identified.
    if (!m->file_selected || strcmp(path, m->file_path) != 0) {
        launcher_select_file(m, path);
        // Refused whole (the selection says why): cut, it would name another file.
        if (!launcher_path_fits(m, path)) return;
    }
    // The config is written before the job starts.
    launcher_cfg_write(m);
    launcher_job_start(m, launcher_job_prepare, path, "",
                       or_default(m->prepare_progress_text, "Preparing disc image\xe2\x80\xa6"));
}

void launcher_start_rebuild(launcher_model* m) {
    if (!m) return;
    char input[512];
    text_copy(input, sizeof input, m->file_path);
    launcher_job_start(m, launcher_job_rebuild, input, nullptr,
                       or_default(m->rebuild_progress_text, "Building game\xe2\x80\xa6"));
}

namespace {

void start_fmv(launcher_model* m, int32_t kind) {
    const bool optimize = kind == launcher_job_fmv_optimize;
    // Either call clears its own prompt flag, even when no disc is selected.
    if (!m || !no_job(m) || !(optimize ? m->fmv_optimize_fn : m->fmv_timing_fn)) return;
    (optimize ? m->fmv_optimize_prompt : m->fmv_timing_prompt) = 0;
    if (!m->file_selected || !m->file_path[0]) {
        text_copy(m->job_error, sizeof m->job_error,
                  optimize ? "Select a disc image before optimizing FMV."
                           : "Select a disc image before applying FMV timing.");
        return;
    }
    char input[512];
    text_copy(input, sizeof input, m->file_path);
    if (optimize)
        launcher_job_start(m, kind, input, "Optimize FMV Playback",
                           or_default(m->fmv_optimize_progress_text,
                                      "Optimizing FMV (instrument \xe2\x86\x92 train \xe2\x86\x92 rebuild)\xe2\x80\xa6"));
    else
        launcher_job_start(m, kind, input, "Apply FMV Timing Opt",
                           or_default(m->fmv_timing_progress_text, "Regenerating sources and rebuilding\xe2\x80\xa6"));
}

}  // namespace

void launcher_start_fmv_optimize(launcher_model* m) { start_fmv(m, launcher_job_fmv_optimize); }
void launcher_start_fmv_timing(launcher_model* m) { start_fmv(m, launcher_job_fmv_timing); }

void launcher_fmv_optimize_prompt(launcher_model* m) {
    if (m && no_job(m) && m->fmv_optimize_fn) m->fmv_optimize_prompt = 1;
}
void launcher_fmv_optimize_cancel(launcher_model* m) {
    if (m) m->fmv_optimize_prompt = 0;
}
void launcher_fmv_timing_cancel(launcher_model* m) {
    if (m) m->fmv_timing_prompt = 0;
}

void launcher_toolchain_ensure(launcher_model* m) {
    if (!m || !no_job(m)) return;
    // Without the toolchain feature, the tools step counts as done at once.
    if (!m->toolchain_feature) {
        m->toolchain_ready = 1;
        m->toolchain_settled = 1;
        return;
    }
    const bool pending = update_pending(m);
    const bool ready = tools_ready(m);
    // Tools found and no update waiting: nothing to install, and the step is settled.
    if (ready && !pending) {
        m->toolchain_ready = 1;
        m->toolchain_settled = 1;
        m->job_error[0] = 0;
        // A portable pack or the system's own tools: either may be what was found.
        text_copy(m->job_status, sizeof m->job_status, "Using the build tools already installed.");
        return;
    }
    if (!m->toolchain_ensure_fn) {
        text_copy(m->job_error, sizeof m->job_error, "Toolchain install is not available in this build.");
        return;
    }
    // Without automatic download or a zip there is no way to install. The message depends on
    // whether the host found missing prerequisites.
    if (!m->toolchain_auto_download && !m->toolchain_zip_path[0]) {
        // Without a download, Next is how the player asks for another look
        // for tools installed since the launcher started (done just above).
        text_copy(m->job_error, sizeof m->job_error,
                  m->toolchain_download_blocker
                      ? "CMake, Python 3 or a C/C++ compiler is still missing. Install them and press Next again, "
                        "or select a cmake-clang-v1 toolchain zip."
                      : "Select a cmake-clang-v1 toolchain zip, or enable automatic download.");
        return;
    }
    // A waiting update always means downloading the update; otherwise automatic download takes
    // precedence over the zip.
    int32_t mode = pending                      ? launcher_toolchain_download_update
                   : m->toolchain_auto_download ? launcher_toolchain_download
                                                : launcher_toolchain_from_zip;
    const char* status = mode == launcher_toolchain_download_update ? "Downloading toolchain update\xe2\x80\xa6"
                         : mode == launcher_toolchain_download      ? "Downloading portable cmake/clang\xe2\x80\xa6"
                                                                    : "Installing toolchain from zip\xe2\x80\xa6";
    char zip[512];
    // The zip path is passed only in zip mode; the other modes get an empty one, which the worker
    // turns into null.
    text_copy(zip, sizeof zip, mode == launcher_toolchain_from_zip ? m->toolchain_zip_path : "");
    launcher_job_start(m, launcher_job_toolchain, "",
                       pending ? "Updating build tools\xe2\x80\xa6" : "Installing build tools\xe2\x80\xa6", status,
                       mode, zip);
}

void launcher_toolchain_keep_current(launcher_model* m) {
    // Keeping the current tools applies only when they are ready and an update is on offer.
    if (!m || !m->toolchain_feature || !m->toolchain_ready || !m->toolchain_update_available) return;
    m->toolchain_keep_current = 1;
    m->toolchain_settled = 1;
    m->job_error[0] = 0;
    text_copy(m->job_status, sizeof m->job_status,
              "Keeping current toolchain \xe2\x80\x94 continue with BIOS and disc.");
}

bool launcher_toolchain_step_ready(const launcher_model* m) {
    if (!m || !m->toolchain_feature) return true;
    if (m->job_busy) return false;
    if (m->toolchain_download_blocker) return true;  // Next looks for the tools again
    // Without automatic download, the step needs a zip when tools are missing or an update waits.
    if ((!tools_ready(m) || update_pending(m)) && !m->toolchain_auto_download) return m->toolchain_zip_path[0] != 0;
    return true;
}

// Generating is offered only when jobs exist, generation is not already required and some prepare
// callback is present.
bool launcher_generate_offered(const launcher_model* m) {
    return m && m->jobs_present && !m->generation_required && (m->prepare_fn || m->prepare_progress_fn);
}

void launcher_toolchain_update_query_start(launcher_model* m) {
    if (!m || !m->toolchain_update_fn) return;
    update_query query{0, m->toolchain_update_fn};
    {
        std::lock_guard<std::mutex> hold(job_lock());
        // The generation is carried over across the memset, so each query gets a larger number
        // than the last.
        const uint64_t generation = update_block.generation + 1;
        memset(&update_block, 0, sizeof update_block);
        update_block.owner = m;
        update_block.generation = query.generation = generation;
    }
    try {
        std::thread(run_update_query, query).detach();
    } catch (...) {
        std::lock_guard<std::mutex> hold(job_lock());
        // Thread creation failed: clearing the owner means poll never takes an answer, so no
        // update is shown.
        update_block.owner = nullptr;  // no answer: no update is shown
    }
}
