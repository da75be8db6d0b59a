// Whether the player can see the windows the program opens. Without a
// reachable X or Wayland display SDL falls back, unasked, to a video driver
// that draws nowhere; a launcher or a game on it would run unseen until
// killed. Each real start of SDL's video asks here right after it; no
// start is made only to ask.
#pragma once
#include <string>

// The calls into SDL's video the check makes, handed in by the caller:
// this layer does not link SDL.
struct video_driver_calls {
    const char* (*current)();  // the running driver's name; null when video is not running
    bool (*restart)();         // stops video and starts it again; false when that start fails
    const char* (*error)();    // SDL's text for the last failure
};

// Asked after a video start that succeeded. Empty when its windows can be
// seen, or when SDL_VIDEODRIVER names a driver (the player chose it, a
// headless run included); otherwise the reason no window can be seen, for
// the player, naming the display.
//
// A start that fell back to a driver that shows nothing is made once more
// first: an X server that has just lost its last client resets and drops a
// connection that comes in meanwhile (a start right after the launcher
// closed, or right after another program's run, can meet it); the next
// connection waits for the reset to end.
std::string display_missing_reason(const video_driver_calls& calls);
