/*
 * Decodes picture files with stb_image into RGBA and uploads them as linear-filtered, edge-clamped
 * GL textures, optionally making the first pixel's colour transparent; image_load_rgba returns the
 * pixels without GL. Both paths check the header's size before decoding. Uploads also need the
 * side limit read by gl_texture_refresh_limit on the current context: until it has run, the stored
 * limit is 0 and every load gives the empty texture.
 */
#include "launcher/shell/render/gl_texture.h"

#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>

#include "host/video/gl_api.h"
#include "platform/files/regular_file.h"

namespace {

// Caps width times height, checked from the header: a 5000 x 4000 picture, 20,000,000 pixels, is
// refused.
constexpr long long max_pixels = 16777216;
int max_texture_side = 0;

// A tolerance of -1 skips keying. Every failure returns {0, 0, 0} with the file closed.
gl_texture load(const char* path, int tolerance) {
    gl_texture texture{0, 0, 0};
    if (!path || !path[0] || !gl_api_loaded()) return texture;
    std::FILE* file = platform_open_regular_file(path, UINT64_MAX);
    if (!file) return texture;
    int w = 0, h = 0, components = 0;
    if (!stbi_info_from_file(file, &w, &h, &components) ||
        !texture_size_allowed(w, h, max_texture_side)) {
        std::fclose(file);
        return texture;
    }
    // The header probe leaves the file position as it was, so the decode starts at the beginning;
    // the 4 forced components give RGBA whatever the file holds.
    unsigned char* pixels = stbi_load_from_file(file, &w, &h, &components, 4);
    std::fclose(file);
    if (!pixels) return texture;
    if (tolerance >= 0) texture_colour_key(pixels, w, h, tolerance);
    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.BindTexture(GL_TEXTURE_2D, id);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    stbi_image_free(pixels);
    texture = {id, w, h};
    return texture;
}

int channel_distance(uint8_t a, uint8_t b) { return a > b ? a - b : b - a; }

}  // namespace

void gl_texture_refresh_limit() {
    GLint side = 0;
    if (gl_api_loaded()) gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    max_texture_side = side;
}

bool texture_size_allowed(int width, int height, int max_side) {
    if (width <= 0 || height <= 0) return false;
    if (static_cast<long long>(width) * height > max_pixels) return false;
    return width <= max_side && height <= max_side;
}

void texture_colour_key(uint8_t* rgba, int width, int height, int tolerance) {
    if (!rgba || width <= 0 || height <= 0) return;
    if (tolerance < 0) tolerance = 0;
    // Example: key (255, 0, 255) with tolerance 8 clears (250, 4, 255), at distances 5, 4 and 0,
    // but keeps (240, 0, 255), whose red is 15 off.
    const uint8_t r = rgba[0], g = rgba[1], b = rgba[2];
    const long long count = static_cast<long long>(width) * height;
    for (long long i = 0; i < count; ++i) {
        uint8_t* p = rgba + i * 4;
        if (channel_distance(p[0], r) <= tolerance && channel_distance(p[1], g) <= tolerance &&
            channel_distance(p[2], b) <= tolerance)
            p[3] = 0;
    }
}

gl_texture texture_load(const char* path) { return load(path, -1); }

// Negative tolerances become 0 here, so a keyed load always keys.
gl_texture texture_load_keyed(const char* path, int tolerance) { return load(path, tolerance < 0 ? 0 : tolerance); }

void texture_delete(gl_texture* texture) {
    if (texture && texture->id) {
        GLuint id = texture->id;
        if (gl_api_loaded()) gl.DeleteTextures(1, &id);
        texture->id = 0;
    }
}

unsigned char* image_load_rgba(const char* path, int* width, int* height) {
    if (!path || !path[0]) return nullptr;
    std::FILE* file = platform_open_regular_file(path, UINT64_MAX);
    if (!file) return nullptr;
    int w = 0, h = 0, components = 0;
    unsigned char* decoded = nullptr;
    // Only the pixel count is checked, not the GL side limit, since no texture is made.
    if (stbi_info_from_file(file, &w, &h, &components) && w > 0 && h > 0 &&
        static_cast<long long>(w) * h <= max_pixels)
        decoded = stbi_load_from_file(file, &w, &h, &components, 4);
    std::fclose(file);
    if (!decoded) return nullptr;
    if (width) *width = w;
    if (height) *height = h;
    return decoded;  // stb allocates with malloc: callers free it with free
}
