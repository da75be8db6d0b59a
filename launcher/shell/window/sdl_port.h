// The few SDL calls the launcher needs that SDL2 spells differently from the
// later SDL the launcher was drawn up against, in one place.
#pragma once
#include <SDL.h>

// SDL_Init with video, gamepads and sensors; 0 on success.
int sdl_port_init();
// The linked SDL's version as major * 1,000,000 + minor * 1,000 + patch.
int sdl_port_version();
// Drawable size / window size: above 1 only where SDL itself scales the
// window (1 when either size is unknown).
float sdl_port_display_scale(SDL_Window* window);
// The usable area of the display holding the window (or of the first display
// when window is null); false when SDL cannot tell.
bool sdl_port_usable_bounds(SDL_Window* window, SDL_Rect* bounds);
// True for the player asking to close: the quit event, or the window's close.
bool sdl_port_is_close_request(const SDL_Event& event);

// SDL2's text event holds 31 bytes and a NUL. Cuts text into pieces of at
// most 31 bytes that never split a UTF-8 character; returns the count
// (at most max_pieces).
int sdl_port_text_pieces(const char* text, char (*pieces)[32], int max_pieces);
// Pushes the text as text-input events for the window, in order.
void sdl_port_push_text(Uint32 window_id, const char* text);
