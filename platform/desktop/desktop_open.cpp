/*
 * Opens a target with xdg-open as a detached process, giving a start failure's reason only when
 * the opener exists.
 */
#include "platform/desktop/desktop_open.h"

#include "platform/process.h"

bool platform_open_in_desktop(const char* target, std::string* error) {
    if (!target || !target[0]) return false;
    if (!platform_find_program("xdg-open")) return false;
    platform_start_options options;
    options.detached = true;
    std::string why;
    const bool started = platform_start({"xdg-open", target}, options, &why) > 0;
    if (!started && error) *error = why;
    return started;
}
