// The Genesis runtime's settings.ini: one section per player ("[input.p1]"
// to "[input.p4]") with a key code and a gamepad binding per input; a change
// rewrites that player's lines in place and keeps every other line.
#pragma once

// player 0..3, input 0..11 (Up, Down, Left, Right, A, B, C, Start, X, Y, Z, Mode).
void genesis_binds_load(const char* path);
int genesis_keys_get(const char* path, int player, int input);
// kind 0 none, 1 SDL gamepad button, 2 SDL gamepad axis (sign -1 or +1).
void genesis_pad_get(const char* path, int player, int input, int* kind, int* index, int* sign);
void genesis_binds_reset(const char* path, int player);
void genesis_keys_set(const char* path, int player, int input, int code);
void genesis_pad_set(const char* path, int player, int input, int kind, int index, int sign);
// Rewrites one player's 24 lines; 0 when the file was left as it was.
int genesis_section_write(const char* path, int player);
// Test seam: forget the loaded table.
void genesis_binds_unload();
