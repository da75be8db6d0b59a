// Whose config.ini it is. The program takes a config.ini it did not find
// beside itself only when the file is its own; another program's file is
// neither read nor written, and the run keeps its settings to itself.
#pragma once
#include <string>

struct game_descriptor;

// Whether a config.ini text is this program's: it holds one of the program's
// keys (config_keys.h) under its section, or a key of the default text for
// this descriptor (null: the built-in one), or an include as the reader
// takes it ("!include " and a file name; the settings are in that file). A
// section header alone, an empty file or one of comments only is not
// enough: another program's file may look like that.
bool config_text_is_programs_own(const std::string& text, const game_descriptor* descriptor);

// The config.ini at path is another program's: from now on the settings
// are the defaults, nothing reads or writes that file, and a changed setting
// lasts for this run only.
void config_set_not_kept(const std::string& path);
// 1 while the settings are read from and written to config.ini as usual.
int config_settings_kept();
// The other program's config.ini ("" while the settings are kept).
const char* config_not_kept_path();
// Back to keeping the settings (tests).
void config_keep_reset();
