// The check after each real start of SDL's video: a start that fell back,
// unasked, to a driver that shows nothing gets one more try, and then ends
// with the reason naming the display; a driver the player named is left
// alone. SDL's calls are stood in for by a script of drivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/display_presence.h"
#include "tests/support/scoped_env.h"

namespace {

// The drivers SDL's video runs on: the start's, then one per restart (null:
// that restart failed).
std::vector<const char*> drivers;
size_t start_number = 0;

const char* current_driver() { return drivers[start_number]; }
bool restart_video() { return drivers[++start_number] != nullptr; }
const char* last_error() { return "the start failed here"; }

const video_driver_calls scripted_video = {current_driver, restart_video, last_error};

TEST(DisplayPresence, a_start_that_fell_back_unasked_gets_one_more_try_then_says_why) {
    const struct {
        const char* what;
        const char* named_driver;  // SDL_VIDEODRIVER; "" is unset for SDL too
        const char* display;
        const char* wayland_display;
        std::vector<const char*> drivers;
        size_t restarts;
        const char* says;  // "" when a window can be seen
    } cases[] = {
        {"an X display", "", ":0", "", {"x11"}, 0, ""},
        {"a Wayland display", "", "", "wayland-0", {"wayland"}, 0, ""},
        {"an X server that had just reset", "", ":0", "", {"offscreen", "x11"}, 1, ""},
        {"a display that cannot be reached", "", ":987", "", {"offscreen", "offscreen"}, 1,
         "no display: the display ':987' (DISPLAY) cannot be reached, so no window could be seen (SDL fell back "
         "to its 'offscreen' video driver, which shows nothing). Start the program in a desktop session, or set "
         "SDL_VIDEODRIVER to run it without a window on purpose."},
        {"both displays named, neither reached", "", ":987", "wayland-9", {"dummy", "evdev"}, 1,
         "the display ':987' (DISPLAY) or the display 'wayland-9' (WAYLAND_DISPLAY) cannot be reached"},
        {"no display named", "", "", "", {"offscreen", "offscreen"}, 1,
         "no display: neither DISPLAY nor WAYLAND_DISPLAY names one"},
        {"the second start failing", "", ":987", "", {"offscreen", nullptr}, 1,
         "(SDL's video did not start again: the start failed here)"},
        {"offscreen asked for", "offscreen", "", "", {"offscreen"}, 0, ""},
        {"dummy asked for", "dummy", ":987", "", {"dummy"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const scoped_env env(
            {{"SDL_VIDEODRIVER", c.named_driver}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland_display}});
        drivers = c.drivers;
        start_number = 0;
        const std::string reason = display_missing_reason(scripted_video);
        EXPECT_EQ(start_number, c.restarts);
        if (c.says[0] == '\0') EXPECT_EQ(reason, "");
        else EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
    }
}

}  // namespace
