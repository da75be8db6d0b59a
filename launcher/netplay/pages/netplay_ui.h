// Small drawing helpers of the netplay pages: texts in the theme's role
// colours (never formatted from provider texts), wrapped text and a modal
// that opens while its request flag is set.
#pragma once
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include "launcher/shell/launcher_theme.h"

inline ImVec4 np_colour(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

inline void np_text(const theme_colour& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, np_colour(colour));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

// Wrapped at wrap pixels from the window's left (0: the window's edge).
inline void np_text_wrapped(const theme_colour& colour, const char* text, float wrap = 0.0f) {
    ImGui::PushStyleColor(ImGuiCol_Text, np_colour(colour));
    ImGui::PushTextWrapPos(wrap > 0.0f ? ImGui::GetCursorPosX() + wrap : 0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// Whether the current window lies behind an open modal. An item there can
// still answer hovered in the frame a modal opens (hover was decided before
// it), and a first tooltip begun then trips ImGui's modal ordering.
inline bool np_behind_modal() {
    ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    return modal && !ImGui::IsWindowWithinBeginStackOf(ImGui::GetCurrentWindow(), modal);
}

// A tooltip shown on hover, also while the item is disabled, wrapped at 360;
// none for items behind a modal.
inline void np_tooltip(const char* text) {
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) || np_behind_modal()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(360.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

inline bool np_button(const char* label, float width, bool enabled = true, float height = 0.0f) {
    if (!enabled) ImGui::BeginDisabled();
    const bool pressed = ImGui::Button(label, ImVec2(width, height));
    if (!enabled) ImGui::EndDisabled();
    return pressed && enabled;
}

// Opens the popup name while flag is set and it is not open yet; begins it
// centred. True while it is open (end it with ImGui::EndPopup). The close
// box clears the flag.
inline bool np_begin_modal(const char* name, unsigned char* flag, float width) {
    if (*flag && !ImGui::IsPopupOpen(name)) ImGui::OpenPopup(name);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    if (width > 0.0f) ImGui::SetNextWindowSize(ImVec2(width, 0.0f));
    bool open = true;
    if (!ImGui::BeginPopupModal(name, &open, width > 0.0f ? 0 : ImGuiWindowFlags_AlwaysAutoResize)) {
        if (!open) *flag = 0;
        return false;
    }
    if (!open || !*flag) {
        *flag = 0;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return false;
    }
    return true;
}
