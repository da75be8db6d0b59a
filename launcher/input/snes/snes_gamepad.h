// The SNES gamepad layout in the host's config.ini: the [GamepadMap] lines
// "Controls" and "ControlsP2" (12 entries each, in the host's order Up,
// Down, Left, Right, Select, Start, A, B, X, Y, L, R) and the saved
// per-controller profiles [Controller.<guid>]. config.ini is read afresh on
// every query and edited one key at a time with ini_set.
#pragma once
#include <cstddef>

struct launcher_model;

constexpr int snes_pad_entries = 12;

// Player 0 or 1: the defaults, then the player's [GamepadMap] line.
void snes_pad_map_get(int player, char out[snes_pad_entries][48]);
int snes_pad_map_write(int player, const char entries[snes_pad_entries][48]);
int snes_pad_map_reset(int player);
// Binds label input 0..11 of player 0|1 to a captured source (kind 0 none,
// 1 SDL button, 2 SDL axis); 1 on success, 0 when the host's layout names
// cannot express it (nothing changes).
int snes_pad_map_set(launcher_model* model, int player, int label, int kind, int index, int sign);
// The layout in the launcher's label order, as display names.
void snes_pad_labels(int player, char out[snes_pad_entries][32]);
// Display name of one layout entry ("DpadUp" -> "D-Pad Up").
const char* snes_pad_entry_name(const char* entry);

// 1 when [Controller.<guid>] has a non-empty value for key.
int snes_profile_get(const char* guid, const char* key, char* out, size_t size);
// Players 1|2; only for the "snes" profile and a player with a pad GUID.
void snes_profile_apply(launcher_model* model, int player);
void snes_profile_save(launcher_model* model, int player);
void snes_profile_rename(launcher_model* model, int player, const char* name);
void snes_profile_delete(launcher_model* model, int player);
