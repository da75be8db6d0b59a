// The binding files, binding capture and launcher gamepads until they land
// (they replace this file): nothing is loaded, no event is consumed and no
// gamepad is opened.
#pragma once
#include <SDL.h>

struct launcher_model;

void launcher_binds_load(launcher_model* model, const char* config_ini_path, const char* keybinds_path);
// True when the binding capture took the event.
bool binds_capture_event(launcher_model* model, const SDL_Event* event);
int pads_open_all(int gyro_feature);
void pads_close_all();
