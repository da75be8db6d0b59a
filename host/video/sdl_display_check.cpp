#include "host/video/sdl_display_check.h"

#include <SDL.h>

#include "platform/desktop/display_presence.h"

namespace {

bool sdl_video_restart() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

const video_driver_calls sdl_video_calls = {SDL_GetCurrentVideoDriver, sdl_video_restart, SDL_GetError};

}  // namespace

std::string sdl_display_missing_reason() { return display_missing_reason(sdl_video_calls); }
