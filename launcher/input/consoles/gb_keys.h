// The Game Boy runtime's runtime_prefs.ini lines "keyboard.<input>.<slot>":
// one player, 8 inputs x 2 key slots; every other line is the runtime's.
#pragma once

// input 0..7 (up, down, left, right, a, b, start, select), slot 0..1.
void gb_keys_load(const char* path);
int gb_keys_get(const char* path, int input, int slot);
// Codes of 512 and above (mouse buttons) are refused; the key leaves every
// other place first.
void gb_keys_set(const char* path, int input, int slot, int code);
void gb_keys_reset(const char* path);
int gb_keys_write(const char* path);
// Test seam: forget the loaded table.
void gb_keys_unload();
