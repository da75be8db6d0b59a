/*
 * Shows a centred, 640-px-wide modal with the model's rebuild failure text in the warning colour,
 * reopening it each frame while that text is set. Pressing OK clears the text, which ends the
 * notice.
 */
#include "launcher/pages/setup/rebuild_notice.h"

#include <imgui/imgui.h>

#include "launcher/core/launcher_model.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/shell/launcher_theme.h"

namespace {

constexpr const char* notice_popup = "Rebuild failed";

}  // namespace

bool draw_rebuild_failure_notice(launcher_model* model, const launcher_theme* theme) {
    if (!model || !theme || !model->rebuild_failure_text) return false;
    // Opens only when not already open, so the popup is not restarted every frame.
    if (!ImGui::IsPopupOpen(notice_popup)) ImGui::OpenPopup(notice_popup);
    ImGui::SetNextWindowPos(imgui_viewport_center(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(640.0f, 0.0f));
    // A frame where the modal is not yet visible still returns true, so other modals keep waiting.
    if (!ImGui::BeginPopupModal(notice_popup, nullptr,
                                ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                    ImGuiWindowFlags_NoSavedSettings))
        return true;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(theme->warn.r, theme->warn.g, theme->warn.b, theme->warn.a));
    ImGui::PushTextWrapPos(0.0f);
    text_wrapped_at_spaces(model->rebuild_failure_text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    if (ImGui::Button("OK", ImVec2(100.0f, 34.0f))) {
        // Clearing the pointer makes the next call return false at its first check.
        model->rebuild_failure_text = nullptr;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return true;
}
