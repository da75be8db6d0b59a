// The SDL 2D-renderer presentation backend (one streaming texture), the
// backend choice at start-up, the swap-interval rule and the window hit test.
#pragma once
#include <cstdint>

#include "host/video/present.h"

struct SDL_Window;
struct game_descriptor;

// The descriptor's present-rate and viewport hooks (may be null).
void sdl_renderer_set_descriptor(const game_descriptor* descriptor);

// The SDL backend's six operations.
extern const present_ops sdl_present_ops;

// 0 off, 1 vsync, -1 adaptive: from [Graphics] VSync, [General]
// DisableFrameDelay and the descriptor's present-rate hook.
int host_swap_interval();
// The descriptor's present rate for a display refresh rate; 0 without one.
double descriptor_present_rate(double display_refresh_hz);

// Applies [Graphics] Renderer / OutputMethod before the window exists and
// installs the backend table: OpenGL (with the swap interval and the
// descriptor's viewport hook) for OutputMethod 2, else the SDL renderer.
// Returns the SDL window flags to add.
uint32_t present_backend_select();
// Inits the installed backend; logs "renderer initialized: ..." and returns
// 1, or logs the failure and returns 0.
int present_backend_init(SDL_Window* window);
// Makes a window with the given flags; null (SDL's error set) on failure.
using present_window_fn = SDL_Window* (*)(uint32_t flags);
// Creates the window through `create` and inits the installed backend. An
// OpenGL window that cannot be made, or an OpenGL backend that fails to
// start, falls back to a window without OpenGL on the SDL renderer
// (OutputMethod 0); `flags` follows. Logs "renderer initialized: ..." and
// returns the window, or reports the failure and returns null (the caller
// exits with code 1).
SDL_Window* present_backend_open(uint32_t* flags, present_window_fn create);

// Destination rectangle of a width x height frame in an ow x oh output,
// with the aspect and snapping rules ([Graphics] IgnoreAspectRatio,
// DisplayAspect).
struct present_rect {
    int x, y, w, h;
};
present_rect sdl_destination_rect(int width, int height, int output_width, int output_height,
                                  uint8_t ignore_aspect, uint8_t display_aspect);

// Hit-test result for the borderless window (SDL_HitTestResult values).
int window_hit_test_at(int window_width, int window_height, int x, int y, bool fullscreen,
                       bool ctrl_held);
// Installs window_hit_test on the window.
void window_hit_test_install(SDL_Window* window);

// Refresh rate of the window's display mode; 60 when unknown.
double display_refresh_hz(SDL_Window* window);
// Simulation rate printed by the renderer line; set by the start-up.
extern double simulation_hz;
