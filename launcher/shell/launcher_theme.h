// The launcher's palette, layout sizes and background, and the theme in
// force while the frame loop runs.
#pragma once
#include <cstdint>

struct ImVec2;

struct theme_colour {
    float r, g, b, a;
};

struct launcher_theme {
    theme_colour bg;
    theme_colour bg_mid;
    theme_colour panel;
    theme_colour panel_raised;
    theme_colour control;
    theme_colour control_hover;
    theme_colour border;
    theme_colour accent;
    theme_colour accent_deep;
    theme_colour on_accent;
    theme_colour highlight;
    theme_colour text;
    theme_colour text_muted;
    theme_colour good;
    theme_colour warn;
    theme_colour focus;
    theme_colour shadow;
    float layout_size[11];
    int32_t scanlines;
};
static_assert(sizeof(launcher_theme) == 17 * 16 + 11 * 4 + 4);

// The theme of the running frame loop; widgets read it (null outside).
extern const launcher_theme* active_theme;

void launcher_theme_default(launcher_theme* theme);
// The theme for a host's key (first letters, any case); null gives the default.
const launcher_theme* launcher_theme_for(launcher_theme* scratch, const char* key);
// Replaces the ImGui style with one built from the theme.
void launcher_apply_style(const launcher_theme* theme);
// Paints the whole-window background (and the scanlines over everything).
void draw_window_background(const ImVec2& position, const ImVec2& size);
