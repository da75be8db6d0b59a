/*
 * Draws the home page's game, ONLINE and save sections, and lays out the memory card columns.
 * memcard_column_layout turns the profile's card count, the Quick Mods flag and the available
 * width into a column count, a column width and how many columns fit per row. draw_memcard_columns
 * walks those columns, wrapping rows and drawing a memory card slot in each, or Quick Mods in the
 * last. draw_save_section uses the columns only when the profile's save section kind is 2.
 */
#include "launcher/shell/sections/home_sections.h"

#include <imgui/imgui.h>

#include <cstdio>

#include "launcher/core/launcher_model.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/home/home_page.h"
#include "launcher/pages/mods/quick_mods.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/saves/save_panel.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// Preferred column width; a column is narrower only when a single column does not fit.
constexpr float memcard_column_width = 300.0f;
constexpr float quick_mods_height = 250.0f;

void draw_memcard_columns(launcher_model* model, const launcher_theme* t) {
    const float gap = t->layout_size[1];
    const ImVec2 room = ImGui::GetContentRegionAvail();
    const memcard_columns layout = memcard_column_layout(model, room.x, gap);
    // With Quick Mods on, the last column is the Quick Mods panel and the ones before it are card
    // slots.
    const int cards = layout.columns - (model->quick_mods ? 1 : 0);
    const bool stretch = home_compact_save && room.y > 180.0f;
    for (int i = 0; i < layout.columns; ++i) {
        if (i > 0) {
            // A new row starts at every multiple of per_row; any other column follows on the same
            // line.
            if (i % layout.per_row == 0) page_gap(gap);
            else ImGui::SameLine(0.0f, gap);
        }
        const bool card = i < cards;
        // The child IDs carry the index so every column's windows are distinct.
        char outer[16], inner[16];
        std::snprintf(outer, sizeof outer, "mcc%d", i);
        std::snprintf(inner, sizeof inner, "mcp%d", i);
        // The transparent background is popped right after the outer child begins, so it covers
        // only the outer window.
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
        // With stretch, a card fills the height left in the region; otherwise cards size to their
        // content and Quick Mods has a fixed height.
        if (card && stretch) {
            const float height = ImGui::GetContentRegionAvail().y;
            ImGui::BeginChild(outer, ImVec2(layout.width, height), false, ImGuiWindowFlags_NoScrollbar);
            ImGui::PopStyleColor();
            ImGui::BeginChild(inner, ImVec2(0.0f, 0.0f), true,
                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
            draw_memcard_slot(model, t, i);
            ImGui::EndChild();
            ImGui::EndChild();
        } else if (card) {
            compat_begin_child_auto(outer, layout.width, false);
            ImGui::PopStyleColor();
            compat_begin_child_auto(inner, 0.0f, true);
            draw_memcard_slot(model, t, i);
            compat_end_child_auto();
            compat_end_child_auto();
        } else {
            ImGui::BeginChild(outer, ImVec2(layout.width, quick_mods_height), false, ImGuiWindowFlags_NoScrollbar);
            ImGui::PopStyleColor();
            ImGui::BeginChild(inner, ImVec2(0.0f, 0.0f), true);
            draw_quick_mods(model);
            ImGui::EndChild();
            ImGui::EndChild();
        }
    }
}

}  // namespace

memcard_columns memcard_column_layout(const launcher_model* model, float w, float gap) {
    uint32_t cards = model && model->profile ? model->profile->memcard_count : 2;
    // A missing profile, or any count other than 1 or 2, gives 2 cards.
    if (cards != 1 && cards != 2) cards = 2;
    memcard_columns layout{};
    layout.columns = int(cards) + (model && model->quick_mods ? 1 : 0);
    // Example: w 650 and gap 10 give fit 660 / 310 = 2, width 300 and per_row 2; with 2 cards and
    // Quick Mods, columns is 3 and the third wraps. With w 250, fit is 0, raised to 1, the width
    // becomes 250 and per_row 1.
    int fit = int((w + gap) / (memcard_column_width + gap));
    if (fit < 1) fit = 1;
    layout.width = fit == 1 && w < memcard_column_width ? w : memcard_column_width;
    int per_row = int((w + gap) / (layout.width + gap));
    if (per_row > layout.columns) per_row = layout.columns;
    layout.per_row = per_row < 1 ? 1 : per_row;
    return layout;
}

void draw_game_section_row(launcher_model* model, const launcher_theme* theme) {
    draw_game_section(model, theme, game_section_fills_column);
}

void draw_identity_section(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    compat_begin_child_auto("identity", 0.0f, true);
    section_header("ONLINE");
    ImGui::TextUnformatted(dvl_tr("Player name"));
    ImGui::SetNextItemWidth(-1.0f);
    char* name = model->settings.player_name;
    // The field edits the settings' player name in place, bounded by the array's size.
    ImGui::InputTextWithHint("##identity_name", dvl_tr("console default"), name, sizeof model->settings.player_name);
    compat_set_item_tooltip(
        dvl_tr("The name other players see online (the console nickname). Leave empty for the default."));
    // The note shows only when it is non-empty.
    if (model->player_name_note && model->player_name_note[0]) {
        page_gap(4.0f);
        page_text_wrapped(t->text_muted, model->player_name_note);
    }
    compat_end_child_auto();
}

void draw_save_section(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    // Kind 2 draws the card columns without the SAVES frame; any other kind, or no profile, draws
    // the save panel.
    if (model->profile && model->profile->save_section == 2) {
        draw_memcard_columns(model, t);
        return;
    }
    compat_begin_child_auto("save", 0.0f, true);
    section_header("SAVES");
    draw_save_panel(model, t);
    compat_end_child_auto();
}
