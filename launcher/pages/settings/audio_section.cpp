/*
 * Draws the settings page's audio section: a sample-rate cycle row unless the profile fixes the
 * rate, a volume stepper, an output-device combo, an optional high-quality SPU switch, an optional
 * MSU-1 row and, when languages exist, a localization block. Each row reads its state from
 * model->settings and the model's feature flags, and passes every change to a launcher_* call
 * rather than writing the model itself. The MSU-1 folder is chosen through a picker request whose
 * completion stores the path.
 */
#include <imgui/imgui.h>

#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/settings/settings_sections.h"
#include "launcher/pages/settings/video_section.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// Lays the row out as a fixed 74-pixel text slot between two 32-wide buttons, so the plus button
// does not shift as the number widens. Each click asks for a step of 5 in either direction; any
// clamping is left to launcher_adjust_volume.
void draw_volume_row(launcher_model* model, const launcher_theme* t) {
    settings_label_help("Volume", t, 150.0f);
    ImGui::PushID("vol");
    if (ImGui::Button("-", ImVec2(32.0f, 30.0f))) launcher_adjust_volume(model, -5);
    ImGui::SameLine(0.0f, 6.0f);
    char text[16];
    // The percent sign is passed as an argument, not written into the format string, so snprintf
    // never reads it as a conversion.
    std::snprintf(text, sizeof text, "%d%s", model->settings.volume, "%");
    const ImVec2 at = ImGui::GetCursorPos();
    const float text_w = ImGui::CalcTextSize(text).x;
    // Centres the text in the 74-pixel slot: a 30-wide "80%" moves the cursor (74 - 30) / 2 = 22
    // pixels past the slot start.
    ImGui::SetCursorPosX(at.x + (74.0f - text_w) * 0.5f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SameLine(0.0f, 0.0f);
    // The plus button always sits 80 pixels past the slot start (74 for the slot, 6 of gap),
    // whatever the text width was.
    ImGui::SetCursorPosX(at.x + 74.0f + 6.0f);
    if (ImGui::Button("+", ImVec2(32.0f, 30.0f))) launcher_adjust_volume(model, 5);
    compat_set_item_tooltip(dvl_tr("Adjust the game's output volume."));
    ImGui::PopID();
}

void draw_device_row(launcher_model* model, const launcher_theme* t) {
    // With no device names there is nothing to list, so the whole row, label included, is skipped.
    if (model->audio_device_count <= 0 || !model->audio_device_names) return;
    settings_label("Output device", t, 0.0f);
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::BeginCombo("##audiodev", launcher_audio_device_label(model))) {
        // An empty stored device name means the system default, and choosing that entry passes
        // nullptr.
        const bool system_default = model->settings.audio_device[0] == 0;
        if (ImGui::Selectable(dvl_tr("(system default)"), system_default)) launcher_set_audio_device(model, nullptr);
        for (int i = 0; i < model->audio_device_count; ++i) {
            const char* name = model->audio_device_names[i];
            // Null or empty names are skipped, so none can be chosen or be marked as matching the
            // empty default.
            if (!name || !name[0]) continue;
            // The index is pushed as the ID so two devices with the same name stay separate
            // widgets.
            ImGui::PushID(i);
            if (ImGui::Selectable(name, std::strcmp(name, model->settings.audio_device) == 0))
                launcher_set_audio_device(model, name);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
}

void draw_msu1_row(launcher_model* model, const launcher_theme* t) {
    // Checkbox works on a copy; the stored flag only changes through launcher_toggle_msu1.
    bool on = model->settings.msu1_enabled != 0;
    if (ImGui::Checkbox(dvl_tr("Enable MSU-1 music"), &on)) launcher_toggle_msu1(model);
    if (model->msu1_patch_text && model->msu1_patch_text[0]) {
        ImGui::SameLine(0.0f, 6.0f);
        page_text(t->accent, "(?)");
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::PushTextWrapPos(360.0f);
            text_wrapped_at_spaces(model->msu1_patch_text);
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }
    }
    ImGui::SameLine(0.0f, 14.0f);
    // The folder text gets what is left after the 78-wide Browse button and a gap, but never under
    // 50 pixels, so a very narrow column still shows some of the path.
    float room = ImGui::GetContentRegionAvail().x - 78.0f - small_gap(t);
    if (room < 50.0f) room = 50.0f;
    const char* dir = model->settings.msu1_dir[0] ? model->settings.msu1_dir : dvl_tr("(not set)");
    char shortened[512];
    ImGui::AlignTextToFramePadding();
    page_text(t->text_muted, ellipsize_left(dir, room, shortened, sizeof shortened));
    ImGui::SameLine();
    // Pushes the Browse button to the right edge by moving the cursor the leftover width minus the
    // button's 78.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - 78.0f);
    if (ImGui::Button(dvl_tr("Browse"), ImVec2(78.0f, 30.0f)))
        request_select_folder(model, "Select MSU-1 music folder", [model](const char* path) {
            if (path) launcher_set_msu1_dir(model, path);
        });
}

}  // namespace

void draw_audio_section(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    section_header("AUDIO");
    // A profile with a fixed sample rate gets no sample-rate row; a model with no profile does get
    // one.
    if (!(model->profile && model->profile->fixed_sample_rate)) {
        draw_cycle_row(model, t, "Sample rate", nullptr, launcher_cycle_sample_rate, launcher_sample_rate_label);
        compat_set_item_tooltip(
            dvl_tr("Choose the host audio output sample rate. Game and music speed stay unchanged."));
    }
    draw_volume_row(model, t);
    draw_device_row(model, t);
    if (model->hq_spu_feature) {
        if (draw_switch_row(t, "High-quality SPU", "##spuhq", model->settings.hq_spu != 0))
            launcher_toggle_hq_spu(model);
        compat_set_item_tooltip(dvl_tr(
            "Enhance supported SPU voices after verification. CD/XA movie audio immediately uses the full original "
            "mix; other unsupported mixes fall back after verification. No extra delay is added."));
    }
    if (model->msu1_feature) draw_msu1_row(model, t);
    // The localization block is drawn inside the audio section and needs at least one language.
    if (model->language_count > 0) {
        page_gap(6.0f);
        section_header("LOCALIZATION");
        draw_cycle_row(model, t, "Language", nullptr, launcher_cycle_language, launcher_language_label);
    }
}
