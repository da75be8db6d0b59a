// The home page's battery-save actions: delete and import, each keeping the
// old save as "<save>.bak" first. A failure is reported in job_error and
// leaves the save as it was.
#pragma once

struct launcher_model;

// Backs up the save and removes it; the save stays when the backup failed.
void launcher_save_delete(launcher_model* model);
// Backs up the save (when there is one) and puts a copy of source in its
// place. Importing the save onto itself changes nothing.
void launcher_save_import(launcher_model* model, const char* source);
// Copies from to to; the new file replaces the old one whole or not at all.
// False when from cannot be read or to cannot be written.
bool copy_file(const char* from, const char* to);
