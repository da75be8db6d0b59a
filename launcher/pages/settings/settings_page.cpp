/*
 * Lays out the settings page each frame: decides whether two columns fit, places video in the left
 * column and audio in the right, stacks the profile's other column-1 sections under audio, and
 * draws hotkeys in full width below, except on the psx profile where hotkeys joins the right-hand
 * stack. The column decision is written to the shared settings_two_columns flag before any section
 * draws. Sections come from the profile's settings_sections list through section_find, so any of
 * them can be absent, and the cursor is moved by hand using the bottom edges recorded after each
 * child.
 */
#include "launcher/pages/settings/settings_page.h"

#include <imgui/imgui.h>

#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/settings/video_section.h"
#include "launcher/shell/sections/section_table.h"
#include "launcher/shell/window/launcher_window.h"

// Set by draw_settings_page before any section is drawn; until then it holds the previous frame's
// decision.
bool settings_two_columns = true;

namespace {

constexpr float basic_panel_height = 240.0f;

// A model without a profile is never treated as psx.
bool is_psx(const launcher_model* model) { return model->profile && std::strcmp(model->profile->id, "psx") == 0; }

// A transparent column child: content-sized, or fixed at 240 high.
void begin_column(const char* id, float width, bool content_sized) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    if (content_sized) compat_begin_child_auto(id, width, false);
    else ImGui::BeginChild(id, ImVec2(width, basic_panel_height), false, ImGuiWindowFlags_NoScrollbar);
    // The transparent background is popped right after the child opens, as the child takes its
    // background colour when it begins.
    ImGui::PopStyleColor();
}

// Must be given the same content_sized flag as the matching begin_column, since the two kinds of
// child close differently.
void end_column(bool content_sized) {
    if (content_sized) compat_end_child_auto();
    else ImGui::EndChild();
}

}  // namespace

bool settings_fit_two_columns(float width, const launcher_theme* theme) {
    // Each half must hold the "Affine background smoothing" label plus 150 pixels of control and
    // three gaps. Example: with a 10-pixel gap and a 200-wide label, each half needs 380, so the
    // page needs at least 770 in width.
    const float g = page_theme(theme)->layout_size[2];
    const float half = (width - g) / 2.0f;
    return half >= ImGui::CalcTextSize(dvl_tr("Affine background smoothing")).x + 150.0f + 3.0f * g;
}

// Any optional video row makes the left column content-sized instead of fixed at 240 high.
bool video_is_tall(const launcher_model* m) {
    return video_has_extended_options(m) || (m->aspect_names && m->aspect_count >= 1) || m->aspect_mask != 0 ||
           m->shader_feature || m->sharp_scaling_feature || m->affine_smoothing_feature || m->frame_blend_feature ||
           m->vsync_feature || m->run_ahead_feature || m->integer_scaling_feature || m->hd_textures_feature ||
           m->screen_layout_count >= 1;
}

bool audio_is_tall(const launcher_model* m) {
    return m->hq_spu_feature || m->language_count > 0 || m->audio_device_count > 0;
}

void draw_settings_page(launcher_model* model, const launcher_theme* theme) {
    if (!model) return;
    const launcher_theme* t = page_theme(theme);
    // changes_note picks the banner: 1 shows a note, 2 a warning, and other values show none.
    if (model->changes_note == 1) {
        ImGui::TextDisabled("%s", dvl_tr("Changes are saved when you press Play or close the launcher."));
        ImGui::Spacing();
    } else if (model->changes_note == 2) {
        page_text_wrapped(t->warn, dvl_tr("Changes are not kept: the config.ini in this folder belongs to another "
                                          "program and is left as it is. They apply until the program closes."));
        ImGui::Spacing();
    }
    const float g = t->layout_size[2];
    const float W = ImGui::GetContentRegionAvail().x;
    settings_two_columns = settings_fit_two_columns(W, t);
    // C is each column's width: (W - g) / 2 in two columns, the whole width in one.
    const float C = settings_two_columns ? (W - g) / 2.0f : W;
    const bool one_column = !settings_two_columns;
    const char* const* list = model->profile ? model->profile->settings_sections : nullptr;
    const launcher_section* video = section_find(list, "video", model);
    const launcher_section* audio = section_find(list, "audio", model);
    const launcher_section* hotkeys = section_find(list, "hotkeys", model);
    const bool psx = is_psx(model);
    const float left_edge = ImGui::GetCursorScreenPos().x;

    // Starts one gap above the cursor so that, with no video, bottom + g lands on the current
    // cursor line.
    float bottom = ImGui::GetCursorScreenPos().y - g;  // the left column's bottom edge
    if (video) {
        const bool sized = video_is_tall(model) || one_column;
        begin_column("set_l", C, sized);
        video->draw(model, t);
        end_column(sized);
        // After EndChild the last item is the child itself, so its rectangle's bottom is the
        // column's bottom edge.
        bottom = ImGui::GetItemRectMax().y;
    }
    float right_left = left_edge, right_bottom = bottom;
    if (audio) {
        // Audio sits beside video in two columns, or one gap below it in one column; without video
        // it starts at the cursor.
        if (video && settings_two_columns) ImGui::SameLine(0.0f, g);
        else if (video) ImGui::SetCursorScreenPos(ImVec2(left_edge, bottom + g));
        right_left = ImGui::GetCursorScreenPos().x;
        const bool sized = audio_is_tall(model) || one_column;
        begin_column("set_r", C, sized);
        audio->draw(model, t);
        end_column(sized);
        right_bottom = ImGui::GetItemRectMax().y;
    }

    bool hotkeys_drawn = false;
    bool any_right = false;
    // Walks the profile's list to stack every other column-1 section under audio in its own
    // content-sized child; video and audio are placed above, and outside psx hotkeys is left for
    // the full-width block.
    for (const char* const* entry = list; entry && *entry; ++entry) {
        const char* name = *entry;
        const bool is_hotkeys = std::strcmp(name, "hotkeys") == 0;
        if (std::strcmp(name, "video") == 0 || std::strcmp(name, "audio") == 0 || (is_hotkeys && !psx)) continue;
        const launcher_section* row = section_find(list, name, model);
        if (!row || !(row->column == 1 || (is_hotkeys && psx))) continue;
        if (is_hotkeys) hotkeys_drawn = true;
        // Without audio there is no right column to stack under, so the section draws in the
        // normal flow.
        if (!audio) {
            row->draw(model, t);
            continue;
        }
        ImGui::SetCursorScreenPos(ImVec2(right_left, right_bottom + g));
        char id[48];
        // Each stacked child gets its own ID built from the section name.
        std::snprintf(id, sizeof id, "set_r_%s", name);
        begin_column(id, C, true);
        row->draw(model, t);
        end_column(true);
        right_bottom = ImGui::GetItemRectMax().y;
        any_right = true;
    }
    // Moves the cursor below the lower of the two columns so the next block clears both.
    if (audio && any_right) {
        const float lower = bottom > right_bottom ? bottom : right_bottom;
        ImGui::SetCursorScreenPos(ImVec2(left_edge, lower + g));
    }
    // hotkeys_drawn keeps hotkeys from drawing a second time when the psx profile already placed
    // it in the right column.
    if (hotkeys && !hotkeys_drawn) hotkeys->draw(model, t);
}
