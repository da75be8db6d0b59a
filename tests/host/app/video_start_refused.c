/* Preloaded into the program by tests: SDL's video start fails, as it does
   without a display in an SDL that does not fall back to its offscreen
   driver. Every other start goes to SDL as it is. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>

typedef int (*sdl_init_fn)(Uint32 flags);

static int refuse_video_or_call(const char* name, Uint32 flags) {
    if (flags & SDL_INIT_VIDEO) return SDL_SetError("No available video device");
    const sdl_init_fn real = (sdl_init_fn)dlsym(RTLD_NEXT, name);
    return real != NULL ? real(flags) : SDL_SetError("%s not found", name);
}

int SDL_Init(Uint32 flags) { return refuse_video_or_call("SDL_Init", flags); }
int SDL_InitSubSystem(Uint32 flags) { return refuse_video_or_call("SDL_InitSubSystem", flags); }
