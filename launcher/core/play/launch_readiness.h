// Whether PLAY and the setup wizard's confirm may go ahead, and the last
// check before the game starts.
#pragma once

struct launcher_model;

bool launcher_can_play(const launcher_model* model);
bool launcher_can_confirm(const launcher_model* model);
// Remembers the selection, closes the wizard and clears the job texts.
void launcher_confirm_selection(launcher_model* model);
// Commits the mods for the launch path and re-checks the BIOS for the game;
// false with mods_status set when the game cannot start. True for null.
bool launcher_prelaunch_check(launcher_model* model);
