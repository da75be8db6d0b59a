// The launcher's drawing helpers on top of Dear ImGui. Colours and sizes come
// from active_theme (or the theme passed in); labels pass through dvl_tr and
// are never read as formats.
#pragma once
#include <imgui/imgui.h>

#include <cstddef>
#include <cstdint>

#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/render/gl_texture.h"

// True when pressed while enabled.
bool accent_button(const char* id, const char* label, const ImVec2& size, bool enabled, bool play_triangle);
void soft_shadow(ImDrawList* list, const ImVec2& min, const ImVec2& max, float rounding, ImU32 colour,
                 float strength, int layers);
void section_header(const char* label);
void settings_label(const char* label, const launcher_theme* theme, float x);
// The label in the muted colour with its hover help (for known labels), then
// the cursor moves right so a control of control_width ends at the row's end.
void settings_label_help(const char* label, const launcher_theme* theme, float control_width);
// The help text of a settings label, or null.
const char* settings_label_help_text(const char* label);
float settings_control_width(const char* label, const launcher_theme* theme, float content_width, bool with_arrow);
struct settings_enum_item {
    int32_t value;
    const char* label;
};
// A labelled combo over the table; returns the chosen value (current when
// nothing is chosen or current is not in the table).
int32_t settings_enum_combo(const char* label, const launcher_theme* theme, const char* id,
                            const settings_enum_item* items, int count, int32_t current);
// Raises *running_max to the label's width.
void measure_label_width(const char* label, float* running_max);
// The picture fitted into the box and centred, with an invisible button over it.
bool draw_texture_button(const gl_texture& texture, float width, float height, const char* id);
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
