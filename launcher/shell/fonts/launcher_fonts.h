// The launcher's font atlas: a Latin text face with a Japanese subset and a
// symbol face merged in, plus the colour emoji glyphs, built for the display
// scale; and the theme's style.
#pragma once
#include <string>

struct launcher_theme;

struct launcher_font_paths {
    std::string main;      // empty or unusable: ImGui's built-in font
    std::string japanese;  // merged when usable
    std::string symbols;   // merged when usable
};

// The bundled files under assets/fonts beside the program, else the
// installed faces of the same families.
launcher_font_paths launcher_default_font_paths();
void dvl_build_fonts_and_style(const launcher_theme* theme, float ui_scale, const launcher_font_paths& paths);
// With the default paths, looked up once per process.
void dvl_build_fonts_and_style(const launcher_theme* theme, float ui_scale);
