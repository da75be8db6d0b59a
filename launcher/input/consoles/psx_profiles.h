// The PlayStation controller profiles on the model: the remembered pads of
// input.ini with their names and deadzones, and the keyboard table's save.
#pragma once

struct launcher_model;

// Player 0..7.
void psx_player_pad_apply(launcher_model* model, int player);
// Players 1..8.
void psx_profile_save(launcher_model* model, int player);
void psx_profile_rename(launcher_model* model, int player, const char* name);
void psx_profile_delete(launcher_model* model, int player);
void psx_device_names_fill(launcher_model* model);
void psx_keybinds_save_player(launcher_model* model, int player);
