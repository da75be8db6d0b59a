/*
 * Keeps the launcher model's BIOS state. launcher_bios_check asks the host's verifier about
 * settings.bios_path and sets the usable, retail, builtin and needs-prepare flags and the message;
 * an empty path stands for OpenBIOS. launcher_bios_select stores a directly usable choice and
 * saves it. A choice that needs preparing is held in bios_pending_path, either behind a switch
 * prompt or, while setup is open, tried at once with bios_revert_path armed. Confirming or
 * preparing runs launcher_start_bios_job, which reverts when no job can run, and the predicates at
 * the end feed the launcher's buttons and the Generate blocker.
 */
#include "launcher/core/bios/launcher_bios.h"

#include <cstdio>
#include <cstring>

#include "host/rom/path_too_long.h"
#include "launcher/core/disc/disc_set.h"
#include "launcher/core/files/last_selection.h"
#include "launcher/core/jobs/launcher_jobs.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "platform/files/absolute_path.h"
#include "platform/files/regular_file.h"

namespace {

const char* const openbios_text = "Using OpenBIOS.";
const char* const verify_failed_text = "BIOS verification failed.";

bool is_disc_system(const launcher_model* m) { return m->profile && m->profile->disc_system == 1; }
// Holds for a disc-system profile whose disc_status is 0 or 3.
bool disc_refused(const launcher_model* m) { return is_disc_system(m) && (m->disc_status == 0 || m->disc_status == 3); }
bool file_known(const launcher_model* m) { return m->file_selected && strcmp(m->file_size_text, "--") != 0; }
bool has_prepare_callback(const launcher_model* m) { return m->prepare_fn || m->prepare_progress_fn; }
bool all_discs_located(const launcher_model* m) {
    // Counts of 0 or 1 discs always pass.
    return launcher_disc_count(m) <= 1 || launcher_disc_located(m) == launcher_disc_count(m);
}

// The absolute form of a non-empty path, 511 characters at most; the path
// as given when no absolute form can be had.
void absolute_form(const char* path, char out[512]) {
    // Null and empty both give an empty path, which means OpenBIOS.
    if (!path || !*path) {
        out[0] = 0;
        return;
    }
    if (!platform_absolute_path(path, out, 512)) text_copy(out, 512, path);
}

// Asks the host about a BIOS path; false when there is no verdict.
bool verify(const launcher_model* m, const char* bios_path, bios_check_result* result, bool* passed) {
    // Zeroing first means fields the callback leaves alone read as 0. The message is forced to end
    // inside its buffer.
    memset(result, 0, sizeof *result);
    // The game-aware verifier wins when both are set; it gets "" when no game file is selected.
    if (m->bios_verify_game_fn) {
        *passed = m->bios_verify_game_fn(m->bios_user_data, bios_path, m->file_selected ? m->file_path : "", result) != 0;
    } else if (m->bios_verify_fn) {
        *passed = m->bios_verify_fn(bios_path, result) != 0;
    } else {
        return false;
    }
    result->message[sizeof result->message - 1] = 0;
    return true;
}

}  // namespace

void launcher_bios_check(launcher_model* m) {
    if (!m) return;
    // Every flag and the message start cleared on each check. Without the BIOS feature, any
    // setting counts as usable.
    m->bios_usable = m->bios_retail = m->bios_needs_prepare = m->bios_builtin = m->bios_rejected = 0;
    m->bios_message[0] = 0;
    if (!m->bios_feature) {
        m->bios_usable = 1;
        return;
    }
    const char* path = m->settings.bios_path;
    bios_check_result result;
    bool passed = false;
    const bool verdict = verify(m, path, &result, &passed);
    if (!verdict) {
        // With no verifier, a non-empty path is usable only if the file opens, and an empty one
        // means OpenBIOS.
        if (*path) {
            m->bios_usable = platform_regular_file_opens(path);
            if (!m->bios_usable) text_copy(m->bios_message, sizeof m->bios_message, "BIOS file not found.");
        } else {
            m->bios_usable = 1;
            text_copy(m->bios_message, sizeof m->bios_message, openbios_text);
        }
        return;
    }
    // A failed verification leaves usable at 0 with the failure text.
    if (!passed) {
        text_copy(m->bios_message, sizeof m->bios_message, verify_failed_text);
        return;
    }
    m->bios_builtin = result.builtin != 0;
    // A built-in BIOS counts as usable whatever the usable field says.
    m->bios_usable = result.usable || result.builtin;
    m->bios_retail = result.retail != 0;
    // needs_prepare is taken only for a real path, so OpenBIOS never asks for preparation.
    if (*path) {
        m->bios_needs_prepare = result.needs_prepare != 0;
        text_copy(m->bios_message, sizeof m->bios_message, result.message);
    } else if (result.message[0]) {
        text_copy(m->bios_message, sizeof m->bios_message, result.message);
    } else if (m->bios_usable && !(m->bios_required_name && *m->bios_required_name)) {
        text_copy(m->bios_message, sizeof m->bios_message, openbios_text);
    }
}

void launcher_bios_set_path(launcher_model* m, const char* path) {
    if (!m) return;
    absolute_form(path, m->settings.bios_path);
    // Setting a path outright drops any tentative switch, and the new path is saved at once.
    m->bios_revert_armed = 0;
    m->bios_revert_path[0] = 0;
    m->bios_pending_path[0] = 0;
    launcher_bios_check(m);
    launcher_cfg_write(m);
}

void launcher_bios_select(launcher_model* m, const char* path) {
    if (!m) return;
    // Cut, the path would name another file (and bios.cfg would remember
    // that one): it is refused whole, and the BIOS stays as it was.
    if (path && std::strlen(path) >= sizeof m->settings.bios_path) {
        tell_path_too_long("BIOS file", path, sizeof m->settings.bios_path - 1);
        std::snprintf(m->bios_message, sizeof m->bios_message,
                      "That BIOS file's path is longer than %zu characters, more than the launcher can hold, so it "
                      "was not selected.",
                      sizeof m->settings.bios_path - 1);
        return;
    }
    char chosen[sizeof m->settings.bios_path];
    absolute_form(path, chosen);
    // File names are case-sensitive here: only the same text is the same file.
    if (strcmp(chosen, m->settings.bios_path) == 0) return;
    if (!m->bios_verify_fn && !m->bios_verify_game_fn) {
        launcher_bios_set_path(m, chosen);
        return;
    }
    bios_check_result result;
    bool passed = false;
    verify(m, chosen, &result, &passed);
    // A failed verification is treated as needing preparation for a real path, so it goes down the
    // prepare route, not the rejection route.
    if (!passed) {
        memset(&result, 0, sizeof result);
        result.needs_prepare = chosen[0] != 0;
        text_copy(result.message, sizeof result.message, verify_failed_text);
    }
    // Clearing to OpenBIOS is checked after verifying, so an empty choice never reaches the prompt
    // branches.
    if (!chosen[0]) {
        launcher_bios_set_path(m, "");
        return;
    }
    const bool usable = result.usable != 0;
    const bool needs_prepare = result.needs_prepare != 0;
    if (usable && !needs_prepare) {
        launcher_bios_set_path(m, chosen);
        return;
    }
    // A file that neither works nor can be prepared is refused, and the stored path stays.
    if (!needs_prepare) {
        text_copy(m->bios_message, sizeof m->bios_message,
                  result.message[0] ? result.message : "That file is not a usable BIOS.");
        m->bios_rejected = 1;
        return;
    }
    const char* message = result.message[0] ? result.message
                                             : "This retail BIOS is not compiled into the current build. Generate & "
                                               "rebuild to add it (or Use OpenBIOS).";
    text_copy(m->bios_pending_path, sizeof m->bios_pending_path, chosen);
    text_copy(m->bios_message, sizeof m->bios_message, message);
    // With setup closed, the choice waits for launcher_bios_switch_confirm or _cancel.
    if (!m->setup_open) {
        m->bios_switch_prompt = 1;
        return;
    }
    // Only the first tentative pick records the revert path, so repeated picks still revert to the
    // path from before the first one. The config is not written here.
    if (!m->bios_revert_armed) text_copy(m->bios_revert_path, sizeof m->bios_revert_path, m->settings.bios_path);
    text_copy(m->settings.bios_path, sizeof m->settings.bios_path, chosen);
    m->bios_revert_armed = 1;
    launcher_bios_check(m);
    // launcher_bios_check clears the message and may set none, so the prepare text is put back.
    if (!m->bios_message[0]) text_copy(m->bios_message, sizeof m->bios_message, message);
}

void launcher_bios_revert(launcher_model* m) {
    if (!m || !m->bios_revert_armed) return;
    text_copy(m->settings.bios_path, sizeof m->settings.bios_path, m->bios_revert_path);
    m->bios_revert_armed = 0;
    m->bios_pending_path[0] = 0;
    m->bios_revert_path[0] = 0;
    launcher_bios_check(m);
    launcher_cfg_write(m);
}

void launcher_bios_switch_confirm(launcher_model* m) {
    if (!m || m->job_busy) return;
    m->bios_switch_prompt = 0;
    // Confirming overwrites any earlier revert path with the current one.
    text_copy(m->bios_revert_path, sizeof m->bios_revert_path, m->settings.bios_path);
    text_copy(m->settings.bios_path, sizeof m->settings.bios_path, m->bios_pending_path);
    m->bios_revert_armed = 1;
    launcher_bios_check(m);
    launcher_start_bios_job(m);
}

void launcher_bios_switch_cancel(launcher_model* m) {
    if (!m) return;
    m->bios_switch_prompt = 0;
    m->bios_pending_path[0] = 0;
    // A play that was waiting on this switch is dropped, and setup reopens instead.
    if (m->play_waits_for_bios) {
        m->play_waits_for_bios = 0;
        m->setup_open = 1;
    }
    launcher_bios_check(m);
}

bool launcher_bios_prepare_needed(const launcher_model* m) {
    if (!m || !m->bios_feature || m->job_busy || !file_known(m) || disc_refused(m)) return false;
    if (!m->settings.bios_path[0]) return false;
    // When the game names a required BIOS, only needs_prepare counts; otherwise an unusable file
    // counts too.
    if (m->bios_required_name && *m->bios_required_name) return m->bios_needs_prepare;
    return m->bios_needs_prepare || !m->bios_usable;
}

void launcher_bios_prepare_prompt(launcher_model* m) {
    if (m) m->bios_prepare_prompt = 1;
}

void launcher_bios_prepare_cancel(launcher_model* m) {
    if (m) m->bios_prepare_prompt = 0;
}

void launcher_bios_prepare_start(launcher_model* m) {
    if (!m || m->job_busy) return;
    m->bios_prepare_prompt = 0;
    launcher_start_bios_job(m);
}

void launcher_bios_use_openbios(launcher_model* m) {
    if (!m) return;
    m->bios_prepare_prompt = 0;
    launcher_bios_select(m, "");
}

void launcher_start_bios_job(launcher_model* m) {
    if (!m || m->job_busy) return;
    // With no job runner the tentative switch is undone.
    if (!m->jobs_present) {
        launcher_bios_revert(m);
        m->play_waits_for_bios = 0;
        return;
    }
    m->setup_open = 0;
    m->bios_switch_prompt = 0;
    m->bios_prepare_prompt = 0;
    // A BIOS compiler callback takes precedence: it compiles from the BIOS file itself, with no
    // game file needed.
    if (m->bios_prepare_fn && m->settings.bios_path[0]) {
        char input[512];
        text_copy(input, sizeof input, m->settings.bios_path);
        char title[128];
        text_copy(title, sizeof title, launcher_bios_prepare_title(m));
        launcher_job_start(m, launcher_job_bios_prepare, input, title,
                           m->bios_prepare_progress_text && *m->bios_prepare_progress_text
                               ? m->bios_prepare_progress_text
                               : "Compiling your BIOS for this build\xe2\x80\xa6");
        return;
    }
    // A toolchain that is not ready opens setup only if play was waiting or generation is
    // required.
    if (m->toolchain_feature && !(m->toolchain_ready_fn && m->toolchain_ready_fn())) {
        if (m->play_waits_for_bios || m->generation_required) {
            m->setup_open = 1;
            m->toolchain_settled = 0;
        }
        m->play_waits_for_bios = 0;
        // The revert happens only when setup stayed closed, so an open setup keeps the tentative
        // path for the player to see.
        if (!m->setup_open) launcher_bios_revert(m);
        return;
    }
    // No game file or no prepare callback reverts the switch and opens setup with the toolchain
    // marked settled.
    if (!m->file_selected || !has_prepare_callback(m)) {
        launcher_bios_revert(m);
        m->setup_open = 1;
        m->toolchain_settled = 1;
        m->play_waits_for_bios = 0;
        return;
    }
    // The config is saved before the prepare job starts, so the job runs with the tentative BIOS
    // path saved.
    launcher_cfg_write(m);
    char input[512];
    text_copy(input, sizeof input, m->file_path);
    launcher_job_start(m, launcher_job_prepare, input, "",
                       m->prepare_progress_text && *m->prepare_progress_text ? m->prepare_progress_text
                                                                             : "Preparing disc image\xe2\x80\xa6");
}

void launcher_bios_rebuild(launcher_model* m) {
    if (!m || !launcher_bios_needs_rebuild(m) || m->job_busy) return;
    // Without a BIOS compiler, rebuilding needs the full disc-prepare conditions that
    // launcher_generate_blocker names.
    if (!m->bios_prepare_fn &&
        (!has_prepare_callback(m) || !file_known(m) || !all_discs_located(m) || disc_refused(m)))
        return;
    // Starting the job closes setup, and the flag makes the launcher treat the finished job as a
    // wait for play.
    if (m->setup_open) m->play_waits_for_bios = 1;
    launcher_start_bios_job(m);
}

bool launcher_bios_selectable(const launcher_model* m) { return m && m->bios_feature && !m->bios_builtin; }

bool launcher_bios_missing(const launcher_model* m) {
    return m && m->bios_feature && !m->bios_builtin && !m->bios_usable;
}

bool launcher_bios_prepare_offered(const launcher_model* m) { return m && m->jobs_present && m->bios_prepare_fn; }

bool launcher_bios_needs_rebuild(const launcher_model* m) {
    return m && m->jobs_present && m->bios_feature && m->settings.bios_path[0] && m->bios_needs_prepare;
}

const char* launcher_bios_prepare_label(const launcher_model* m) {
    // An empty string counts as no label, the same as null.
    return m && m->bios_prepare_label && *m->bios_prepare_label ? m->bios_prepare_label : "Prepare BIOS";
}

const char* launcher_bios_prepare_hint(const launcher_model* m) {
    return m && m->bios_prepare_hint && *m->bios_prepare_hint
               ? m->bios_prepare_hint
               : "This BIOS is not part of the build yet. Preparing it compiles a backend from your own image on "
                 "this machine, once; no disc or rebuild is needed. Or switch back to OpenBIOS to play now.";
}

const char* launcher_bios_prepare_title(const launcher_model* m) {
    return m && m->bios_prepare_title && *m->bios_prepare_title ? m->bios_prepare_title : "Prepare this BIOS";
}

// Applies launcher_bios_rebuild's conditions in the same order and returns the first failing one
// as text. Null means nothing blocks the rebuild, or there is nothing to rebuild.
const char* launcher_generate_blocker(const launcher_model* m) {
    if (!launcher_bios_needs_rebuild(m)) return nullptr;
    if (m->job_busy) return "Wait for the current job to finish";
    if (m->bios_prepare_fn) return nullptr;
    if (!has_prepare_callback(m)) return "Generate is unavailable (project/SDK not found)";
    if (!file_known(m)) return "Select a disc image first";
    if (!all_discs_located(m)) return "Locate every disc of the set first";
    if (disc_refused(m)) return "Disc image not accepted";
    return nullptr;
}
