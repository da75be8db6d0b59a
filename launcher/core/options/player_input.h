// The player-input rows: device and source, pad variant, dead zone, mouse
// and Zapper options, shortcut codes and binding resets. Player indexes are
// clamped to 0..7 unless noted.
#pragma once
#include <cstdint>

struct launcher_model;

void launcher_set_player_device(launcher_model* model, int player, int source, int pad_index, const char* name,
                                const char* guid);
void launcher_sync_pad_type(launcher_model* model, int player);
// Player clamped to 0..1.
void launcher_set_pad_type(launcher_model* model, int player, int variant);
// Inputs that can be bound for the player (clamped to 0..1): 0..24.
int launcher_binding_count(const launcher_model* model, int player);
void launcher_set_keyboard_mode(launcher_model* model, int with_mouse);
void launcher_set_deadzone(launcher_model* model, int player, int percent);
void launcher_set_gyro_sensitivity(launcher_model* model, float value);
// Returns the stored value.
float launcher_set_mouse_sensitivity(launcher_model* model, float value);
void launcher_set_mouse_button(launcher_model* model, int button, int action);
void launcher_toggle_mouse_invert_x(launcher_model* model);
void launcher_toggle_mouse_invert_y(launcher_model* model);
void launcher_toggle_zapper_crosshair(launcher_model* model);
void launcher_toggle_zapper_mouse(launcher_model* model);
const char* launcher_device_label(const launcher_model* model, int player);
bool launcher_player_pad_has_guid(const launcher_model* model);
void launcher_open_player(launcher_model* model, int player);
// The pad code a captured button gives: a chord bit for the chord shortcut.
int32_t launcher_binding_code(const launcher_model* model, int shortcut, int button);
void launcher_shortcuts_reset(launcher_model* model);
void launcher_binds_reset_player(launcher_model* model, int player);
