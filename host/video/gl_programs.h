// The OpenGL backend's own drawing pieces: the full-window quad and the two
// small programs (textured blit, flat colour) it draws with.
#pragma once
#include <cstdint>

// Four vertices (x, y, z, u, v) drawn as a triangle strip; attribute 0 the
// position, attribute 1 the texture coordinate (v = 0 on the top row).
struct gl_quad {
    uint32_t vertex_array;
    uint32_t vertex_buffer;
};
void gl_quad_create(gl_quad* quad);
// Binds the quad with its attributes set up again: a preset may have drawn
// with the same vertex array bound in between.
void gl_quad_bind(const gl_quad* quad);
void gl_quad_draw(const gl_quad* quad);
void gl_quad_free(gl_quad* quad);

struct gl_programs {
    uint32_t blit;             // samples "texture1" on unit 0
    uint32_t colour;           // draws the uniform "color"
    int32_t colour_location;
};
// A compile or link failure prints the driver's log and leaves that program
// unusable (0); the backend still runs.
void gl_programs_create(gl_programs* programs);
void gl_programs_free(gl_programs* programs);
