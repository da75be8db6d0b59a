/*
 * Implements the compat_ helpers over Dear ImGui's public and internal API. File state backs them:
 * the link colour, the nav_always flag, and a stack of storage keys that pairs each
 * compat_begin_child_auto with its compat_end_child_auto. An auto child is measured as it ends,
 * and its height is stored under the child's id, so begin reads last frame's height and the child
 * follows its content one frame late.
 */
#include "launcher/imgui/imgui_compat.h"

#include <imgui/imgui_internal.h>

#include <string>

#include "platform/desktop/desktop_open.h"

namespace {

ImVec4 link_colour(0.604f, 0.361f, 1.0f, 1.0f);
bool nav_always = false;
// Storage keys of the auto-resizing children open now, innermost last.
ImVector<ImGuiID> auto_child_keys;

}  // namespace

bool compat_check_version() { return IMGUI_CHECKVERSION(); }

void compat_set_text_link_colour(const ImVec4& colour) { link_colour = colour; }
ImVec4 compat_text_link_colour() { return link_colour; }

bool compat_begin_child_auto(const char* id, float width, bool border) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID(id);
    float height = storage->GetFloat(key, 0.0f);
    // With nothing stored yet, or a stored zero, the height is one framed line with spacing.
    if (height <= 0.0f) height = ImGui::GetFrameHeightWithSpacing();
    // By name, so the child's window name holds its id text (same id as key).
    const bool open = ImGui::BeginChild(id, ImVec2(width, height), border,
                                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // Pushed even when BeginChild returns false, because end must still be called and pops this
    // key.
    auto_child_keys.push_back(key);
    return open;
}

void compat_end_child_auto() {
    ImGuiWindow* child = ImGui::GetCurrentWindow();
    // An unpaired end uses key 0 instead of reading an empty stack.
    const ImGuiID key = auto_child_keys.empty() ? 0 : auto_child_keys.back();
    if (!auto_child_keys.empty()) auto_child_keys.pop_back();
    const ImGuiStyle& style = ImGui::GetStyle();
    // Measured before EndChild, while the child is still current: items from y 200 to 320 give
    // 120.
    const float content = child->DC.CursorMaxPos.y - child->DC.CursorStartPos.y;
    // Padding is added only when the child uses window padding; with WindowPadding.y 8, the 120
    // above becomes 136.
    const float padding = (child->Flags & ImGuiWindowFlags_AlwaysUseWindowPadding) || child->WindowBorderSize > 0.0f
                              ? style.WindowPadding.y * 2.0f
                              : 0.0f;
    ImGui::EndChild();
    // After EndChild the parent is current again, so this writes the same storage that begin read.
    ImGui::GetStateStorage()->SetFloat(key, content + padding);
}

void compat_set_item_tooltip(const char* text) {
    if (!text || !text[0]) return;
    // AllowWhenDisabled lets disabled items still get their tooltip.
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(text);
    ImGui::EndTooltip();
}

bool compat_text_link(const char* label) {
    ImGui::PushStyleColor(ImGuiCol_Text, link_colour);
    ImGui::TextUnformatted(label ? label : "");
    ImGui::PopStyleColor();
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) {
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, ImGui::GetColorU32(link_colour));
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    // True on the left button's press, not its release.
    return hovered && ImGui::IsMouseClicked(0);
}

void compat_separator_text(const char* label) {
    ImGui::TextUnformatted(label ? label : "");
    ImGui::SameLine();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float right = ImGui::GetWindowContentRegionMax().x + ImGui::GetWindowPos().x;
    const float y = pos.y + ImGui::GetTextLineHeight() * 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, y), ImVec2(right, y), ImGui::GetColorU32(ImGuiCol_Separator));
    // Ends the SameLine row, so the next widget starts below the line.
    ImGui::NewLine();
}

void compat_focus_last_item() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* window = g.CurrentWindow;
    const ImGuiID id = g.LastItemData.ID;
    // Id 0 means the last item has no id, so there is nothing to focus.
    if (!window || id == 0) return;
    ImGui::FocusWindow(window);
    ImGui::SetFocusID(id, window);
    g.NavDisableHighlight = false;
    // Shows the navigation highlight and keeps mouse hover from taking it over.
    g.NavDisableMouseHover = true;
}

bool compat_nav_cursor_visible() {
    ImGuiContext* g = ImGui::GetCurrentContext();
    return g && !g->NavDisableHighlight;
}

void compat_set_nav_always(bool always) { nav_always = always; }

// Acts only after compat_set_nav_always(true); each call turns the highlight back on after a
// mouse-caused hide.
void compat_nav_cursor_keep_visible() {
    if (!nav_always) return;
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (g) g->NavDisableHighlight = false;
}

bool compat_open_in_shell(const char* target) { return platform_open_in_desktop(target); }
