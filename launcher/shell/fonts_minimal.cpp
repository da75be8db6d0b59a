/*
 * Builds an atlas that holds only ImGui's default font, rasterised at the theme's size times the
 * display scale and drawn at 1/scale; a non-positive scale counts as 1. Then it invalidates the
 * renderer's fonts and applies the theme's style.
 */
#include "launcher/shell/fonts_minimal.h"

#include <imgui/imgui.h>

#include "launcher/shell/imgui_gl_renderer.h"
#include "launcher/shell/launcher_theme.h"

void dvl_build_fonts_and_style(const launcher_theme* theme, float ui_scale) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    ImFontConfig config;
    // Rasterised at the display's scale, drawn at logical size.
    const float scale = ui_scale > 0.0f ? ui_scale : 1.0f;
    config.SizePixels = theme->layout_size[7] * scale;
    io.Fonts->AddFontDefault(&config);
    io.FontGlobalScale = 1.0f / scale;
    io.Fonts->Build();
    imgui_gl_invalidate_fonts();
    launcher_apply_style(theme);
}
