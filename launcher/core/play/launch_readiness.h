// Whether PLAY and the setup wizard's confirm may go ahead, and the last
// check before the game starts.
#pragma once

struct launcher_config;
struct launcher_model;

bool launcher_can_play(const launcher_model* model);
// The selected file's own part of launcher_can_play: a file is chosen and
// has a size, the disc is accepted, and a cartridge file is verified where
// the game expects a known dump and is a game image in any case.
bool launcher_file_playable(const launcher_model* model);
// The selected cartridge file is no game image at all: an archive, or a
// file nothing could be read from.
bool launcher_file_refused(const launcher_model* model);

// The launcher's verdict on one game file, for a start that does not show
// the launcher's window.
struct launcher_file_verdict {
    bool playable;      // launcher_file_playable
    bool archive;       // an archive was selected instead of the game file
    bool unreadable;    // missing, empty or unreadable
    char caption[64];   // the home page's status line, e.g. "Archive, not a ROM"
    char reason[1024];  // the home page's explanation; may be empty
};
// Judges path as the home page does when the player selects it, for the
// game the config describes (null: a game without expectations). The
// remembered selection plays no part.
void launcher_judge_file(const launcher_config* config, const char* path, launcher_file_verdict* verdict);
bool launcher_can_confirm(const launcher_model* model);
// Remembers the selection, closes the wizard and clears the job texts.
void launcher_confirm_selection(launcher_model* model);
// Commits the mods for the launch path and re-checks the BIOS for the game;
// false with mods_status set when the game cannot start. True for null.
bool launcher_prelaunch_check(launcher_model* model);
