/*
 * Gives the shared video_start_checked rule SDL's video start, stop, current-driver and error
 * calls, so it can judge whether SDL's video came up.
 */
#include "host/video/sdl_display_check.h"

#include <SDL.h>

namespace {

bool sdl_video_start() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
void sdl_video_stop() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

const video_driver_calls sdl_video_calls = {sdl_video_start, sdl_video_stop, SDL_GetCurrentVideoDriver,
                                            SDL_GetError};

}  // namespace

video_start_verdict sdl_video_start_checked() { return video_start_checked(sdl_video_calls); }
