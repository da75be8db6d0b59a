// The home page's battery-save actions: delete and import, each keeping the
// old save as "<save>.bak" first. A failure is reported in job_error and
// leaves the save as it was. When the host decides the battery file per game
// file (battery_files), save_path is the selected game's and an import is
// written by the host as the game writes its saves.
#pragma once

struct launcher_model;

// With battery_files: points save_path at the selected game's battery file
// ("" when no game file is selected or it has none). Called whenever the
// selection changes and after each action.
void launcher_save_path_refresh(launcher_model* model);
// Backs up the save and removes it; the save stays when the backup failed.
void launcher_save_delete(launcher_model* model);
// Backs up the save (when there is one) and puts a copy of source in its
// place. Importing the save onto itself changes nothing.
void launcher_save_import(launcher_model* model, const char* source);
// Copies from to to; the new file replaces the old one whole or not at all.
// False when from cannot be read or to cannot be written.
bool copy_file(const char* from, const char* to);
