// Pictures for the launcher: files decoded with stb_image into GL textures.
// A missing, unreadable, empty or oversized picture gives an empty texture,
// which every drawer shows as a placeholder.
#pragma once
#include <cstdint>

struct gl_texture {
    uint32_t id;  // 0: none
    int32_t width;
    int32_t height;
};

// Largest texture side of the current context (re-read after a context opens).
void gl_texture_refresh_limit();
// Whether a picture of w x h may be uploaded with a side limit of max_side.
bool texture_size_allowed(int width, int height, int max_side);
// Makes every pixel within tolerance (per channel) of the first pixel's
// colour transparent, the first pixel included; a negative tolerance is 0.
void texture_colour_key(uint8_t* rgba, int width, int height, int tolerance);

gl_texture texture_load(const char* path);
gl_texture texture_load_keyed(const char* path, int tolerance);
void texture_delete(gl_texture* texture);
// RGBA pixels (free with free) or null.
unsigned char* image_load_rgba(const char* path, int* width, int* height);
