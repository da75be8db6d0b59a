/*
 * Wraps the driver's compile and link calls so each returns a usable object or 0. The log is
 * cleared first and, once a shader or program exists, is filled from the driver whether or not the
 * step succeeded.
 */
#include "host/video/gl_shader.h"

GLuint gl_compile_stage(GLenum kind, const char* const* parts, int count, char* log, int log_size) {
    // Cleared first so that failing to create the object still leaves an empty, terminated log.
    log[0] = '\0';
    const GLuint shader = gl.CreateShader(kind);
    if (shader == 0) return 0;
    gl.ShaderSource(shader, count, parts, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The log is read before the status is checked, so warnings from a successful compile also
    // reach the caller.
    gl.GetShaderInfoLog(shader, log_size, nullptr, log);
    if (ok == GL_TRUE) return shader;
    gl.DeleteShader(shader);
    return 0;
}

GLuint gl_link_stages(GLuint vertex, GLuint fragment, char* log, int log_size) {
    log[0] = '\0';
    GLuint program = gl.CreateProgram();
    if (program == 0) return 0;
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    gl.GetProgramInfoLog(program, log_size, nullptr, log);
    if (ok == GL_TRUE) return program;
    // Only the failed program is deleted; the attached stages stay the caller's to free.
    gl.DeleteProgram(program);
    return 0;
}
