// Calls the launcher uses that the installed Dear ImGui (1.86) does not have
// under these names, written over what it does have.
#pragma once
#include <imgui/imgui.h>

// The keyboard and gamepad navigation cursor's colour slot.
constexpr ImGuiCol compat_col_nav_cursor = ImGuiCol_NavHighlight;

// Checks that the library's structures match its headers.
bool compat_check_version();

// The colour of text links (set with the theme).
void compat_set_text_link_colour(const ImVec4& colour);
ImVec4 compat_text_link_colour();

// A child whose height follows its content: the content height of the last
// frame (a small height on the first). Always pair with compat_end_child_auto.
bool compat_begin_child_auto(const char* id, float width, bool border);
void compat_end_child_auto();
// A tooltip over the last item while it is hovered, disabled items included.
// The text is shown as it is, never read as a format.
void compat_set_item_tooltip(const char* text);
// Text drawn as a link; true when clicked.
bool compat_text_link(const char* label);
// A separator with a label at its left.
void compat_separator_text(const char* label);
// Moves keyboard and gamepad focus to the item just drawn (any item, not
// only text fields) and shows the navigation cursor on it.
void compat_focus_last_item();
// Whether the keyboard and gamepad navigation cursor is shown now.
bool compat_nav_cursor_visible();
// Keep the navigation cursor visible even after mouse use (QMT_NAV_ALWAYS).
void compat_set_nav_always(bool always);
void compat_nav_cursor_keep_visible();
// Opens a web address or file in the desktop's handler (xdg-open, as an
// argument vector); false when it could not be started.
bool compat_open_in_shell(const char* target);

// A progress bar at the fraction, or a bar that moves back and forth when
// the fraction is negative (progress of unknown extent).
inline void imgui_progress_bar(float fraction, const ImVec2& size = ImVec2(-1.0f, 0.0f)) {
#if IMGUI_VERSION_NUM >= 19000
    ImGui::ProgressBar(fraction < 0 ? -1.0f * float(ImGui::GetTime()) : fraction, size);
#else
    if (fraction >= 0) {
        ImGui::ProgressBar(fraction, size);
        return;
    }
    // An empty bar with a third-wide block sliding along it.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImGui::ProgressBar(0.0f, size, "");
    const ImVec2 end = ImGui::GetItemRectMax();
    const float width = end.x - start.x;
    const float block = width / 3.0f;
    const float phase = float(ImGui::GetTime()) * 0.8f;
    const float t = phase - float(int(phase));
    const float travel = t < 0.5f ? t * 2.0f : (1.0f - t) * 2.0f;
    const float x = start.x + travel * (width - block);
    const float pad = ImGui::GetStyle().FrameBorderSize;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x, start.y + pad), ImVec2(x + block, end.y - pad),
                                              ImGui::GetColorU32(ImGuiCol_PlotHistogram),
                                              ImGui::GetStyle().FrameRounding);
#endif
}

// The centre of the main viewport.
inline ImVec2 imgui_viewport_center() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    return ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f);
}
