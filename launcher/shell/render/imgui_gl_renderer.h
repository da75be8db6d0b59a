// Dear ImGui's draw lists rendered with OpenGL 3.3 core through the host's
// GL entry-point table (host/video/gl_api.h), which must be loaded for the
// current context.
#pragma once

struct ImDrawData;

bool imgui_gl_init();
void imgui_gl_shutdown();
// Creates the program and the font atlas texture when missing.
void imgui_gl_new_frame();
// The font atlas changed: its texture is rebuilt on the next frame.
void imgui_gl_invalidate_fonts();
void imgui_gl_render(ImDrawData* draw_data);
