/*
 * Opens and closes the launcher's SDL window with its OpenGL 3.3 core context and keeps the window
 * record's sizes in step with SDL. platform_open starts video alone, then the other subsystems,
 * creates the window at a size pre-fitted to the usable display area, makes the context current,
 * loads the GL table only when none is loaded yet, then reads back the real sizes and refits the
 * logical request. The file-level owns_sdl flag, set through platform_set_owns_sdl, decides
 * whether every failed open and platform_close call SDL_Quit. platform_close undoes only what the
 * open set up, in reverse order.
 */
#include "launcher/shell/window/platform_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/video/gl_api.h"
#include "host/video/sdl_display_check.h"
#include "launcher/core/files/boot_timing.h"
#include "launcher/shell/render/gl_texture.h"
#include "launcher/shell/window/sdl_port.h"
#include "platform/env.h"

namespace {

// True by default, so a launcher run outside the game quits SDL on close and on every failed open.
bool owns_sdl = true;

void quit_sdl_if_owned() {
    if (owns_sdl) SDL_Quit();
}

bool usable_bounds(SDL_Window* window, SDL_Rect* bounds) {
    int w = 0, h = 0;
    // A valid QMT_FORCE_USABLE_BOUNDS such as "1280x720" replaces SDL's answer with a rectangle of
    // that size at 0,0, so fitting can be driven without a matching display.
    if (parse_usable_bounds(platform_getenv("QMT_FORCE_USABLE_BOUNDS"), &w, &h)) {
        *bounds = SDL_Rect{0, 0, w, h};
        return true;
    }
    return sdl_port_usable_bounds(window, bounds);
}

void fit_initial(int* w, int* h) {
    SDL_Rect bounds{};
    // With a null window the first display is asked, since the window does not exist yet; with no
    // bounds the requested size stands.
    if (!usable_bounds(nullptr, &bounds)) return;
    fit_initial_size(bounds.w, bounds.h, w, h);
}

}  // namespace

void platform_set_owns_sdl(bool owns) { owns_sdl = owns; }
bool platform_owns_sdl() { return owns_sdl; }

void platform_refresh_size(platform_window* window) {
    if (!window->window) return;
    platform_size_facts facts{};
    SDL_GetWindowSize(window->window, &facts.window_width, &facts.window_height);
    SDL_GL_GetDrawableSize(window->window, &facts.pixel_width, &facts.pixel_height);
    facts.display_scale = sdl_port_display_scale(window->window);
    // Only the SDL readings are gathered here; platform_apply_sizes turns them, with
    // QMT_FORCE_SCALE, into logical size, UI scale and pixel ratio.
    platform_apply_sizes(window, facts, platform_getenv("QMT_FORCE_SCALE"));
}

bool platform_open(platform_window* window, const char* title, int w, int h) {
    std::memset(window, 0, sizeof *window);
    boot_timing("dvl:platform_open:begin");
    SDL_SetMainReady();
    // Hints are read when subsystems start, so this comes before sdl_port_init.
    SDL_SetHint("SDL_JOYSTICK_HIDAPI_PS5", "1");
    // Video starts on its own first, so that a failed start is known as
    // video's (the display's) and not taken for the gamepads'.
    if (const video_start_verdict video = sdl_video_start_checked(); video.outcome != video_start_outcome::shown) {
        std::fprintf(stderr, "%s\n", video.message.c_str());
        // Other outcomes that are not shown leave no_display false, so the caller reports
        // no_window instead.
        window->no_display = video.outcome == video_start_outcome::no_display;
        return false;
    }
    if (sdl_port_init() != 0) {
        std::fprintf(stderr, "[launcher] SDL_Init failed: %s\n", SDL_GetError());
        quit_sdl_if_owned();
        return false;
    }
    const int version = sdl_port_version();
    // Unpacks sdl_port_version's packing: 2028005 prints 2.28.5.
    std::fprintf(stderr, "[launcher] SDL runtime %d.%d.%d (%s)\n", version / 1000000, version / 1000 % 1000,
                 version % 1000, SDL_GetRevision());
    // Clears attributes set by any earlier SDL_GL_SetAttribute calls before this context's own are
    // set.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The window is hidden only when both QMT_SCRIPT and QMT_TEST_HIDDEN are set.
    if (platform_env_set("QMT_SCRIPT") && platform_env_set("QMT_TEST_HIDDEN")) flags |= SDL_WINDOW_HIDDEN;
    int fit_w = w, fit_h = h;
    // A first fit in window units before creation; the exact fit, which needs borders and the
    // pixel ratio, happens in platform_fit_window once the window exists.
    fit_initial(&fit_w, &fit_h);
    window->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, fit_w, fit_h, flags);
    if (!window->window) {
        std::fprintf(stderr, "[launcher] SDL_CreateWindow failed: %s\n", SDL_GetError());
        quit_sdl_if_owned();
        return false;
    }
    window->gl_context = SDL_GL_CreateContext(window->window);
    if (!window->gl_context) {
        std::fprintf(stderr, "[launcher] SDL_GL_CreateContext failed: %s\n", SDL_GetError());
        SDL_DestroyWindow(window->window);
        window->window = nullptr;
        quit_sdl_if_owned();
        return false;
    }
    SDL_GL_MakeCurrent(window->window, window->gl_context);
    SDL_GL_SetSwapInterval(1);
    // The in-game launcher runs over the game's GL table: use it as it is.
    if (!gl_api_loaded()) {
        const char* missing = nullptr;
        if (!gl_api_load(reinterpret_cast<gl_lookup_fn>(SDL_GL_GetProcAddress), &missing)) {
            std::fprintf(stderr, "[launcher] SDL_GL_CreateContext failed: missing %s\n",
                         missing ? missing : "?");
            SDL_GL_DeleteContext(window->gl_context);
            SDL_DestroyWindow(window->window);
            window->gl_context = nullptr;
            window->window = nullptr;
            quit_sdl_if_owned();
            return false;
        }
        // Recorded so platform_close unloads only a table this open loaded, never the game's.
        window->loaded_gl_table = true;
    }
    // Follows making the context current and loading the GL table, which it needs.
    gl_texture_refresh_limit();
    // The pixel ratio must be known before platform_fit_window multiplies the request by it.
    platform_refresh_size(window);
    // Fits the caller's logical request, not the pre-fitted fit_w and fit_h.
    platform_fit_window(window, w, h);
    boot_timing("dvl:platform_open:window+gl_ready");
    return true;
}

void platform_fit_window(platform_window* window, int w, int h) {
    if (!window->window) return;
    // A ratio not yet set (zero) counts as 1.
    const float ratio = window->pixel_ratio > 0.0f ? window->pixel_ratio : 1.0f;
    SDL_Rect bounds{};
    if (!usable_bounds(window->window, &bounds)) {
        // Without bounds, only a launcher-scaled window needs work: the logical request is
        // multiplied out to window units, so 1100 at ratio 2 asks for 2200.
        if (ratio != 1.0f) {
            SDL_SetWindowSize(window->window, int(float(w) * ratio), int(float(h) * ratio));
            SDL_SetWindowPosition(window->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            platform_refresh_size(window);
        }
        return;
    }
    window_borders borders{};
    SDL_GetWindowBordersSize(window->window, &borders.top, &borders.left, &borders.bottom, &borders.right);
    const window_placement p = fit_window_placement(bounds, borders, ratio, w, h);
    SDL_SetWindowSize(window->window, p.width, p.height);
    SDL_SetWindowPosition(window->window, p.x, p.y);
    if (p.maximise) SDL_MaximizeWindow(window->window);
    // Re-read so the record's logical and pixel sizes reflect what SDL actually applied.
    platform_refresh_size(window);
}

void platform_set_icon(platform_window* window, const char* path) {
    if (!window->window || !path || !path[0]) return;
    int w = 0, h = 0;
    unsigned char* pixels = image_load_rgba(path, &w, &h);
    if (!pixels) return;
    // The surface wraps the pixel buffer without copying it, so the buffer is freed only after the
    // surface; the pitch is 4 bytes per pixel.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        SDL_SetWindowIcon(window->window, surface);
        SDL_FreeSurface(surface);
    }
    std::free(pixels);
}

void platform_swap(platform_window* window) {
    if (window->window) SDL_GL_SwapWindow(window->window);
}

void platform_close(platform_window* window) {
    // Teardown order is GL table, context, window, then SDL, the reverse of platform_open.
    if (window->loaded_gl_table) {
        gl_api_unload();
        window->loaded_gl_table = false;
    }
    if (window->gl_context) {
        SDL_GL_DeleteContext(window->gl_context);
        window->gl_context = nullptr;
    }
    if (window->window) {
        SDL_DestroyWindow(window->window);
        window->window = nullptr;
    }
    quit_sdl_if_owned();
}
