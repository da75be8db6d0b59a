/*
 * Runs PLAY's mod-provider commit on the frame loop's thread when it can. Otherwise it records a
 * request and arms a prep_job, which the frame loop later spawns onto a worker with
 * prep_job_spawn. The worker runs the provider's prepare_run, passing prep_progress, or else its
 * plain commit. It writes success or error text and sets finished last. The modal reads fraction
 * and status_text under the job's mutex, and cancel and finished are atomics shared with the
 * worker. Request-side failures go to request_error_text and worker failures to job_error_text;
 * show_failure prefers the former.
 */
#include "launcher/core/play/launch_prep.h"

#include <cstring>
#include <exception>

#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/play/launch_readiness.h"

// While this is null, dvl_play_commit runs the prelaunch check and launches directly, without any
// preparation job.
prep_job* launcher_prep_job = nullptr;

namespace {

// Fallback shown when neither an exception nor the provider supplies a message.
const char* const failed_text = "The mod operation failed.";

// An exception with a null or empty what() gets the fallback text instead.
void store_exception_text(char* out, size_t size, const std::exception& e) {
    const char* what = e.what();
    text_copy(out, size, what && *what ? what : failed_text);
}

// std::thread's constructor throws std::system_error when no thread can be made; prep_job_spawn
// catches that.
void start_worker(prep_job* job) { job->worker = std::thread(prep_job_thread, job); }

void provider_error_text(const mod_provider* p, char* out, size_t size) {
    const char* error = p->provider_error ? p->provider_error(p->user_data) : nullptr;
    text_copy(out, size, error && *error ? error : failed_text);
}

// request_error_text is cleared at the start of each commit and apply, so a non-empty one belongs
// to this attempt and outranks the worker's text.
void show_failure(launcher_model* m, prep_job* job) {
    text_copy(m->mods_status, sizeof m->mods_status,
              job->request_error_text[0] ? job->request_error_text : job->job_error_text);
    launcher_set_view(m, launcher_view_mods);
}

}  // namespace

prep_thread_starter prep_job_start_thread = start_worker;

// The string assignment can throw, for example bad_alloc. In that case nothing is recorded and
// request_recorded keeps its old value.
bool prep_request(prep_job* job, const mod_provider* provider, const char* path, uint64_t value) {
    try {
        job->request_path = path ? path : "";
    } catch (const std::exception& e) {
        store_exception_text(job->request_error_text, sizeof job->request_error_text, e);
        return false;
    }
    job->request_provider = provider;
    job->request_value = value;
    job->request_recorded = true;
    job->request_failed = false;
    return true;
}

// The caller must ensure provider_prepare_query is set, as dvl_play_commit checks. Any exception
// becomes request text and sets request_failed.
bool prep_needs_prepare(prep_job* job, const mod_provider* provider, uint64_t* value) {
    try {
        *value = provider->provider_prepare_query(provider->user_data);
        return true;
    } catch (const std::exception& e) {
        store_exception_text(job->request_error_text, sizeof job->request_error_text, e);
    } catch (...) {
        text_copy(job->request_error_text, sizeof job->request_error_text,
                  "The mod preparation callback raised an exception.");
    }
    job->request_failed = true;
    return false;
}

// A provider result of 1 means ready (1), and 0 means start the job (2, or 3 if it cannot start).
// Any other value takes the provider's error text and returns 3.
int prep_apply(prep_job* job, const mod_provider* provider, const char* path, bool launch_when_done) {
    // Cleared first, so a stale message cannot outrank this attempt's failure in show_failure.
    job->request_error_text[0] = 0;
    try {
        const int32_t r = provider->provider_prepare_apply(provider->user_data, path);
        if (r == 1) return 1;
        if (r == 0) {
            job->launch_when_done = launch_when_done;
            return prep_job_start(job, provider->provider_commit, provider->provider_error, provider->user_data,
                                  path, provider->provider_prepare_run)
                       ? 2
                       : 3;
        }
        provider_error_text(provider, job->request_error_text, sizeof job->request_error_text);
        return 3;
    } catch (const std::exception& e) {
        store_exception_text(job->request_error_text, sizeof job->request_error_text, e);
    } catch (...) {
        text_copy(job->request_error_text, sizeof job->request_error_text,
                  "The mod preparation callback raised an exception.");
    }
    job->request_failed = true;
    return 3;
}

bool prep_job_start(prep_job* job, prep_commit_fn commit, prep_error_fn error, void* provider_user,
                    const char* path, prep_run_fn prepare_run) {
    // A second start while a job runs returns false, as does a missing commit function; either way
    // dvl_play_commit reports 3.
    if (job->running || !commit) return false;
    try {
        job->rom_path = path ? path : "";
    } catch (const std::exception& e) {
        store_exception_text(job->job_error_text, sizeof job->job_error_text, e);
        return false;
    }
    job->commit_fn = commit;
    job->error_fn = error;
    job->prepare_run_fn = prepare_run;
    job->provider_user = provider_user;
    // Reset, so a cancel pressed during an earlier job cannot stop this one at its first progress
    // call.
    job->cancel = false;
    {
        // -1 means no known fraction. The modal may be reading, so the lock is held.
        std::lock_guard<std::mutex> hold(job->lock);
        job->fraction = -1;
        job->status_text[0] = 0;
    }
    job->job_error_text[0] = 0;
    job->succeeded = false;
    job->finished = false;
    job->running = true;
    // No thread starts here: prep_job_spawn starts it later from the frame loop.
    job->spawn_pending = true;
    return true;
}

void prep_job_spawn(prep_job* job) {
    // The flag is cleared before trying, so a failed thread creation is not retried. Setting
    // finished with error text lets the loop treat it as a finished failed job.
    if (!job->spawn_pending) return;
    job->spawn_pending = false;
    try {
        prep_job_start_thread(job);
    } catch (const std::exception& e) {
        store_exception_text(job->job_error_text, sizeof job->job_error_text, e);
        job->finished = true;
    }
}

void prep_job_thread(prep_job* job) { prep_job_body(job); }

void prep_job_body(prep_job* job) {
    try {
        // prepare_run is preferred because it reports progress and can be cancelled; otherwise the
        // plain commit runs. A non-zero result means success.
        const int32_t ok = job->prepare_run_fn
                               ? job->prepare_run_fn(job->provider_user, job->rom_path.c_str(), prep_progress, job)
                               : job->commit_fn(job->provider_user, job->rom_path.c_str());
        job->succeeded = ok != 0;
        if (!job->succeeded) {
            const char* error = job->error_fn ? job->error_fn(job->provider_user) : nullptr;
            text_copy(job->job_error_text, sizeof job->job_error_text, error && *error ? error : failed_text);
        }
    } catch (const std::exception& e) {
        job->succeeded = false;
        store_exception_text(job->job_error_text, sizeof job->job_error_text, e);
    } catch (...) {
        job->succeeded = false;
        text_copy(job->job_error_text, sizeof job->job_error_text, "The mod operation raised an exception.");
    }
    job->finished = true;  // last: the loop reads the results after seeing it
}

int32_t prep_progress(void* user, float fraction, const char* text) {
    prep_job* job = static_cast<prep_job*>(user);
    // Checked both before and after the update, so a cancel set by the modal during the update
    // still returns 0.
    if (job->cancel) return 0;
    {
        std::lock_guard<std::mutex> hold(job->lock);
        // Values outside 0..1 become -1, and so does NaN, because both comparisons are false for
        // it.
        job->fraction = fraction >= 0 && fraction <= 1 ? fraction : -1;
        text_copy(job->status_text, sizeof job->status_text, text ? text : "");
    }
    return job->cancel ? 0 : 1;
}

void dvl_play_commit(launcher_model* m) {
    if (!m) return;
    prep_job* job = launcher_prep_job;
    if (!job) {
        if (launcher_prelaunch_check(m)) m->action = model_action_play;
        return;
    }
    // PLAY is ignored while a preparation runs.
    if (job->running) return;
    job->request_failed = false;
    job->request_error_text[0] = 0;
    const char* path = launcher_result_rom_path(m);
    const mod_provider* p = m->mods;
    // Without a provider commit, the game starts with no prelaunch check.
    if (!p || !p->provider_commit) {
        m->mods_status[0] = 0;
        m->action = model_action_play;
        return;
    }
    int r = 3;
    // In game, or with a provider that does not prepare asynchronously, the commit runs on this
    // thread and blocks.
    if (m->in_game || !p->prepare_async) {
        if (p->provider_commit(p->user_data, path)) {
            m->mods_status[0] = 0;
            m->action = model_action_play;
            return;
        }
        provider_error_text(p, job->request_error_text, sizeof job->request_error_text);
    } else if (p->provider_prepare_apply && p->provider_prepare_query) {
        uint64_t value = 0;
        if (prep_needs_prepare(job, p, &value) && prep_request(job, p, path, value)) r = prep_apply(job, p, path, true);
    } else {
        // A provider without query and apply gets a job straight away, set to launch when done.
        job->launch_when_done = true;
        r = prep_job_start(job, p->provider_commit, p->provider_error, p->user_data, path, p->provider_prepare_run)
                ? 2
                : 3;
    }
    // Result 2 changes nothing here: the armed job and its modal take over.
    if (r == 1) {
        m->mods_status[0] = 0;
        m->action = model_action_play;
    } else if (r == 3) {
        show_failure(m, job);
    }
}
