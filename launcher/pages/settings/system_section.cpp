/*
 * Draws the system section's BIOS controls and the shared BIOS file request. A game that names a
 * required BIOS gets its own row with a status line; otherwise the row shows the chosen path or a
 * profile-specific default, a Browse button, and below it either the psx line (switch back to
 * OpenBIOS and an optional FMV optimization job) or a Clear button. Every choice, from a picker or
 * a button, ends in launcher_bios_select, and the buttons that drop the choice pass an empty path.
 */
#include <imgui/imgui.h>

#include <cstdio>
#include <cstring>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/jobs/launcher_jobs.h"
#include "launcher/core/launcher_model.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/settings/settings_sections.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// A missing profile or a null id counts as no match.
bool profile_is(const launcher_model* model, const char* id) {
    return model->profile && model->profile->id && std::strcmp(model->profile->id, id) == 0;
}

// The path text shortened from the left to the room before a right button.
void path_text(const launcher_theme* t, const char* text, bool set, float button_width) {
    // The text gets the room left before the button and a gap, never under 50 pixels.
    float room = ImGui::GetContentRegionAvail().x - button_width - small_gap(t);
    if (room < 50.0f) room = 50.0f;
    char shortened[512];
    ImGui::AlignTextToFramePadding();
    // A chosen path is drawn in normal text, a placeholder in muted text.
    page_text(set ? t->text : t->text_muted, ellipsize_left(text, room, shortened, sizeof shortened));
}

// Puts the next item on the same line, flush with the right edge when the width fits.
void align_right(float width) {
    ImGui::SameLine();
    const float room = ImGui::GetContentRegionAvail().x - width;
    if (room > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room);
}

void draw_psx_line(launcher_model* model, const launcher_theme* t) {
    // OpenBIOS corresponds to having no path chosen, so the switch button is disabled while
    // bios_path is empty.
    const bool chosen = model->settings.bios_path[0] != 0;
    ImGui::BeginDisabled(!chosen);
    if (ImGui::Button(dvl_tr("Use OpenBIOS"), ImVec2(0.0f, 34.0f))) launcher_bios_select(model, "");
    ImGui::EndDisabled();
    compat_set_item_tooltip(
        dvl_tr(chosen ? "Switch to bundled OpenBIOS (no rebuild)." : "OpenBIOS is already selected."));
    // The optimization block is shown only when the model provides fmv_optimize_fn.
    if (!model->fmv_optimize_fn) return;
    page_gap(14.0f);
    page_text_wrapped(t->text_muted,
                      dvl_tr("Train this PC on the intro FMV, then rebuild with profile-guided optimization. Safe "
                             "for rollback netplay \xE2\x80\x94 each peer may optimize independently."));
    page_gap(8.0f);
    // Needs a selected disc file with a path, a size text other than "--", and no running job.
    const bool ready = model->file_selected && model->file_path[0] &&
                       std::strcmp(model->file_size_text, "--") != 0 && !model->job_busy;
    ImGui::BeginDisabled(!ready);
    if (ImGui::Button(dvl_tr("Optimize FMV Playback"), ImVec2(0.0f, 34.0f))) launcher_fmv_optimize_prompt(model);
    ImGui::EndDisabled();
    // When disabled, the tooltip gives the reason, with a running job taking precedence over a
    // missing disc.
    if (ready)
        compat_set_item_tooltip(dvl_tr("Instrument \xE2\x86\x92 play intro (~3 min) \xE2\x86\x92 rebuild with PGO. "
                                       "Uses existing generated C (no setup wizard)."));
    else
        compat_set_item_tooltip(
            dvl_tr(model->job_busy ? "A build job is already running." : "Select a disc image first."));
}

}  // namespace

// Builds a file picker request: a null or empty title falls back to a generic one, and the model's
// BIOS patterns replace the default *.bin and *.rom filter when it has at least one.
void request_bios_file(launcher_model* model, const char* title, bool inline_browser) {
    picker_request request;
    request.mode = 0;
    request.title = title && title[0] ? title : "Select BIOS file";
    if (model->bios_file_patterns && model->bios_file_pattern_count >= 1) {
        for (int i = 0; i < model->bios_file_pattern_count; ++i)
            if (model->bios_file_patterns[i]) request.patterns.emplace_back(model->bios_file_patterns[i]);
        request.description = model->bios_file_description ? model->bios_file_description : "BIOS image";
    } else {
        request.patterns = {"*.bin", "*.rom"};
        request.description = "BIOS image (.bin .rom)";
    }
    // The picker starts from the current BIOS path.
    request.start_folder = model->settings.bios_path;
    request.is_inline = inline_browser;
    request.any_length = true;  // the BIOS row explains a path too long to hold
    // The completion captures the model pointer, so the model must outlive the picker; a null path
    // means nothing was chosen and changes nothing.
    request.completion = [model](const char* path) {
        if (path) launcher_bios_select(model, path);
    };
    picker_dispatch(model, std::move(request));
}

void draw_bios_row(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    const char* name = model->bios_required_name;
    const bool set = model->settings.bios_path[0] != 0;
    ImGui::AlignTextToFramePadding();
    page_text(t->text_muted, dvl_tr("BIOS"));
    ImGui::SameLine(0.0f, column_gap(t));
    // Without a chosen path the text tells whether a usable BIOS was found anyway.
    const char* path = set ? model->settings.bios_path
                           : dvl_tr(model->bios_usable ? "Found automatically" : "Not selected");
    path_text(t, path, set, 120.0f);
    align_right(120.0f);
    if (ImGui::Button(dvl_tr("Select BIOS..."), ImVec2(120.0f, 34.0f))) {
        // With no required name the title stays empty and request_bios_file falls back to its
        // generic title.
        char title[160] = "";
        if (name) std::snprintf(title, sizeof title, "Select %s", name);
        request_bios_file(model, title, false);
    }
    char verdict[320];
    // A message from the model replaces the default verdict, which is otherwise the required name
    // followed by OK or required.
    if (model->bios_message[0])
        std::snprintf(verdict, sizeof verdict, "%s", model->bios_message);
    else
        std::snprintf(verdict, sizeof verdict, "%s %s", name ? name : "",
                      dvl_tr(model->bios_usable ? "OK" : "required"));
    // The verdict uses the good colour only when the BIOS is usable and not rejected; every other
    // case uses the warning colour.
    page_text_wrapped(model->bios_usable && !model->bios_rejected ? t->good : t->warn, verdict);
    if (set) {
        if (ImGui::Button(dvl_tr("Clear"), ImVec2(0.0f, 34.0f))) launcher_bios_select(model, "");
        char tip[320];
        // The translated string serves as the format, so every translation must keep exactly one
        // %s.
        std::snprintf(tip, sizeof tip,
                      dvl_tr("Forget this file and look for %s automatically (beside the game, then in bios/)."),
                      name ? name : "");
        compat_set_item_tooltip(tip);
    }
}

void draw_system_section(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    section_header("SYSTEM");
    // The padding is pushed once for the whole section, so both the early return and the normal
    // end pop it.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14.0f, 8.0f));
    if (model->bios_required_name) {
        draw_bios_row(model, t);
        ImGui::PopStyleVar();
        return;
    }
    const bool gba = profile_is(model, "gba");
    const bool psx = profile_is(model, "psx");
    const bool set = model->settings.bios_path[0] != 0;
    ImGui::AlignTextToFramePadding();
    page_text(t->text_muted, dvl_tr("BIOS"));
    ImGui::SameLine(0.0f, column_gap(t));
    // Without a path, the gba profile says a retail BIOS is required, while every other profile
    // shows OpenBIOS as the default.
    path_text(t, set ? model->settings.bios_path : dvl_tr(gba ? "Retail GBA BIOS required" : "OpenBIOS"), set,
              96.0f);
    align_right(96.0f);
    if (ImGui::Button(dvl_tr("Browse"), ImVec2(96.0f, 34.0f)))
        request_bios_file(model, gba ? "Select Game Boy Advance BIOS (gba_bios.bin)" : "Select BIOS file", false);
    // The second line is indented by the label width plus the column gap so it lines up under the
    // path text.
    if (psx || set) {
        const float indent = column_gap(t) + ImGui::CalcTextSize(dvl_tr("BIOS")).x;
        ImGui::Indent(indent);
        if (psx) {
            draw_psx_line(model, t);
        } else {
            if (ImGui::Button(dvl_tr("Clear"), ImVec2(0.0f, 34.0f))) launcher_bios_select(model, "");
            compat_set_item_tooltip(dvl_tr(
                gba ? "Remove this selection. A retail GBA BIOS is required before the game can launch."
                    : "Stop using this BIOS and go back to the one included with this build."));
        }
        ImGui::Unindent(indent);
    }
    ImGui::PopStyleVar();
}
