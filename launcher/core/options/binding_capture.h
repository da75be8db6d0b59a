// Arming, advancing and ending a binding capture, and storing the captured
// codes. The capture itself, which reacts to input events, belongs to the
// controller pages.
#pragma once
#include <cstdint>

struct launcher_model;

// Each returns the number of bindable inputs; inputs outside it arm nothing.
int launcher_capture_key(launcher_model* model, int input);
void launcher_capture_key_slot(launcher_model* model, int input, int slot);
int launcher_capture_pad(launcher_model* model, int input);
void launcher_capture_shortcut(launcher_model* model, int shortcut, int pad);
void launcher_capture_camera_key(launcher_model* model, int key);
void launcher_capture_hotkey(launcher_model* model, int index);
// "Map All": every input in turn (PlayStation profile only).
void launcher_capture_all(launcher_model* model);
void launcher_capture_next(launcher_model* model);
void launcher_capture_stop(launcher_model* model);
void launcher_capture_camera_stop(launcher_model* model);
void launcher_capture_hotkey_stop(launcher_model* model);
void launcher_capture_store_key(launcher_model* model, int32_t code);
void launcher_capture_store_pad(launcher_model* model, int32_t code);
