// The launcher's drawing helpers on top of Dear ImGui. Colours and sizes come
// from active_theme (or the theme passed in); labels pass through dvl_tr and
// are never read as formats.
#pragma once
#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "launcher/shell/gl_texture.h"
#include "launcher/shell/launcher_theme.h"

// True when pressed while enabled.
bool accent_button(const char* id, const char* label, const ImVec2& size, bool enabled, bool play_triangle);
void soft_shadow(ImDrawList* list, const ImVec2& min, const ImVec2& max, float rounding, ImU32 colour,
                 float strength, int layers);
void section_header(const char* label);
void settings_label(const char* label, const launcher_theme* theme, float x);
float settings_control_width(const char* label, const launcher_theme* theme, float content_width, bool with_arrow);
// The text when it fits width; else "…" and the shortest tail of whole UTF-8
// characters that fits; "…" alone when none does.
const char* ellipsize_left(const char* text, float width, char* buffer, size_t size);
void draw_fitted_texture(const gl_texture& texture, float box_width, float box_height);
void draw_cover_image(const gl_texture& texture, float height, float width);
void draw_verdict_mark(bool ok, const launcher_theme* theme);
bool download_icon_button(const char* id, float size, bool enabled, const launcher_theme* theme,
                          const char* tooltip);
void center_cursor_y(float row_height, float item_height);
ImU32 theme_color_u32(const theme_colour& colour, float alpha_factor);
