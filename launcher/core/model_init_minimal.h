// Model initialisation and hand-back as far as the launcher shell needs them,
// until the launcher core's own initialisation lands (it replaces this file):
// the game description, the working settings and the hint as the selection.
#pragma once

struct launcher_model;
struct launcher_settings;
struct launcher_config;

void launcher_model_init(launcher_model* model, launcher_settings* settings, const launcher_config* config,
                         const char* rom_hint);
// Copies the working settings out (no last-selection file yet).
void launcher_settings_out(launcher_model* model, launcher_settings* settings);
// patched_rom_path when set, else file_path; "" for null.
const char* launcher_result_rom_path(const launcher_model* model);
// The config's console is the Super Nintendo (case ignored).
bool launcher_is_snes(const launcher_config* config);
