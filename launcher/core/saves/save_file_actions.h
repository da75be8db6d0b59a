// The home page's battery-save actions: delete (Clear) and import, each
// keeping the old save as "<save>.bak" first and telling the save row what
// it came to (save_told). When the host decides the battery file per game
// file (battery_files), save_path is the selected game's and the host does
// both as the game treats its battery file: it chooses the file again at
// the click and acts only while it is the one shown (else the row shows the
// file chosen now), and it imports only a file the game would load.
#pragma once

struct launcher_model;

// With battery_files: points save_path at the selected game's battery file
// ("" when no game file is selected, or it has none, or the launcher refuses
// to start it). Called whenever the selection changes, which also empties
// save_told.
void launcher_save_path_refresh(launcher_model* model);
// Moves the save to its backup in one rename; the save stays when that
// fails. Anything but a regular file in the backup's place (a link too) is
// left as it is, and the save too, for both actions.
void launcher_save_delete(launcher_model* model);
// Backs up the save (when there is one) and puts a copy of source in its
// place. Importing the save onto itself changes nothing.
void launcher_save_import(launcher_model* model, const char* source);
// Copies from to to; the new file replaces the old one whole or not at all.
// False when from cannot be read or to cannot be written.
bool copy_file(const char* from, const char* to);
