// PLAY's readiness and commit as far as the shell needs them, until the
// preparation job lands (it replaces this file): a selected file plays, no
// provider preparation is ever asked for, and no BIOS is needed.
#pragma once

struct launcher_model;

bool launcher_can_play(const launcher_model* model);
bool launcher_bios_prepare_needed(const launcher_model* model);
bool launcher_bios_missing(const launcher_model* model);
// Sets the action to play when PLAY may go ahead; false otherwise.
bool dvl_play_commit(launcher_model* model);
// Nothing to check before resuming a running game yet.
void launcher_prelaunch_check(launcher_model* model);
