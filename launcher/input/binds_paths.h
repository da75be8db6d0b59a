// The two binding file paths the host gives the launcher, remembered for
// the launcher run, and the small file helpers every back end shares.
#pragma once
#include <string>

// Remembers both paths (null or empty: none). config_kept false: the
// config.ini is another program's, and nothing here reads or writes it.
void binds_paths_set(const char* config_ini_path, const char* keybinds_path, bool config_kept = true);
// The host's config.ini ("config.ini" when none was given).
const char* binds_config_path();
// The per-profile binding file, or the fallback name when none was given.
const char* binds_keybinds_path(const char* fallback);

// The text of the remembered config.ini; false when it cannot be read or
// is another program's.
bool binds_config_text(std::string* text);
// ini_set on the remembered config.ini; a failure logs one "[pad_binds]"
// line naming the file. Returns 1 on success. Another program's config.ini
// is left as it is: 0, with a line saying the change is not kept.
int binds_config_set(const char* section, const char* key, const char* value);
