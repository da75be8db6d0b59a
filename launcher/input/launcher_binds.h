// Binding load, dispatch and labels: loads the binding files of the model's
// console profile when the launcher opens, keeps the model's label tables
// current and routes every reset and captured key or button to the back end
// of the profile (chosen by its id; ids without a back end of their own use
// the SNES keybinds.ini). Players count from 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct launcher_model;

// config_kept false: config.ini is another program's; it is neither read nor
// written.
void launcher_binds_load(launcher_model* model, const char* config_ini_path, const char* keybinds_path,
                         bool config_kept = true);
void launcher_binds_refresh(launcher_model* model);
void launcher_binds_refresh_player(launcher_model* model, int player);
void binds_reset_player(launcher_model* model, int player);
void binds_set_key_simple(launcher_model* model, int player, int input, int code);
// slot 0 primary, 1 alternate.
void binds_set_key(launcher_model* model, int player, int input, int slot, int code);
// The N64 input.cfg entry of a key capture when the profile offers two key
// slots (kind as in input.cfg: 0 none, 1 key, ...).
void binds_set_key_n64_slot(launcher_model* model, int player, int input, int slot, int kind, int value);
// kind 0 none, 1 button, 2 axis (sign < 0 negative).
void binds_set_button(launcher_model* model, int player, int input, int kind, int index, int sign);

// Why the keyboard bindings of the model's profile could not be saved
// (the file and the reason), or "" when the last save worked.
std::string binds_save_problem(const launcher_model* model);

// Key codes: 0 none, 1..512 SDL scancodes, 513..517 mouse buttons 1..5.
std::string key_code_name(int code);
// "Controller <guid>" for a GUID under 8 characters, "Controller …" and its
// last 8 characters otherwise, "Controller" without one.
std::string device_display_fallback(const char* guid);
// The input.ini beside the PlayStation keybinds.ini / the N64 input.cfg.
const char* input_ini_path_psx();
const char* input_ini_path_n64();
