// The launcher's one SDL window with its OpenGL 3.3 core context, and the
// size rules: fitting to the display, logical and pixel sizes, scale.
#pragma once
#include <SDL.h>

#include <cstdint>

struct platform_window {
    SDL_Window* window;
    SDL_GLContext gl_context;
    int32_t logical_width;
    int32_t logical_height;
    int32_t pixel_width;
    int32_t pixel_height;
    float ui_scale;
    // pixel_width / logical_width when the launcher divided the logical size
    // itself (a forced scale over an unscaled window); 1 when SDL scales, so
    // mouse coordinates are never divided twice.
    float pixel_ratio;
    bool close_requested;
    bool loaded_gl_table;  // the launcher loaded the host's GL table and unloads it on close
    // platform_open failed for want of a display: with no driver asked for,
    // SDL's video did not start or runs on a driver that shows nothing (the
    // reason is on standard error).
    bool no_display;
};

// The sizes SDL reports, gathered so the size rules can be tested without it.
struct platform_size_facts {
    int window_width;
    int window_height;
    int pixel_width;
    int pixel_height;
    float display_scale;
};

// "%dx%d" with both positive (QMT_FORCE_USABLE_BOUNDS).
bool parse_usable_bounds(const char* text, int* width, int* height);
// The window size to ask for before the window exists, fitted into the
// usable size less 64 on each axis.
void fit_initial_size(int usable_width, int usable_height, int* width, int* height);
// Applies the facts (and a QMT_FORCE_SCALE text, may be null) to the record.
void platform_apply_sizes(platform_window* window, const platform_size_facts& facts,
                          const char* force_scale);

struct window_placement {
    int x, y, width, height;
    bool maximise;
};
struct window_borders {
    int top, left, bottom, right;
};
// Where the window goes inside bounds for a request of w x h logical units.
window_placement fit_window_placement(const SDL_Rect& bounds, const window_borders& borders,
                                      float pixel_ratio, int width, int height);

// Sets launcher_owns_sdl to !in_game (see dvl_set_ingame).
void platform_set_owns_sdl(bool owns);
bool platform_owns_sdl();

bool platform_open(platform_window* window, const char* title, int logical_width, int logical_height);
void platform_close(platform_window* window);
void platform_swap(platform_window* window);
void platform_refresh_size(platform_window* window);
void platform_set_icon(platform_window* window, const char* image_path);
void platform_fit_window(platform_window* window, int logical_width, int logical_height);
