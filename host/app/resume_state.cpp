/*
 * Loads a state file at start-up and, after a successful load, resynchronises the machine. Only
 * when the loaded path resolves to the program's own saves/resume.sav is that file removed. Each
 * attempt is logged with its outcome.
 */
#include "host/app/resume_state.h"

#include <filesystem>
#include <system_error>

#include "diagnostics/crash/crash_report.h"
#include "host/app/main_loop.h"
#include "persist/states/state_slot.h"
#include "platform/files/paths.h"

std::string resume_state_own_path() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute("saves/resume.sav", error);
    // An error from absolute() yields an empty string, which resume_state_is_own treats as no
    // match, so nothing is deleted.
    return error ? std::string() : path.string();
}

bool resume_state_is_own(const char* path) {
    const std::string own = resume_state_own_path();
    return path != nullptr && path[0] != '\0' && !own.empty() && platform_same_place(own, path);
}

void resume_state_load(const char* path) {
    const bool loaded = state_load_file(path);
    if (loaded) {
        after_load_resync();
        // The entry the program wrote goes, not a link to it or a file it
        // links to.
        if (resume_state_is_own(path)) {
            std::error_code removed;
            std::filesystem::remove(resume_state_own_path(), removed);
        }
    }
    breadcrumb_log("resume state %s: %s", path, loaded ? "loaded" : "FAILED to load (kept)");
}
