/*
 * Builds the full-screen quad and the two fixed programs the GL presenter draws with: blit samples
 * texture unit 0 across the quad, and colour fills it with one uniform colour. The buffer holds
 * four vertices, each a position and a texture coordinate, as a triangle strip over clip space.
 * Texture coordinate v = 0 sits at the top, so the first uploaded row shows at the top. Creation
 * needs a current context with loaded entry points; a program that fails to build stays 0 and its
 * location -1.
 */
#include "host/video/gl_programs.h"

#include <cstdio>

#include "host/video/gl_api.h"
#include "host/video/gl_shader.h"

namespace {

const float quad_vertices[20] = {
    -1.0f, 1.0f,  0.0f, 0.0f, 0.0f,  //
    -1.0f, -1.0f, 0.0f, 0.0f, 1.0f,  //
    1.0f,  1.0f,  0.0f, 1.0f, 0.0f,  //
    1.0f,  -1.0f, 0.0f, 1.0f, 1.0f,
};
static_assert(sizeof quad_vertices == 80);
// Five floats per vertex; the texture coordinate starts at byte 12, after the three position
// floats.
constexpr int vertex_stride = 20;

const char* const vertex_source =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 1) in vec2 aTexCoord;\n"
    "out vec2 TexCoord;\n"
    "void main() {\n"
    "    gl_Position = vec4(aPos, 1.0);\n"
    "    TexCoord = aTexCoord;\n"
    "}\n";

const char* const blit_fragment_source =
    "#version 330 core\n"
    "in vec2 TexCoord;\n"
    "out vec4 FragColor;\n"
    "uniform sampler2D texture1;\n"
    "void main() {\n"
    "    FragColor = texture(texture1, TexCoord);\n"
    "}\n";

const char* const colour_fragment_source =
    "#version 330 core\n"
    "out vec4 FragColor;\n"
    "uniform vec4 color;\n"
    "void main() {\n"
    "    FragColor = color;\n"
    "}\n";

// The driver's log (at most 512 characters) on standard output; the
// program is then left out and presentation goes on without it.
GLuint link(const char* fragment_source) {
    // One byte more than the 512 characters the log holds, for the terminator.
    char log[513];
    const GLuint vertex = gl_compile_stage(GL_VERTEX_SHADER, &vertex_source, 1, log, sizeof log);
    if (!vertex) {
        std::printf("%s\n", log);
        return 0;
    }
    GLuint program = 0;
    const GLuint fragment = gl_compile_stage(GL_FRAGMENT_SHADER, &fragment_source, 1, log, sizeof log);
    if (fragment) {
        program = gl_link_stages(vertex, fragment, log, sizeof log);
        // The linked program keeps its own copy, so both stages are deleted whether or not the
        // link worked.
        gl.DeleteShader(fragment);
    }
    if (!program) std::printf("%s\n", log);
    gl.DeleteShader(vertex);
    return program;
}

}  // namespace

void gl_quad_create(gl_quad* quad) {
    gl.GenVertexArrays(1, &quad->vertex_array);
    gl.GenBuffers(1, &quad->vertex_buffer);
    gl.BindVertexArray(quad->vertex_array);
    gl.BindBuffer(GL_ARRAY_BUFFER, quad->vertex_buffer);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof quad_vertices, quad_vertices, GL_STATIC_DRAW);
    // Draw repeats this binding each time, so other code may change the array and attribute
    // bindings between frames.
    gl_quad_bind(quad);
}

void gl_quad_bind(const gl_quad* quad) {
    gl.BindVertexArray(quad->vertex_array);
    gl.BindBuffer(GL_ARRAY_BUFFER, quad->vertex_buffer);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, vertex_stride, (const void*)0);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, vertex_stride, (const void*)12);
    gl.EnableVertexAttribArray(1);
}

void gl_quad_draw(const gl_quad* quad) {
    gl_quad_bind(quad);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void gl_quad_free(gl_quad* quad) {
    if (quad->vertex_array) gl.DeleteVertexArrays(1, &quad->vertex_array);
    if (quad->vertex_buffer) gl.DeleteBuffers(1, &quad->vertex_buffer);
    *quad = gl_quad{};
}

void gl_programs_create(gl_programs* programs) {
    programs->blit = link(blit_fragment_source);
    programs->colour = link(colour_fragment_source);
    programs->colour_location = -1;
    if (programs->blit) {
        gl.UseProgram(programs->blit);
        // The sampler reads unit 0, the unit the backend activates before binding the frame
        // texture.
        gl.Uniform1i(gl.GetUniformLocation(programs->blit, "texture1"), 0);
    }
    if (programs->colour) programs->colour_location = gl.GetUniformLocation(programs->colour, "color");
    gl.UseProgram(0);
}

void gl_programs_free(gl_programs* programs) {
    if (programs->blit) gl.DeleteProgram(programs->blit);
    if (programs->colour) gl.DeleteProgram(programs->colour);
    *programs = gl_programs{};
}
