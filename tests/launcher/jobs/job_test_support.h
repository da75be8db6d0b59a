// Job callbacks whose results tests choose, and a loop that polls a model
// the way the setup wizard does each frame.
#pragma once
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "launcher/core/jobs/launcher_jobs.h"
#include "launcher/core/launcher_model.h"

struct job_script {
    int ok = 1;
    std::string output = "out/game.bin";
    std::string error;           // written into the error buffer when non-empty
    float fraction = 0.5f;       // reported once when report is set
    std::string progress_text;   // reported with the fraction when non-empty
    int progress_storm = 0;      // extra progress calls
    std::atomic<bool> hold{false};  // the callback waits until cleared
    std::atomic<int> calls{0};
    int mode = -1;               // toolchain mode seen
    std::string zip;             // zip path seen ("(null)" for none)
    std::string input;           // input path seen
};

inline job_script& script() {
    static job_script s;
    return s;
}

inline void reset_script() {
    job_script& s = script();
    s.ok = 1;
    s.output = "out/game.bin";
    s.error.clear();
    s.fraction = 0.5f;
    s.progress_text.clear();
    s.progress_storm = 0;
    s.hold = false;
    s.calls = 0;
    s.mode = -1;
    s.zip.clear();
    s.input.clear();
}

inline void script_progress(job_progress_fn progress, launcher_job* job) {
    job_script& s = script();
    if (!s.progress_text.empty()) progress(job, s.fraction, s.progress_text.c_str());
    for (int i = 0; i < s.progress_storm; ++i) progress(job, float(i) / float(s.progress_storm), "storm");
    while (s.hold) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

inline void script_error(char* error, int error_size) {
    const std::string& e = script().error;
    if (!e.empty()) snprintf(error, size_t(error_size), "%s", e.c_str());
}

inline int script_job(const char* input, char* output, int output_size, char* error, int error_size,
                      job_progress_fn progress, launcher_job* job) {
    job_script& s = script();
    s.calls++;
    s.input = input;
    script_progress(progress, job);
    snprintf(output, size_t(output_size), "%s", s.output.c_str());
    script_error(error, error_size);
    return s.ok;
}

inline int script_bios(const char* bios, char* error, int error_size, job_progress_fn progress, launcher_job* job) {
    job_script& s = script();
    s.calls++;
    s.input = bios;
    script_progress(progress, job);
    script_error(error, error_size);
    return s.ok;
}

inline int script_toolchain(int mode, const char* zip, char* error, int error_size, job_progress_fn progress,
                            launcher_job* job) {
    job_script& s = script();
    s.calls++;
    s.mode = mode;
    s.zip = zip ? zip : "(null)";
    script_progress(progress, job);
    script_error(error, error_size);
    return s.ok;
}

// Polls until the job is taken (or about ten seconds pass); false on timeout.
inline bool poll_until_idle(launcher_model* m) {
    for (int i = 0; i < 100000 && m->job_busy; ++i) {
        launcher_job_poll(m);
        if (m->job_busy) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return !m->job_busy;
}

// Waits until an abandoned worker has finished.
inline bool wait_worker_gone() {
    for (int i = 0; i < 100000 && launcher_job_worker_alive(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    return !launcher_job_worker_alive();
}
