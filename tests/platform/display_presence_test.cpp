// The check of each real start of SDL's video: a start that fell back,
// unasked, to a driver that shows nothing gets one more try, and a start that
// failed outright with no driver named ends at once; both say why, naming the
// display. A driver the player named is left alone, and its failure is told
// as that driver's. SDL's calls are stood in for by a script of starts.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/display_presence.h"
#include "tests/support/scoped_env.h"

namespace {

// The driver each start runs on, in order (null: that start fails).
std::vector<const char*> starts;
size_t starts_made = 0;
bool running = false;

bool start_video() {
    running = starts.at(starts_made++) != nullptr;
    return running;
}
void stop_video() { running = false; }
const char* current_driver() { return running ? starts[starts_made - 1] : nullptr; }
const char* last_error() { return "No available video device"; }

const video_driver_calls scripted_video = {start_video, stop_video, current_driver, last_error};

TEST(DisplayPresence, a_start_that_shows_nothing_or_fails_says_why_and_a_named_driver_is_left_alone) {
    using outcome = video_start_outcome;
    const struct {
        const char* what;
        const char* named_driver;  // SDL_VIDEODRIVER; "" is unset for SDL too
        const char* display;
        const char* wayland_display;
        std::vector<const char*> starts;
        outcome result;
        const char* says;  // a part of the message; "" when shown
    } cases[] = {
        {"an X display", "", ":0", "", {"x11"}, outcome::shown, ""},
        {"a Wayland display", "", "", "wayland-0", {"wayland"}, outcome::shown, ""},
        {"an X server that had just reset", "", ":0", "", {"offscreen", "x11"}, outcome::shown, ""},
        {"a display that cannot be reached", "", ":987", "", {"offscreen", "offscreen"}, outcome::no_display,
         "no display: the display ':987' (DISPLAY) cannot be reached, so no window could be seen (SDL fell back "
         "to its 'offscreen' video driver, which shows nothing). Start the program in a desktop session, or set "
         "SDL_VIDEODRIVER to run it without a window on purpose."},
        {"both displays named, neither reached", "", ":987", "wayland-9", {"dummy", "evdev"}, outcome::no_display,
         "the display ':987' (DISPLAY) or the display 'wayland-9' (WAYLAND_DISPLAY) cannot be reached"},
        {"no display named", "", "", "", {"offscreen", "offscreen"}, outcome::no_display,
         "no display: neither DISPLAY nor WAYLAND_DISPLAY names one"},
        {"the second start failing", "", ":987", "", {"offscreen", nullptr}, outcome::no_display,
         "(SDL's video did not start again: No available video device)"},
        // An SDL that does not fall back fails the start itself; it is not
        // made again.
        {"the start failing, a display named", "", ":987", "", {nullptr}, outcome::no_display,
         "no display: the display ':987' (DISPLAY) cannot be reached, so no window could be seen (SDL's video "
         "did not start: No available video device). Start the program in a desktop session, or set "
         "SDL_VIDEODRIVER to run it without a window on purpose."},
        {"the start failing, no display named", "", "", "", {nullptr}, outcome::no_display,
         "no display: neither DISPLAY nor WAYLAND_DISPLAY names one, so no window could be seen (SDL's video did "
         "not start: No available video device)"},
        {"the named driver failing", "wayland", "", "", {nullptr}, outcome::failed,
         "the video driver 'wayland' that SDL_VIDEODRIVER names did not start (No available video device)"},
        {"offscreen asked for", "offscreen", "", "", {"offscreen"}, outcome::shown, ""},
        {"dummy asked for", "dummy", ":987", "", {"dummy"}, outcome::shown, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const scoped_env env(
            {{"SDL_VIDEODRIVER", c.named_driver}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland_display}});
        starts = c.starts;
        starts_made = 0;
        const video_start_verdict verdict = video_start_checked(scripted_video);
        EXPECT_EQ(starts_made, c.starts.size()) << "the starts made";
        EXPECT_EQ(verdict.outcome, c.result) << verdict.message;
        EXPECT_EQ(running, c.result == outcome::shown) << "video is left running only when shown";
        if (c.says[0] == '\0') {
            EXPECT_EQ(verdict.message, "");
        } else {
            EXPECT_NE(verdict.message.find(c.says), std::string::npos) << verdict.message;
        }
    }
}

// SDL's X client greeting a display that has dropped the connection: the
// write meets a closed end, and the X library then gives up on that display.
bool start_greeting_a_dropped_display() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return false;
    close(ends[1]);
    const bool greeted = write(ends[0], "greeting", 8) == 8;
    close(ends[0]);
    return greeted;
}

// An X server resetting after its last client left, or one gone away, drops
// the connection as the client greets it: the start fails and says why
// instead of the process ending by SIGPIPE without a word.
TEST(DisplayPresenceDeathTest, a_display_that_drops_the_connection_fails_the_start_and_ends_no_process) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const scoped_env env({{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ":987"}, {"WAYLAND_DISPLAY", ""}});
    const video_driver_calls dropped = {start_greeting_a_dropped_display, stop_video, current_driver, last_error};
    EXPECT_EXIT(
        {
            const video_start_verdict verdict = video_start_checked(dropped);
            std::exit(verdict.outcome == video_start_outcome::no_display ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
