// Whether the player can see the windows the program opens. Without a
// reachable X or Wayland display SDL either falls back, unasked, to a video
// driver that draws nowhere (a launcher or a game on it would run unseen
// until killed) or fails its video start outright. Each real start of SDL's
// video goes through here; no start is made only to ask.
#pragma once
#include <string>

// The calls into SDL's video the check makes, handed in by the caller:
// this layer does not link SDL.
struct video_driver_calls {
    bool (*start)();           // starts video; false when that start fails
    void (*stop)();            // stops the video start made
    const char* (*current)();  // the running driver's name; null when video is not running
    const char* (*error)();    // SDL's text for the last failure
};

enum class video_start_outcome {
    shown,       // video runs and its windows can be seen (or runs on the driver SDL_VIDEODRIVER names)
    no_display,  // no window could be seen for want of a display: the start ends at once
    failed,      // the driver SDL_VIDEODRIVER names did not start
};

struct video_start_verdict {
    video_start_outcome outcome;
    std::string message;  // for the player, naming the display or the driver; empty when shown
};

// Starts SDL's video and judges the start. Video is left running only when
// shown. When SDL_VIDEODRIVER names a driver, the player chose it (a
// headless run included) and any start of it counts as shown.
//
// A start that fell back to a driver that shows nothing is made once more
// first: an X server that has just lost its last client resets and drops a
// connection that comes in meanwhile (a start right after the launcher
// closed, or right after another program's run, can meet it); the next
// connection waits for the reset to end. A start that failed outright is not
// made again: an SDL that does not fall back fails it for want of a display.
// A dropped connection fails the start; it does not end the process.
video_start_verdict video_start_checked(const video_driver_calls& calls);
