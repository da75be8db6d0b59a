#include "platform/desktop/display_presence.h"

#include <signal.h>

#include <cstring>

#include "platform/env.h"

namespace {

// True for the SDL video drivers whose windows appear on no screen.
bool video_driver_shows_nothing(const char* driver) {
    // "evdev" is the dummy driver with keyboard input from the console.
    static const char* const unseen[] = {"offscreen", "dummy", "evdev"};
    if (driver == nullptr) return true;
    for (const char* name : unseen)
        if (std::strcmp(driver, name) == 0) return true;
    return false;
}

// Which display SDL was told about, for the message.
std::string display_named() {
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!platform_env_set(name)) continue;
        if (!named.empty()) named += " or ";
        named += std::string("the display '") + platform_getenv(name) + "' (" + name + ")";
    }
    return named;
}

// A display that drops the connection as SDL's X client greets it (an X
// server resetting after its last client left, or one gone away) would end
// the process by SIGPIPE, silently, in the middle of the start. The start is
// made with SIGPIPE ignored: the X library sees its write fail instead, and
// SDL falls back or fails as it does for a display it cannot reach.
bool start_where_a_dropped_connection_fails(const video_driver_calls& calls) {
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction kept;
    sigaction(SIGPIPE, &ignore, &kept);
    const bool started = calls.start();
    sigaction(SIGPIPE, &kept, nullptr);
    return started;
}

video_start_verdict no_display(const std::string& what_sdl_did) {
    const std::string named = display_named();
    return {video_start_outcome::no_display,
            "no display: " +
                (named.empty() ? std::string("neither DISPLAY nor WAYLAND_DISPLAY names one")
                               : named + " cannot be reached") +
                ", so no window could be seen (" + what_sdl_did +
                "). Start the program in a desktop session, or set SDL_VIDEODRIVER to run it without a "
                "window on purpose."};
}

}  // namespace

video_start_verdict video_start_checked(const video_driver_calls& calls) {
    // SDL takes an empty SDL_VIDEODRIVER as unset, and so does this check.
    const bool driver_named = platform_env_set("SDL_VIDEODRIVER");
    if (!start_where_a_dropped_connection_fails(calls)) {
        if (driver_named)
            return {video_start_outcome::failed, std::string("the video driver '") +
                                                     platform_getenv("SDL_VIDEODRIVER") +
                                                     "' that SDL_VIDEODRIVER names did not start (" +
                                                     calls.error() + ")"};
        return no_display(std::string("SDL's video did not start: ") + calls.error());
    }
    if (driver_named || !video_driver_shows_nothing(calls.current())) return {video_start_outcome::shown, ""};
    // SDL leaves no reason of its own when it passes over X11 and Wayland
    // (the error text then is the fallback driver's), so none is quoted.
    calls.stop();
    if (!start_where_a_dropped_connection_fails(calls))
        return no_display(std::string("SDL's video did not start again: ") + calls.error());
    const char* driver = calls.current();
    if (!video_driver_shows_nothing(driver)) return {video_start_outcome::shown, ""};
    const std::string fallback = driver != nullptr ? driver : "(none)";
    calls.stop();
    return no_display("SDL fell back to its '" + fallback + "' video driver, which shows nothing");
}
