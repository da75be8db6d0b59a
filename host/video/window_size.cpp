/*
 * Sizes the game window against its display's usable area. window_display_area_of reads the bounds
 * and the border sizes, and window_base_size gives the scale-1 size, where a 320 raster gives
 * (1600+2)/4 = 400 by 240. window_largest_scale caps the whole-number scale, and window_fit_area
 * shrinks a configured size while keeping its aspect. window_start_size combines these and may
 * lower the shared window_scale.
 */
#include "host/video/window_size.h"

#include <SDL.h>

#include <cstdint>

#include "host/config/host_config.h"
#include "host/video/present.h"
#include "src/gen/game_descriptor.h"

bool window_display_area_of(SDL_Window* window, window_display_area* area) {
    // A window not yet made opens centred on the first display.
    const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect usable;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w < 1 || usable.h < 1)
        return false;
    *area = window_display_area{usable.x, usable.y, usable.w, usable.h, 31, 1, 1, 1};
    if (window != nullptr &&
        SDL_GetWindowBordersSize(window, &area->top, &area->left, &area->bottom, &area->right) != 0) {
        area->top = 31;
        area->left = area->bottom = area->right = 1;
    }
    return true;
}

void window_base_size(const game_descriptor* d, int raster_width, int* width, int* height) {
    *width = d != nullptr && d->window_width_hook != nullptr ? d->window_width_hook(raster_width)
                                                             : (raster_width * 5 + 2) / 4;
    *height = d != nullptr && d->window_height_hook != nullptr ? d->window_height_hook() : 240;
}

int window_largest_scale(const window_display_area& a, int base_w, int base_h) {
    if (base_w < 1 || base_h < 1) return 0;
    // A quarter of the base may spill over. With 1918 usable pixels across and a base of 400: (100
    // + 1918) / 400 = 5.
    const int across = (base_w / 4 + a.w - a.left - a.right) / base_w;
    const int down = (base_h / 4 + a.h - a.bottom - a.top) / base_h;
    return across < down ? across : down;
}

void window_fit_area(const window_display_area& a, int* width, int* height) {
    const int room_w = a.w - a.left - a.right;
    const int room_h = a.h - a.top - a.bottom;
    if (room_w < 1 || room_h < 1 || *width < 1 || *height < 1) return;
    if (*width <= room_w && *height <= room_h) return;
    const int64_t w = *width, h = *height;
    // The side that overflows more binds; the other follows the aspect.
    if (w * room_h >= h * room_w) {
        *width = room_w;
        *height = int(h * room_w / w);
    } else {
        *height = room_h;
        *width = int(w * room_h / h);
    }
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
}

void window_start_size(const game_descriptor* descriptor, int raster_width,
                       const window_display_area* area, int* width, int* height) {
    // Both WindowSize numbers must be nonzero; one alone falls through to the scaled size.
    if (g_config.window_width != 0 && g_config.window_height != 0) {
        *width = int(g_config.window_width);
        *height = int(g_config.window_height);
        if (area != nullptr) window_fit_area(*area, width, height);
        return;
    }
    int base_w = 0, base_h = 0;
    window_base_size(descriptor, raster_width, &base_w, &base_h);
    if (area != nullptr) {
        const int largest = window_largest_scale(*area, base_w, base_h);
        // window_scale is lowered for good, not just for this call, and never below 1, even when
        // no scale fits.
        if (window_scale > largest) window_scale = uint8_t(largest < 1 ? 1 : largest);
    }
    *width = base_w * window_scale;
    *height = base_h * window_scale;
}
