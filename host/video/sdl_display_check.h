// The display check on SDL's own video, for each real start of it (the
// launcher's window and the game's): platform/desktop/display_presence.h
// holds the rule, this gives it SDL's calls.
#pragma once
#include <string>

// Asked right after SDL's video started: "" when its windows can be seen
// (or SDL_VIDEODRIVER names a driver); otherwise the reason, for the player.
// May start the video once more.
std::string sdl_display_missing_reason();
