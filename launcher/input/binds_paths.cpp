#include "launcher/input/binds_paths.h"

#include <cstdio>
#include <string>

#include "host/config/ini_set.h"

namespace {

std::string config_path;
std::string keybinds_path;

}  // namespace

void binds_paths_set(const char* config_ini_path, const char* keybinds) {
    config_path = config_ini_path ? config_ini_path : "";
    keybinds_path = keybinds ? keybinds : "";
}

const char* binds_config_path() { return config_path.empty() ? "config.ini" : config_path.c_str(); }

const char* binds_keybinds_path(const char* fallback) {
    return keybinds_path.empty() ? fallback : keybinds_path.c_str();
}

int binds_config_set(const char* section, const char* key, const char* value) {
    if (ini_set(binds_config_path(), section, key, value)) return 1;
    std::fprintf(stderr, "[pad_binds] Could not write %s\n", binds_config_path());
    return 0;
}
