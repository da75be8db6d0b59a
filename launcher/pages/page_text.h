// Small drawing helpers the launcher pages share: theme colours as ImGui
// colours, coloured and wrapped texts that are never read as formats, and
// vertical gaps.
#pragma once
#include <imgui/imgui.h>

#include "launcher/imgui/wrapped_text.h"
#include "launcher/shell/launcher_theme.h"

inline ImVec4 page_colour(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

inline void page_text(const theme_colour& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, page_colour(colour));
    ImGui::TextUnformatted(text ? text : "");
    ImGui::PopStyleColor();
}

// Wrapped at spaces, at wrap_width from the cursor (0: the window's edge).
inline void page_text_wrapped(const theme_colour& colour, const char* text, float wrap_width = 0.0f) {
    ImGui::PushStyleColor(ImGuiCol_Text, page_colour(colour));
    ImGui::PushTextWrapPos(wrap_width > 0.0f ? ImGui::GetCursorPosX() + wrap_width : 0.0f);
    text_wrapped_at_spaces(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

inline void page_gap(float height) { ImGui::Dummy(ImVec2(0.0f, height)); }

// The theme's gaps: tiny 4, small 8, column 16, wide 24 in the default theme.
inline float tiny_gap(const launcher_theme* t) { return t->layout_size[0]; }
inline float small_gap(const launcher_theme* t) { return t->layout_size[1]; }
inline float column_gap(const launcher_theme* t) { return t->layout_size[2]; }
inline float wide_gap(const launcher_theme* t) { return t->layout_size[3]; }

// The file name after the last '/' or '\'.
inline const char* page_file_name(const char* path) {
    if (!path) return "";
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// The theme to draw with: the given one, else the frame loop's, else the
// default palette.
inline const launcher_theme* page_theme(const launcher_theme* theme) {
    static const launcher_theme fallback = [] {
        launcher_theme t;
        launcher_theme_default(&t);
        return t;
    }();
    if (theme) return theme;
    return active_theme ? active_theme : &fallback;
}
