// Compiling and linking GLSL: the driver calls and its log, shared by the
// presenter's programs, shader presets and the Mode 7 renderer, which each
// report problems in their own words.
#pragma once
#include "host/video/gl_api.h"

// Compiles one stage from `count` source parts. Returns the shader, or 0
// when it does not compile. The driver's log, cut to log_size - 1
// characters, is left in `log` (empty when the driver said nothing).
GLuint gl_compile_stage(GLenum kind, const char* const* parts, int count, char* log, int log_size);
// Links two compiled stages; 0 when linking fails. The stages stay the
// caller's. The log as above.
GLuint gl_link_stages(GLuint vertex, GLuint fragment, char* log, int log_size);
