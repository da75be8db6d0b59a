// Paths built on the executable's location, working-directory anchoring and
// a bounded text append.
#pragma once
#include <cstddef>

struct game_descriptor;

// The executable's full path; 0 when unknown or when it does not fit
// (its length must be below size).
int module_path(char* buffer, size_t size);
// The executable's folder with a trailing separator; "./" when unknown.
void exe_dir_path(char* buffer, size_t size);
// The executable's folder followed directly by name; 0 when the folder is
// the "./" fallback or the result does not fit.
int exe_dir_join(const char* name, char* buffer, size_t size);
// The executable's file name without a final ".exe" (any case).
int exe_name_stem(char* buffer, size_t size);

// Appends printf output to a terminated text, truncating at the capacity.
// When the buffer is already full nothing is appended and the old length is
// returned; otherwise the count the formatting reports.
int text_appendf(char* buffer, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Each step says what it did on standard error (the parent search on
// standard output) unless told to keep quiet.
enum class anchor_voice { tell, quiet };

// Moves the working directory to dir (a folder text ending in a separator)
// when a write probe there succeeds. Returns 1 when it moved.
int launcher_anchor_dir(const char* dir, anchor_voice voice = anchor_voice::tell);
// The same for the executable's folder.
int launcher_anchor_exe_dir(anchor_voice voice = anchor_voice::tell);
// Looks for config.ini in the working directory and up to two parents; the
// nearest folder that has one is taken when that config.ini is this
// program's (config_text_is_programs_own with the game's descriptor, null
// for the built-in defaults), else the working directory stays. Files are
// looked at without opening anything but regular files. Returns 1 when it
// moved.
int config_search_parents(const game_descriptor* descriptor = nullptr, anchor_voice voice = anchor_voice::tell);
// Says where config and saves are (the working directory). When the
// config.ini there is another program's, says so and keeps the settings of
// this run out of it (config_set_not_kept): the program's folder cannot be
// written, so no config.ini of its own is at hand.
void config_folder_settle(const game_descriptor* descriptor);
// Both steps in order: the executable's folder, else the nearest config.ini
// and config_folder_settle. Returns the executable-folder result. Quiet, it
// only moves, for a run that ends before it reads any settings.
int anchor_working_directory(const game_descriptor* descriptor, anchor_voice voice = anchor_voice::tell);
