// The game window's size against the display it shows on: the window opens,
// and grows with WindowBigger, only as large as the display's usable area
// (the desktop less its task bars) leaves room for, borders included.
#pragma once

struct SDL_Window;
struct game_descriptor;

// The usable area of a display and the borders a window there gets.
struct window_display_area {
    int x, y, w, h;                // usable bounds, in screen coordinates
    int top, left, bottom, right;  // the window's borders
};

// The usable area of the window's display, or of the first display while
// there is no window yet; borders of 31, 1, 1, 1 where the window's own are
// unknown. False when the display cannot tell.
bool window_display_area_of(SDL_Window* window, window_display_area* area);

// The window's size at scale 1: the descriptor's hooks, else 5/4 of the
// raster width by 240.
void window_base_size(const game_descriptor* descriptor, int raster_width, int* width, int* height);

// The largest whole scale of a base_w x base_h window that fits the area
// (allowing a quarter of the base to spill over); may be 0 on a tiny display.
int window_largest_scale(const window_display_area& area, int base_w, int base_h);

// Shrinks a width x height window that does not fit inside the area (less
// its borders) to the largest size that does, keeping its aspect; a window
// that fits keeps its size.
void window_fit_area(const window_display_area& area, int* width, int* height);

// The size the game window opens at: [Graphics] WindowSize when both numbers
// are set, brought inside the area; else the base size times window_scale,
// where window_scale first comes down to the largest scale that fits. Without
// an area (null) nothing is clamped.
void window_start_size(const game_descriptor* descriptor, int raster_width,
                       const window_display_area* area, int* width, int* height);
