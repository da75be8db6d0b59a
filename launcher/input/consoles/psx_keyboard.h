// The PlayStation keyboard file (keybinds.ini of the "psx" profile): five
// players x 24 DualShock inputs, a primary and an alternate key (or mouse
// button) each, loaded once and written whole after every change.
#pragma once

// Key code of a name: SDL's scancode names, a few aliases, "Mouse1".."Mouse5",
// "lmb", "mmb", "rmb"; 0 for anything else.
int psx_key_parse(const char* text);

void psx_keybinds_load(const char* path);
// player 0..4, input 0..23, slot 0 primary / 1 alternate; 0 out of range.
int psx_keybinds_get(const char* path, int player, int input, int slot);
// A key leaves the other slot of the same input when it moves there.
void psx_keybinds_set(const char* path, int player, int input, int slot, int code);
void psx_keybinds_reset(const char* path, int player);
int psx_keybinds_save(const char* path);
// Test seam: forget the loaded table.
void psx_keybinds_unload();
