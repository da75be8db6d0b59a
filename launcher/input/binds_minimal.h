// The binding files and binding capture until they land (they replace this
// file): nothing is loaded and no event is consumed.
#pragma once
#include <SDL.h>

struct launcher_model;

void launcher_binds_load(launcher_model* model, const char* config_ini_path, const char* keybinds_path);
// True when the binding capture took the event.
bool binds_capture_event(launcher_model* model, const SDL_Event* event);
