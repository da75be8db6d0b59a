// The launcher's side of the SNES keybinds.ini: the host's own table and
// file (host/config/keybinds), found where the host finds it (beside the
// program, or in the working folder when the program's folder is
// read-only), written in the launcher's form (its header, 16 rows per
// player, the sections of players 3-8 kept).
#pragma once
#include <string>

// Test seam: the folder taken for the program's own (null: the real one).
void snes_keybinds_use_folder(const char* folder);
// Loads the file, or writes it with the defaults when there is none.
void snes_keybinds_load();
const char* snes_keybinds_path();
// Player 2 is 2; any other number is player 1. Rows 0..15.
int snes_keybinds_get(int player, int row);
void snes_keybinds_set(int player, int row, int code);
void snes_keybinds_defaults(int player);
// Writes the whole file; refused (0) when the file exists but could not be
// read at load, so that the players it holds are not lost. A save that
// fails or is refused leaves the table marked unsaved (keybinds_mark_unsaved).
int snes_keybinds_save();
// Why the last save failed, naming the file; empty after one that worked
// (and after a load that needed none).
const std::string& snes_keybinds_save_problem();

// Rows of the launcher's label order: 12 for the SNES inputs (Up, Down,
// Left, Right, A, B, X, Y, L, R, Start, Select), 10 for "gba".
int snes_label_rows(bool gba, const int** rows);
