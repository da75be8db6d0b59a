// The two binding file paths the host gives the launcher, remembered for
// the launcher run, and the small file helpers every back end shares.
#pragma once

// Remembers both paths (null or empty: none).
void binds_paths_set(const char* config_ini_path, const char* keybinds_path);
// The host's config.ini ("config.ini" when none was given).
const char* binds_config_path();
// The per-profile binding file, or the fallback name when none was given.
const char* binds_keybinds_path(const char* fallback);

// ini_set on the remembered config.ini; a failure logs one "[pad_binds]"
// line naming the file. Returns 1 on success.
int binds_config_set(const char* section, const char* key, const char* value);
