// Whether the player can see what the program shows. Without a reachable X
// or Wayland display SDL falls back to a video driver that draws nowhere;
// a launcher or a game on it would run unseen until killed.
#pragma once
#include <string>

// True for the SDL video drivers whose windows appear on no screen.
bool video_driver_shows_nothing(const char* driver);

// The reason no window can be seen, for the player: empty when one can, or
// when SDL_VIDEODRIVER asks for a driver (the player chose it, a headless
// run included). Starts SDL's video to learn the driver it picks and stops
// it again.
std::string display_missing_reason();
