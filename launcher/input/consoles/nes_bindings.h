// The NES keybinds.ini: four players x 8 buttons, the Zapper light-gun
// options and twelve 3D camera keys. Written whole only when missing; every
// later change is one ini_set placed as the loader reads the file, so
// comments and the gamepad sections stay and the change loads back.
#pragma once

struct launcher_model;

void nes_keybinds_load(const char* path);
// player 0..3, button 0..7 (up, down, left, right, a, b, start, select).
int nes_keybinds_get(const char* path, int player, int button);
void nes_keybinds_set(const char* path, int player, int button, int code);
void nes_keybinds_reset(const char* path, int player);
// Camera keys 0..11.
int nes_camera_get(const char* path, int key);
void nes_camera_set(const char* path, int key, int code);
void nes_camera_reset(const char* path);
void nes_zapper_get(const char* path, int* mouse, int* crosshair);
// Records the mouse-as-Zapper and crosshair flags in the binding file.
void nes_zapper_set(const char* path, int mouse, int crosshair);
// Test seam: forget the loaded table.
void nes_keybinds_unload();

// On the model ("nes" with file-held bindings).
void nes_camera_labels(launcher_model* model);
void nes_camera_reset_model(launcher_model* model);
void nes_camera_set_model(launcher_model* model, int key, int code);
