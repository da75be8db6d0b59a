// The desktop host's side of host_fatal: the fatal record and the error box.
#include "host/app/fatal_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics/crash/crash_report.h"
#include "host/app/desktop_main.h"
#include "host/app/message_box_text.h"
#include "host/video/window_size.h"
#include "platform/env.h"
#include "platform/crash/host_fatal.h"

namespace {

bool message_box_enabled = true;
char message_box_title[256] = "Error";

// Nobody could click a box on a dummy or off-screen display.
bool headless() {
    const char* driver = platform_getenv("SDL_VIDEODRIVER");
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// The usable width of the game window's display (the first display while
// there is none); 0 when SDL's video is not running to tell.
int usable_width() {
    window_display_area area;
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && window_display_area_of(desktop_host.window, &area) ? area.w : 0;
}

void show_message_box(const char* message) {
    if (!message_box_enabled || headless()) return;
    const std::string lines = message_box_lines(message, message_box_columns(usable_width()));
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, message_box_title, lines.c_str(), nullptr);
}

}  // namespace

void host_fatal_install_hooks() { host_fatal_set_hooks(fatal_record, show_message_box); }

void host_fatal_set_message_box(bool enabled) { message_box_enabled = enabled; }

void host_fatal_set_title(const char* title) {
    std::snprintf(message_box_title, sizeof message_box_title, "%s", title != nullptr ? title : "");
}
