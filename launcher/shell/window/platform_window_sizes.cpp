/*
 * Pure size rules behind the launcher window, working on plain numbers so they run without SDL.
 * They parse a forced usable area, shrink a first requested size to the display, turn SDL's window
 * and drawable sizes into logical size, UI scale and pixel ratio, and place a window inside usable
 * bounds. platform_window.cpp gathers the facts from SDL and applies the results.
 */
#include <cstdio>
#include <cstdlib>

#include "launcher/shell/window/platform_window.h"

bool parse_usable_bounds(const char* text, int* width, int* height) {
    int w = 0, h = 0;
    // Both numbers must parse and be positive; "0x720" or "1280" alone fail and leave the outputs
    // untouched.
    if (!text || std::sscanf(text, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    return true;
}

void fit_initial_size(int usable_width, int usable_height, int* width, int* height) {
    // A usable area of 64 or less on either axis, or a nonpositive request, leaves the request
    // unchanged.
    if (usable_width <= 64 || usable_height <= 64 || *width <= 0 || *height <= 0) return;
    const int room_w = usable_width - 64;
    const int room_h = usable_height - 64;
    if (*width <= room_w && *height <= room_h) return;
    const float sx = float(room_w) / float(*width);
    const float sy = float(room_h) / float(*height);
    // The smaller factor keeps the aspect ratio: 1100x880 into 1280x800 usable gives room
    // 1216x736, sx about 1.105, sy about 0.836, and roughly 920x736.
    const float scale = sx < sy ? sx : sy;
    if (!(scale > 0.0f && scale < 1.0f)) return;
    int w = int(float(*width) * scale);
    int h = int(float(*height) * scale);
    // Floors of 820x600 apply only where the room can hold them, and the clamps below keep the
    // result within the room.
    if (w < 820 && room_w >= 820) w = 820;
    if (h < 600 && room_h >= 600) h = 600;
    if (w > room_w) w = room_w;
    if (h > room_h) h = room_h;
    if (w > 0) *width = w;
    if (h > 0) *height = h;
}

void platform_apply_sizes(platform_window* window, const platform_size_facts& facts,
                          const char* force_scale) {
    window->logical_width = facts.window_width;
    window->logical_height = facts.window_height;
    window->pixel_width = facts.pixel_width;
    window->pixel_height = facts.pixel_height;
    float scale = facts.display_scale > 0.0f ? facts.display_scale : 1.0f;
    if (force_scale && force_scale[0]) {
        const float forced = float(std::atof(force_scale));
        // Only forced values above 1 and up to 4 count; "1", "8" or text atof reads as 0 keep the
        // display scale.
        if (forced > 1.0f && forced <= 4.0f) scale = forced;
    }
    window->ui_scale = scale;
    window->pixel_ratio = 1.0f;
    // Only where the system does not scale the window does the launcher
    // shrink its logical size, and only then do mouse coordinates need the
    // ratio; where SDL scales they already arrive in logical units.
    if (scale > 1.0f && facts.window_width == facts.pixel_width && facts.pixel_width > 0) {
        window->logical_width = int(float(facts.pixel_width) / scale);
        window->logical_height = int(float(facts.pixel_height) / scale);
        if (window->logical_width > 0)
            window->pixel_ratio = float(window->pixel_width) / float(window->logical_width);
    }
}

window_placement fit_window_placement(const SDL_Rect& bounds, const window_borders& borders,
                                      float pixel_ratio, int width, int height) {
    const float ratio = pixel_ratio > 0.0f ? pixel_ratio : 1.0f;
    const int target_w = int(float(width) * ratio);
    const int target_h = int(float(height) * ratio);
    // 16 units each side, scaled to window units.
    const int margin = 2 * int(16.0f * ratio);
    const int room_w = bounds.w - margin - borders.left - borders.right;
    const int room_h = bounds.h - margin - borders.top - borders.bottom;
    window_placement p{0, 0, target_w, target_h, false};
    // Only an oversized request is clamped to the room, and then the window is also asked to
    // maximise.
    if (room_w > 0 && room_h > 0 && (target_w > room_w || target_h > room_h)) {
        p.width = target_w < room_w ? target_w : room_w;
        p.height = target_h < room_h ? target_h : room_h;
        p.maximise = true;
    }
    // Centres the outer frame, window plus borders, in the bounds, clamped to the top-left edge; x
    // and y returned are of the area inside the borders.
    int x = bounds.x + (bounds.w - p.width - borders.left - borders.right) / 2;
    if (x < bounds.x) x = bounds.x;
    int y = bounds.y + (bounds.h - p.height - borders.top - borders.bottom) / 2;
    if (y < bounds.y) y = bounds.y;
    p.x = x + borders.left;
    p.y = y + borders.top;
    return p;
}
