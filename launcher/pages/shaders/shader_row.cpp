/*
 * Draws the video section's Shader row: a combo holding None, each preset in the folder, and a
 * disabled Custom entry when the stored path matches no preset, followed by Browse, Folder and
 * Clear buttons. The preset folder is rescanned every frame for the preview text and again while
 * the combo is open. Every choice goes through launcher_set_shader or launcher_clear_shader; the
 * row only reads model->settings.shader_path.
 */
#include <imgui/imgui.h>

#include <system_error>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/shaders/shader_presets.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// Creates the folder first so the shell has something to open on first use.
void open_preset_folder() {
    const std::filesystem::path folder = shader_preset_folder();
    std::error_code ignored;  // a read-only install cannot have it; the row still works
    std::filesystem::create_directories(folder, ignored);
    compat_open_in_shell(folder.string().c_str());
}

}  // namespace

// The preview is "None" when nothing is stored, the first matching preset's name when one matches,
// and otherwise "Custom".
void draw_shader_row(launcher_model* model, const launcher_theme* theme, float label_x) {
    const launcher_theme* t = page_theme(theme);
    const char* stored = model->settings.shader_path;
    settings_label("Shader", t, label_x);
    const char* current = dvl_tr(stored[0] ? "Custom" : "None");
    for (const shader_preset_entry& preset : shader_presets_refresh())
        if (shader_preset_matches(preset.path, stored)) {
            current = preset.name.c_str();
            break;
        }
    const float gap = small_gap(t);
    // Reserves the three fixed button widths (78, 72 and 64) and three gaps, with a floor of 120.
    // Example: 600 available and a gap of 8 give 600 - 214 - 24 = 362.
    float width = ImGui::GetContentRegionAvail().x - 78.0f - 72.0f - 64.0f - 3.0f * gap;
    if (width < 120.0f) width = 120.0f;
    ImGui::SetNextItemWidth(width);
    std::string preview = current;  // the list is rebuilt below while the combo is open
    if (ImGui::BeginCombo("##shader_preset", preview.c_str())) {
        // Kept as a copy rather than a reference to the shared list that each refresh replaces.
        const std::vector<shader_preset_entry> list = shader_presets_refresh();
        if (ImGui::Selectable(dvl_tr("None"), stored[0] == 0)) launcher_clear_shader(model);
        bool matched = false;
        for (size_t i = 0; i < list.size(); ++i) {
            const bool selected = shader_preset_matches(list[i].path, stored);
            matched = matched || selected;
            ImGui::PushID(int(i));
            if (ImGui::Selectable(list[i].name.c_str(), selected)) {
                // The stored text depends on the console, so the same file can be stored in
                // different forms.
                const std::string path = shader_preset_stored_path(list[i].path, model->console_name);
                launcher_set_shader(model, path.c_str());
            }
            compat_set_item_tooltip(list[i].path.c_str());
            ImGui::PopID();
        }
        // Shown selected but disabled, so a stored custom file stays visible yet cannot be picked
        // again.
        if (stored[0] && !matched) {
            ImGui::BeginDisabled();
            ImGui::Selectable(dvl_tr("Custom"), true);
            ImGui::EndDisabled();
        }
        ImGui::EndCombo();
    }
    // The tooltip on the combo shows the full stored path.
    if (stored[0]) compat_set_item_tooltip(stored);
    ImGui::PushID("shader_buttons");  // other rows of the section have a "Browse" too
    ImGui::SameLine(0.0f, gap);
    if (ImGui::Button(dvl_tr("Browse"), ImVec2(78.0f, 30.0f)))
        request_open_file(model, "Select GLSL shader", {"*.glsl", "*.glslp"}, "GLSL shader (.glsl .glslp)",
                          [model](const char* path) {
                              // A cancelled picker passes null, which leaves the setting
                              // unchanged; a browsed path is stored exactly as returned, not
                              // converted like a preset's.
                              if (path) launcher_set_shader(model, path);
                          });
    ImGui::SameLine(0.0f, gap);
    if (ImGui::Button(dvl_tr("Folder"), ImVec2(72.0f, 30.0f))) open_preset_folder();
    compat_set_item_tooltip(dvl_tr("Open assets/shaders to add presets."));
    ImGui::SameLine(0.0f, gap);
    // Clear is disabled when nothing is stored.
    ImGui::BeginDisabled(stored[0] == 0);
    if (ImGui::Button(dvl_tr("Clear"), ImVec2(64.0f, 30.0f))) launcher_clear_shader(model);
    ImGui::EndDisabled();
    ImGui::PopID();
}
