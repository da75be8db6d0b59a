// The binding capture: while a capture is armed it sees every SDL event
// before the UI, turns the right one into a binding and stores it through
// the dispatch of the profile (or straight into the settings when bindings
// are held there). Also assigns connected pads to players on "gamepad".
#pragma once
#include <SDL.h>

#include "launcher/input/capture/pad_list.h"

struct launcher_model;

// True when the capture took the event.
bool binds_capture_event(launcher_model* model, const SDL_Event* event);

// Every frame for the "snes" profile: players 1 and 2 on "gamepad" without
// a controller get the first free connected pad and its saved profile.
void snes_pads_autoassign(launcher_model* model, const binds_pad* pads, int count);
