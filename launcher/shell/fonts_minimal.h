// Fonts until the launcher's font and emoji cache lands (it replaces this
// file): ImGui's built-in font at the theme's size, and the theme's style.
#pragma once

struct launcher_theme;

void dvl_build_fonts_and_style(const launcher_theme* theme, float ui_scale);
