// Shader presets: multi-pass GLSL post-processing chains ("shaders = N" key
// files, or one ".glsl" file) run between the frame texture and the window.
#pragma once
#include <cstdint>

#include "host/gl_source.h"

struct shader_preset;

// Loads and compiles a preset; null (with a message on standard error) when
// it cannot be used.
shader_preset* shader_preset_load(const char* path);
// Reads the key = value file into `preset` (no GL calls). False when the
// file cannot be read or its "shaders" key is missing or out of range.
bool shader_preset_parse(shader_preset* preset, const char* path);
// Draws `source` through every pass; the last pass draws into the
// framebuffer bound on entry, at the viewport (x, y, width, height). The
// preset keeps its own copies of earlier frames for the "Prev" inputs, so
// the caller's texture stays the caller's.
void shader_preset_render(shader_preset* preset, const gl_source* source, int x, int y, int width,
                          int height);
void shader_preset_free(shader_preset* preset);
