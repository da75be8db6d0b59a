// What the OpenGL presenter shows: a texture and the size of the picture in it.
#pragma once
#include <cstdint>

struct gl_source {
    uint32_t texture;  // GL texture name; 0 none
    uint16_t width;
    uint16_t height;
};
static_assert(sizeof(gl_source) == 8);
