// The N64 runtimes' input.cfg: a keyboard ("kb") and a shared gamepad
// ("pad") mapping, 18 inputs x 2 slots each, lines "<dev>.<input>.<idx>=<field>".
#pragma once
#include <cstddef>

struct launcher_model;

// kind: 0 none, 1 key, 2 button, 3 axis+, 4 axis-, 5 joybtn, 6 joyaxis+, 7 joyaxis-.
void n64_cfg_load(const char* path);
void n64_cfg_get(const char* path, int device, int input, int slot, int* kind, int* value);
void n64_cfg_set(const char* path, int device, int input, int slot, int kind, int value);
void n64_cfg_reset(const char* path, int device);
int n64_cfg_write(const char* path);
void n64_cfg_bind_name(int kind, int value, char* out, size_t size);
// Test seam: forget the loaded table.
void n64_cfg_unload();

// Players 1..8 on a gamepad with a GUID.
void n64_profile_save(launcher_model* model, int player);
void n64_profile_rename(launcher_model* model, int player, const char* name);
void n64_profile_delete(launcher_model* model, int player);
