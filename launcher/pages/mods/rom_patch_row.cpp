/*
 * Draws the ROM patch box: an enable switch, a Browse button that asks the picker service for a
 * patch file, a Clear button, the chosen path or a placeholder, and the model's hint and status
 * lines. Settings are only read here, and every change goes through the launcher_patch calls.
 */
#include "launcher/pages/mods/rom_patch_row.h"

#include <imgui/imgui.h>

#include "launcher/core/launcher_model.h"
#include "launcher/core/patch/launcher_patch.h"
#include "launcher/pages/mods/mod_page_services.h"
#include "launcher/pages/mods/mod_text.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

void draw_rom_patch_row(launcher_model* model, const launcher_theme* theme) {
    if (!model->patch_feature) return;
    launcher_settings& settings = model->settings;
    ImGui::BeginChild("##rom_patch", ImVec2(0.0f, 170.0f), true);
    section_header("ROM PATCH");
    bool on = settings.patch_enabled != 0;
    // on is a local copy; the setting changes only through launcher_toggle_patch.
    if (ImGui::Checkbox(dvl_tr("Enable ROM patch"), &on)) launcher_toggle_patch(model);
    // Places Browse so that Browse (95), an 8-pixel gap and Clear (70) end at the content region's
    // right edge.
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 95.0f - 70.0f - 8.0f);
    if (ImGui::Button(dvl_tr("Browse..."), ImVec2(95.0f, 28.0f))) {
        picker_request request;
        request.mode = 0;
        request.title = dvl_tr("Select ROM patch");
        request.patterns = {"*.ips", "*.ips32", "*.bps"};
        request.description = dvl_tr("ROM patches");
        request.completion = [model](const char* path) {
            // A null path leaves the patch file as it is.
            if (path) launcher_set_patch_file(model, path);
        };
        mod_services().dispatch_picker(model, std::move(request));
    }
    ImGui::SameLine(0.0f, 8.0f);
    const bool chosen = settings.patch_path[0] != 0;
    ImGui::BeginDisabled(!chosen);
    // Clear is disabled while no path is chosen, and the chosen check repeats that guard.
    if (ImGui::Button(dvl_tr("Clear"), ImVec2(70.0f, 28.0f)) && chosen) launcher_patch_clear(model);
    ImGui::EndDisabled();
    char shortened[384];
    mod_text(ellipsize_left(chosen ? settings.patch_path : dvl_tr("No patch selected"),
                            ImGui::GetContentRegionAvail().x, shortened, sizeof shortened),
             theme->text_muted);
    if (chosen) mod_tooltip(settings.patch_path);
    if (model->patch_hint && model->patch_hint[0]) mod_text_wrapped(model->patch_hint);
    if (model->patch_status[0]) mod_text_wrapped(model->patch_status, theme->accent);
    ImGui::EndChild();
}
