// Building the launcher model from the host's records, handing the settings
// and the launch path back, view switching and factory defaults.
#pragma once

struct launcher_model;
struct launcher_settings;
struct launcher_config;

// Builds the model: copies the game description, normalises every stored
// setting against what the config offers, chooses the console profile,
// selects the hinted game file and sets the pages' start values. Settings
// and config may be null.
void launcher_model_init(launcher_model* model, const launcher_settings* settings, const launcher_config* config,
                         const char* rom_hint);
// Copies the working settings out when a record is given.
void launcher_settings_out(const launcher_model* model, launcher_settings* out);
// The patched ROM when there is one, else the selected file; "" for null.
const char* launcher_result_rom_path(const launcher_model* model);
const char* launcher_selected_path(const launcher_model* model);
// Views above 9 are ignored; entering and leaving the netplay views tells
// the host once each way.
void launcher_set_view(launcher_model* model, int view);

bool launcher_has_defaults(const launcher_model* model);
void launcher_restore_defaults_prompt(launcher_model* model);
void launcher_restore_defaults_cancel(launcher_model* model);
void launcher_restore_defaults(launcher_model* model);
