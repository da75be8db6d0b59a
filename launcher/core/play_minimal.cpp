/*
 * A selected file with a path and a size other than "--", and no busy job, may play. The BIOS
 * checks report nothing and the prelaunch check does nothing.
 */
#include "launcher/core/play_minimal.h"

#include <cstring>

#include "launcher/core/launcher_model.h"

bool launcher_can_play(const launcher_model* model) {
    return model && model->file_selected && model->file_path[0] && !model->job_busy &&
           std::strcmp(model->file_size_text, "--") != 0;
}

bool launcher_bios_prepare_needed(const launcher_model*) { return false; }

bool launcher_bios_missing(const launcher_model*) { return false; }

// Sets the play action only when launcher_can_play agrees.
bool dvl_play_commit(launcher_model* model) {
    if (!launcher_can_play(model)) return false;
    model->action = model_action_play;
    return true;
}

void launcher_prelaunch_check(launcher_model*) {}
