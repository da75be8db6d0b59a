// Game passwords: twelve digits 1 to 8, stored in a 22-byte record at a
// fixed offset of the game's save file (where the game reads it on boot),
// or as typed in a plain text file when the game names no save file.
#pragma once

struct launcher_model;

// Stores a typed password (null as empty). A save-file password needs
// exactly twelve digits 1 to 8 (blanks, tabs, line ends and dashes between
// them are ignored); anything else stores nothing. A failed write is
// reported in job_error.
void launcher_password_set(launcher_model* model, const char* text);
// Fills password_text from the save file's record ("1234-5678-1234") or the
// text file's first line; empty when there is none or it is not valid.
void launcher_password_load(launcher_model* model);

