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
// Once per frame, from the pads' state rather than their events: ends the
// wait for the pad's release once the player's pad is idle, and binds the
// PlayStation D-pad, whose presses do not always arrive as events.
void binds_capture_frame(launcher_model* model);

// Every frame for the "snes" profile: players 1 and 2 on "gamepad" without
// a controller get the first free connected pad and its saved profile.
void snes_pads_autoassign(launcher_model* model, const binds_pad* pads, int count);

// Every frame for the "psx" profile: players on "gamepad" without a
// controller get a free connected pad (or a remembered one when none is
// connected); names and pad ids follow the connected pads.
void psx_pads_autoassign(launcher_model* model, const binds_pad* pads, int count);
// Once when the launcher ends with play or restart ("psx"): every gamepad
// player's controller is remembered in input.ini with its name and deadzone.
void psx_pads_remember(launcher_model* model, const binds_pad* pads, int count);
// The frame's assignment for the model's profile over the connected pads.
void binds_pads_autoassign(launcher_model* model);
// At the end of a run that plays or restarts: psx_pads_remember over the
// connected pads.
void binds_pads_remember(launcher_model* model);
