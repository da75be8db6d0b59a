#include "platform/desktop/display_presence.h"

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

}  // namespace

std::string display_missing_reason(const video_driver_calls& calls) {
    // SDL takes an empty SDL_VIDEODRIVER as unset, and so does this check.
    if (platform_env_set("SDL_VIDEODRIVER")) return "";
    if (!video_driver_shows_nothing(calls.current())) return "";
    // SDL leaves no reason of its own when it passes over X11 and Wayland
    // (the error text then is the fallback driver's), so none is quoted.
    std::string fallback;
    if (!calls.restart()) {
        fallback = std::string("SDL's video did not start again: ") + calls.error();
    } else {
        const char* driver = calls.current();
        if (!video_driver_shows_nothing(driver)) return "";
        fallback = std::string("SDL fell back to its '") + (driver != nullptr ? driver : "(none)") +
                   "' video driver, which shows nothing";
    }
    const std::string named = display_named();
    return "no display: " +
           (named.empty() ? std::string("neither DISPLAY nor WAYLAND_DISPLAY names one")
                          : named + " cannot be reached") +
           ", so no window could be seen (" + fallback +
           "). Start the program in a desktop session, or set SDL_VIDEODRIVER to run it without a "
           "window on purpose.";
}
