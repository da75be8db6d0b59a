/*
 * Wraps each settings section's drawing function in a bordered ImGui child window, so the settings
 * page can place every section as a framed block. Video and audio pick an auto-sized child or a
 * fixed non-scrolling one from their own height test and settings_two_columns. Input, system,
 * solar and hotkeys always take the auto-sized child.
 */
#include "launcher/shell/sections/settings_section_frames.h"

#include <imgui/imgui.h>

#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/settings/settings_page.h"
#include "launcher/pages/settings/settings_sections.h"
#include "launcher/pages/settings/video_section.h"

namespace {

using section_body = void (*)(launcher_model*, const launcher_theme*);

// Grows with its content when tall or in one column; else fills the space
// the page gave it, without scrolling.
void framed(const char* id, bool grows, section_body body, launcher_model* model, const launcher_theme* theme) {
    // The auto child is opened and closed through the compat helpers, and the early return keeps
    // the fixed-size Begin/EndChild pair below from also running.
    if (grows) {
        compat_begin_child_auto(id, 0.0f, true);
        body(model, theme);
        compat_end_child_auto();
        return;
    }
    // A size of (0,0) takes all of the region left in the parent. With scrolling off, content
    // taller than that region is clipped rather than scrolled.
    ImGui::BeginChild(id, ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    body(model, theme);
    ImGui::EndChild();
}

}  // namespace

void draw_video_frame(launcher_model* model, const launcher_theme* theme) {
    // Video grows when it reports itself tall or when the page is in one column. For example, two
    // columns with a short video section gives the fixed frame.
    framed("disp", video_is_tall(model) || !settings_two_columns, draw_video_section, model, theme);
}

void draw_audio_frame(launcher_model* model, const launcher_theme* theme) {
    framed("audio", audio_is_tall(model) || !settings_two_columns, draw_audio_section, model, theme);
}

void draw_input_frame(launcher_model* model, const launcher_theme* theme) {
    // The id string names the ImGui child, so each frame drawn in one window needs a distinct id.
    framed("input", true, draw_input_section, model, theme);
}

void draw_system_frame(launcher_model* model, const launcher_theme* theme) {
    framed("system", true, draw_system_section, model, theme);
}

void draw_solar_frame(launcher_model* model, const launcher_theme* theme) {
    framed("solar", true, draw_solar_section, model, theme);
}

void draw_hotkeys_frame(launcher_model* model, const launcher_theme* theme) {
    framed("hotkeys", true, draw_hotkeys_section, model, theme);
}
