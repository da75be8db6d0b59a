// keybinds.ini: the twelve SNES buttons of each player on the keyboard, as
// SDL scancodes, read every frame from the keyboard state, plus l2, r2, l3
// and r3 for the launcher's consoles with more buttons (kept and written,
// never part of the SNES word).
#pragma once
#include <cstdint>
#include <string>

// Rows per player in file order: a, b, x, y, l, r, start, select, up, down,
// left, right, l2, r2, l3, r3.
constexpr int keybinds_rows = 16;

// The host's form: its own header and 12 rows (16 once l2-r3 were read or
// set). The launcher's form: the launcher's header and always 16 rows.
enum keybinds_form { keybinds_form_host, keybinds_form_launcher };

// Sets the file to keybinds.ini of the given program folder (null: the
// executable's real folder; see keybinds_home_path), loads the defaults,
// then reads the file (keybinds_source_path), or writes it with the
// defaults when it does not exist. A file that exists but cannot be read (a
// folder, too large, no permission) is reported on standard error and left
// untouched; the defaults stay. While the table is marked unsaved it is kept
// as it is instead.
void keybinds_init(const char* folder);
// The file keybinds_init chose.
const std::string& keybinds_file_path();
// keybinds.ini in a folder ("keybinds.ini" in the working directory when the
// folder is unknown or the path would reach 512 characters).
std::string keybinds_path_for(const std::string& folder);
// Where keybinds.ini is kept: beside the program when its folder can be
// written, else in the working folder, where config.ini, rom.cfg and the
// saves then are too.
std::string keybinds_home_path(const std::string& program_folder);
// The file the bindings are read from: home while it exists, else the one
// beside the program when that exists (a read-only program folder keeps
// serving the bindings it holds until the first save), else home.
std::string keybinds_source_path(const std::string& program_folder, const std::string& home);
// The table holds bindings its file lacks (the launcher could not save
// them): keybinds_init keeps the table for the rest of the run, so the game
// plays with what the launcher shows. keybinds_defaults and a successful
// write clear the mark.
void keybinds_mark_unsaved();

// Reads a file over the current bindings. Returns 1 when it could be read;
// 0 with errno telling why not (ENOENT: there is no such file). A value
// that names no key (other than "None") leaves its button unbound and is
// reported on standard error with the file, the line and the key.
int keybinds_read(const char* path);
// Writes the bindings through a safe replacement. Returns 1 on success;
// a failure is reported (and its reason, naming the file, put in *why when
// given) and the old file stays.
int keybinds_write(const char* path);
int keybinds_write_form(const char* path, keybinds_form form, std::string* why = nullptr);
// Every player back to the defaults (players 3-8 unbound and not present).
void keybinds_defaults();
// One player (1..8; any other number is player 1) back to the defaults.
void keybinds_player_defaults(int player);
// Scancode of a row (0 outside 0..15); the player as above.
int keybinds_get(int player, int row);
void keybinds_set(int player, int row, int scancode);

// The player's 12-bit SNES word (bit order B, Y, Select, Start, Up, Down,
// Left, Right, A, X, L, R) from SDL's keyboard state array. Players are
// numbered 1..8; any other number reads player 1.
uint16_t keybinds_pad_bits(const uint8_t* keyboard_state, int player);

// Scancode of a key name: SDL's names, then a few short aliases ("enter",
// "esc", "lshift", ...); 0 for anything else.
int key_name_parse(const char* text);
// Removes leading and trailing white space in place.
void text_trim(char* text);
