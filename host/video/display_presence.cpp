/*
 * Decides, before any window is opened, whether SDL's video driver would show anything at all.
 * display_missing_reason starts SDL's video subsystem just long enough to learn which driver SDL
 * chose, checks that name with video_driver_shows_nothing, stops the subsystem again, and builds
 * the player's message with display_named. An empty string means there is nothing to report.
 */
#include "host/video/display_presence.h"

#include <SDL.h>

#include <cstring>

#include "platform/env.h"

namespace {

// Which display SDL was told about, for the message.
std::string display_named() {
    std::string named;
    // Each variable that is set is listed, joined by "or", with its value and name.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!platform_env_set(name)) continue;
        if (!named.empty()) named += " or ";
        named += std::string("the display '") + platform_getenv(name) + "' (" + name + ")";
    }
    return named;
}

}  // namespace

bool video_driver_shows_nothing(const char* driver) {
    // "evdev" is the dummy driver with keyboard input from the console.
    static const char* const unseen[] = {"offscreen", "dummy", "evdev"};
    // A null driver, when none was chosen, counts as showing nothing.
    if (driver == nullptr) return true;
    for (const char* name : unseen)
        if (std::strcmp(driver, name) == 0) return true;
    return false;
}

std::string display_missing_reason() {
    // SDL takes an empty SDL_VIDEODRIVER as unset, and so does this check.
    if (platform_env_set("SDL_VIDEODRIVER")) return "";
    // Marks main as ready so that SDL's video can start without SDL's own main entry point.
    SDL_SetMainReady();
    // Failure to start video is itself the reason, and is returned with SDL's error text.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::string("no display: no window can be opened (") + SDL_GetError() + ")";
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver != nullptr ? driver : "(none)";
    const bool unseen = video_driver_shows_nothing(driver);
    // The subsystem is stopped again before any message is built.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!unseen) return "";
    const std::string named = display_named();
    return "no display: " +
           (named.empty() ? std::string("neither DISPLAY nor WAYLAND_DISPLAY names one")
                          : named + " cannot be reached") +
           ", so no window could be seen (SDL would fall back to its '" + chosen +
           "' video driver, which shows nothing). Start the program in a desktop session, or set "
           "SDL_VIDEODRIVER to run it without a window on purpose.";
}
