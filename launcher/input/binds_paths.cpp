/*
 * Keeps the host's two binding paths in file-level strings for the launcher run. The getters fall
 * back to a default name when a path is empty. The config.ini helpers read or write only while
 * config_kept is true, and write each refusal or write failure to stderr.
 */
#include "launcher/input/binds_paths.h"

#include <cstdio>

#include "host/config/ini_set.h"
#include "launcher/input/store/text_file.h"

namespace {

std::string config_path;
std::string keybinds_path;
// Starts true, so reads and writes go through until binds_paths_set says otherwise.
bool config_kept = true;

}  // namespace

void binds_paths_set(const char* config_ini_path, const char* keybinds, bool kept) {
    config_path = config_ini_path ? config_ini_path : "";
    keybinds_path = keybinds ? keybinds : "";
    config_kept = kept;
}

const char* binds_config_path() { return config_path.empty() ? "config.ini" : config_path.c_str(); }

const char* binds_keybinds_path(const char* fallback) {
    return keybinds_path.empty() ? fallback : keybinds_path.c_str();
}

bool binds_config_text(std::string* text) {
    return config_kept && text_file_load(binds_config_path(), text) == text_file_state::read;
}

int binds_config_set(const char* section, const char* key, const char* value) {
    if (!config_kept) {
        std::fprintf(stderr, "[pad_binds] Not kept: %s is another program's and is left as it is\n",
                     binds_config_path());
        return 0;
    }
    std::string error;
    if (ini_set(binds_config_path(), section, key, value, &error)) return 1;
    std::fprintf(stderr, "[pad_binds] Could not write %s (%s)\n", binds_config_path(), error.c_str());
    return 0;
}
