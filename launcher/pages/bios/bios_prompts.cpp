/*
 * Draws the two BIOS modals through one routine, parameterised by a bios_prompt that holds the
 * texts, the path and three button callbacks. Each frame the model's prompt flag decides whether
 * the popup is opened or closed. While the model offers a prepare step, its hint and label replace
 * the prompt's explanation and the rebuild button text. Button presses call the prompt's callbacks
 * inside the open popup. Those callbacks are the model's BIOS operations, which are expected to
 * clear the flag that closes the modal.
 */
#include "launcher/pages/bios/bios_prompts.h"

#include <imgui/imgui.h>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/launcher_model.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/shell/launcher_theme.h"

namespace {

ImVec4 v4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// What differs between the two prompts; the rest is one shape.
struct bios_prompt {
    const char* title;
    float wrap;
    const char* explanation;
    const char* selection_label;  // followed by the path
    const char* selection_openbios;
    const char* path;
    // Run for Generate & rebuild, Use OpenBIOS and Cancel, in that order, when their buttons are
    // pressed in the same frame.
    void (*rebuild)(launcher_model*);
    void (*use_openbios)(launcher_model*);
    void (*cancel)(launcher_model*);
};

// Either prepare function counts as a callback.
bool prepare_callback_present(const launcher_model* model) {
    return model->prepare_fn != nullptr || model->prepare_progress_fn != nullptr;
}

void draw_bios_prompt(launcher_model* model, const launcher_theme* theme, bool shown, const bios_prompt& prompt) {
    // CloseCurrentPopup acts only inside the popup, so a modal still open after its flag clears is
    // entered once just to close it.
    if (!shown) {
        if (ImGui::IsPopupOpen(prompt.title)) {
            if (ImGui::BeginPopupModal(prompt.title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
                ImGui::CloseCurrentPopup();
                ImGui::EndPopup();
            }
        }
        return;
    }
    // Opened once; ImGui keeps it open across frames, and calling OpenPopup again each frame is
    // avoided by this check.
    if (!ImGui::IsPopupOpen(prompt.title)) ImGui::OpenPopup(prompt.title);
    ImGui::SetNextWindowPos(imgui_viewport_center(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // A false return means the modal is not shown this frame, and EndPopup must not be called.
    if (!ImGui::BeginPopupModal(prompt.title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;

    const bool prepare_offered = launcher_bios_prepare_offered(model);
    const char* explanation = prepare_offered ? launcher_bios_prepare_hint(model) : prompt.explanation;
    // Text wraps at prompt.wrap pixels from the current x: 420 for the switch prompt and 440 for
    // the not-ready prompt.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + prompt.wrap);
    text_wrapped_at_spaces(explanation);
    ImGui::Dummy(ImVec2(0, 8));
    // An empty path is shown as the OpenBIOS selection line instead of a label and a path.
    if (prompt.path[0] != '\0') {
        ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->text_muted));
        ImGui::TextUnformatted(prompt.selection_label);
        ImGui::PopStyleColor();
        ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->text));
        text_wrapped_at_spaces(prompt.path);
        ImGui::PopStyleColor();
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->text_muted));
        ImGui::TextUnformatted(prompt.selection_openbios);
        ImGui::PopStyleColor();
    }
    if (model->bios_message[0] != '\0') {
        ImGui::Dummy(ImVec2(0, 6));
        ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->warn));
        text_wrapped_at_spaces(model->bios_message);
        ImGui::PopStyleColor();
    }
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0, 12));

    const bool has_callback = prepare_callback_present(model);
    // Enabled when the model offers a prepare step, or when a disc file is selected and a prepare
    // callback exists. The tooltip then names whichever condition is missing, the file or the
    // callback.
    const bool rebuild_enabled =
        prepare_offered || (model->file_selected && model->file_path[0] != '\0' && has_callback);
    const char* prepare_label = prepare_offered ? launcher_bios_prepare_label(model) : nullptr;
    ImGui::BeginDisabled(!rebuild_enabled);
    const bool rebuild = ImGui::Button(prepare_label && prepare_label[0] ? prepare_label : "Generate & rebuild\xE2\x80\xA6",
                                       ImVec2(200, 32));
    ImGui::EndDisabled();
    if (!rebuild_enabled)
        compat_set_item_tooltip(has_callback ? "Select a disc image first"
                                             : "Generate is unavailable (project/SDK not found).\nLaunch from Corvane, "
                                               "or run the game from its source tree (src/current).");
    ImGui::SameLine();
    const bool openbios = ImGui::Button("Use OpenBIOS", ImVec2(130, 32));
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel", ImVec2(100, 32));
    // The actions run after all three buttons are laid out, and still before EndPopup.
    if (rebuild) prompt.rebuild(model);
    if (openbios) prompt.use_openbios(model);
    if (cancel) prompt.cancel(model);
    ImGui::EndPopup();
}

// Cancels the pending switch, then selects the empty path, which this file displays as OpenBIOS.
void switch_use_openbios(launcher_model* model) {
    launcher_bios_switch_cancel(model);
    launcher_bios_select(model, "");
}

}  // namespace

void draw_switch_bios_modal(launcher_model* model, const launcher_theme* theme) {
    if (!model || !theme) return;
    // Shows the pending path the player just chose.
    const bios_prompt prompt{
        "Switch BIOS?",
        420.0f,
        "This retail BIOS is not compiled into the current build yet. Generate & rebuild will emit its BIOS C and "
        "rebuild the game binary with your current disc and toolchain. OpenBIOS switches never need this \xE2\x80\x94 "
        "use Use OpenBIOS instead.",
        "Selected:",
        "Selected: OpenBIOS",
        model->bios_pending_path,
        launcher_bios_switch_confirm,
        switch_use_openbios,
        launcher_bios_switch_cancel,
    };
    draw_bios_prompt(model, theme, model->bios_switch_prompt != 0, prompt);
}

void draw_bios_not_ready_modal(launcher_model* model, const launcher_theme* theme) {
    if (!model || !theme) return;
    // Shows the BIOS path already in the settings.
    const bios_prompt prompt{
        "BIOS not ready to Play",
        440.0f,
        "The selected retail BIOS is not compiled into this build. Generate & rebuild with it (same disc and "
        "toolchain), switch to OpenBIOS to Play without rebuilding, or cancel and keep the current selection.",
        "Current selection:",
        "Current selection: OpenBIOS",
        model->settings.bios_path,
        launcher_bios_prepare_start,
        launcher_bios_use_openbios,
        launcher_bios_prepare_cancel,
    };
    draw_bios_prompt(model, theme, model->bios_prepare_prompt != 0, prompt);
}
