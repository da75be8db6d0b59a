// The host's one way out on a fatal condition.
#include "host/host_fatal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics/crash_report.h"
#include "platform/env.h"

namespace {

bool message_box_enabled = true;
char message_box_title[256] = "Error";

// Nobody could click a box on a dummy or off-screen display.
bool headless() {
    const char* driver = platform_getenv("SDL_VIDEODRIVER");
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

void host_fatal_set_message_box(bool enabled) { message_box_enabled = enabled; }

void host_fatal_set_title(const char* title) {
    std::snprintf(message_box_title, sizeof message_box_title, "%s", title != nullptr ? title : "");
}

void host_fatal(const char* message) {
    if (message == nullptr) message = "(null)";
    fatal_record(message);
    if (message_box_enabled && !headless())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, message_box_title, message, nullptr);
    std::fprintf(stderr, "Error: %s\n", message);
    std::exit(1);
}
