// The display check on SDL's own video, for each real start of it (the
// launcher's window and the game's): platform/desktop/display_presence.h
// holds the rule, this gives it SDL's calls.
#pragma once
#include "platform/desktop/display_presence.h"

// Starts SDL's video and judges the start: shown (video runs), or the
// reason for the player (video not running). May start the video twice.
video_start_verdict sdl_video_start_checked();
