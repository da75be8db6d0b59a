// The launcher's SDL2 platform glue for Dear ImGui. Mouse, keys and gamepad
// navigation come only from events, so pushed events (hidden and offscreen
// windows, scripts, pads the launcher never opened) drive the UI exactly as
// real input does.
#pragma once
#include <SDL.h>

bool imgui_sdl_init(SDL_Window* window);
void imgui_sdl_shutdown();
// Feeds one event; true when ImGui used it.
bool imgui_sdl_process_event(const SDL_Event* event);
// Display size, time step, mouse, keys and navigation inputs of the frame.
void imgui_sdl_new_frame();
// Whether the controller button (SDL_GameControllerButton) went down since
// the previous frame, from any pad's events.
bool imgui_sdl_pad_pressed(int button);
