/*
 * Picks one of three home layouts each frame and draws the sections that the profile lists by
 * name. draw_home_page records the window height, looks the five sections up once, then hands them
 * to draw_stacked when the window is narrower than 820, to draw_with_save when a save section
 * exists, or else to draw_without_save. The layout functions talk to the section draw code through
 * two globals, game_section_fills_column and home_compact_save. Each is set just before one
 * section's draw call and cleared afterwards, so it affects only that call.
 */
#include "launcher/pages/home/home_page.h"

#include <imgui/imgui.h>

#include <initializer_list>

#include "launcher/core/launcher_model.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/page_text.h"
#include "launcher/shell/sections/section_table.h"

// Written by draw_home_page before any child window opens, so it holds the page window's height
// for the current frame.
float home_body_height = 0.0f;
bool game_section_fills_column = false;
bool home_compact_save = false;

namespace {

// Windows narrower than this stack every section. Wider ones put the game section in a fixed
// 400-wide left column.
constexpr float two_column_width = 820.0f;
constexpr float game_column_width = 400.0f;

struct home_sections {
    const launcher_section* game;
    const launcher_section* controller;
    const launcher_section* save;
    const launcher_section* tpak;
    const launcher_section* identity;
};

home_sections find_sections(const launcher_model* model) {
    // With no profile the list is null, and section_find decides what that yields. The layouts
    // skip any section that comes back null.
    const char* const* list = model->profile ? model->profile->home_sections : nullptr;
    return {section_find(list, "game", model), section_find(list, "controller", model),
            section_find(list, "save", model), section_find(list, "tpak", model),
            section_find(list, "identity", model)};
}

// ChildBg can be popped straight away because the child's background colour is taken when the
// child begins. The content-sized branch uses only size.x and ignores the flags. Callers must
// close with compat_end_child_auto when content_sized is true and with EndChild otherwise.
void begin_transparent_child(const char* id, const ImVec2& size, bool content_sized, ImGuiWindowFlags flags = 0) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    if (content_sized) compat_begin_child_auto(id, size.x, false);
    else ImGui::BeginChild(id, size, false, flags);
    ImGui::PopStyleColor();
}

void draw_stacked(launcher_model* model, const launcher_theme* t, const home_sections& s) {
    // Stacked order puts the save section last, after tpak and identity.
    const launcher_section* order[] = {s.game, s.controller, s.tpak, s.identity, s.save};
    game_section_fills_column = false;
    bool first = true;
    for (const launcher_section* row : order) {
        if (!row) continue;
        // Spacing goes only between sections that are drawn, so a missing first section leaves no
        // leading gap.
        if (!first) ImGui::Spacing();
        first = false;
        row->draw(model, t);
    }
}

void draw_with_save(launcher_model* model, const launcher_theme* t, const home_sections& s) {
    const float gap = column_gap(t);
    // Read before the game column opens, so it is the whole body height. It sets the right
    // column's height in the three-or-more-player layout, with a floor of 80.
    const float height = ImGui::GetContentRegionAvail().y;
    const int players = launcher_player_count(model);
    if (s.game) {
        begin_transparent_child("dash_l", ImVec2(game_column_width, 0.0f), true);
        game_section_fills_column = false;
        s.game->draw(model, t);
        compat_end_child_auto();
        ImGui::SameLine(0.0f, gap);
    }
    // With fewer than three players the right column sizes to its content and the save section
    // draws in its normal form.
    if (players < 3) {
        begin_transparent_child("dash_r", ImVec2(ImGui::GetContentRegionAvail().x, 0.0f), true);
        if (s.controller) s.controller->draw(model, t);
        for (const launcher_section* row : {s.tpak, s.identity, s.save}) {
            if (!row) continue;
            page_gap(gap);
            row->draw(model, t);
        }
        compat_end_child_auto();
        return;
    }
    // With three or more players the right column gets a fixed height and no scrollbar. The
    // controller panel takes a computed share of it and the compact save section goes below.
    ImGui::BeginChild("dash_r", ImVec2(ImGui::GetContentRegionAvail().x, height > 80.0f ? height : 80.0f), false,
                      ImGuiWindowFlags_NoScrollbar);
    // The height is worked out from what remains inside dash_r. With 600 available and a gap of 16
    // the panel gets 284. With 350 available the result is 34, which is raised to 100.
    begin_transparent_child("dash_ctrl",
                            ImVec2(0.0f, home_controller_height(ImGui::GetContentRegionAvail().y, gap)), false);
    if (s.controller) s.controller->draw(model, t);
    ImGui::EndChild();
    for (const launcher_section* row : {s.tpak, s.identity}) {
        if (!row) continue;
        page_gap(gap);
        row->draw(model, t);
    }
    page_gap(gap);
    home_compact_save = true;
    s.save->draw(model, t);
    home_compact_save = false;
    ImGui::EndChild();
}

void draw_without_save(launcher_model* model, const launcher_theme* t, const home_sections& s) {
    const float gap = column_gap(t);
    if (s.game) {
        // This child is not content-sized, and a y of 0 makes it take the full remaining height,
        // which is why the game section is told that it fills its column.
        begin_transparent_child("dash_l", ImVec2(game_column_width, 0.0f), false);
        game_section_fills_column = true;
        s.game->draw(model, t);
        game_section_fills_column = false;
        ImGui::EndChild();
        ImGui::SameLine(0.0f, gap);
    }
    // A size of 0,0 makes the right column take all remaining width and height.
    begin_transparent_child("dash_r", ImVec2(0.0f, 0.0f), false);
    bool first = true;
    for (const launcher_section* row : {s.controller, s.tpak, s.identity}) {
        if (!row) continue;
        if (!first) page_gap(gap);
        first = false;
        row->draw(model, t);
    }
    ImGui::EndChild();
}

}  // namespace

float home_controller_height(float height_available, float gap) {
    // Reserves 300 plus one gap for the sections below the panel. For example, 700 available with
    // a gap of 20 gives 380.
    const float height = height_available - 300.0f - gap;
    return height > 100.0f ? height : 100.0f;
}

void draw_home_page(launcher_model* model, const launcher_theme* theme, float window_width) {
    // A null model draws nothing and leaves home_body_height unchanged.
    if (!model) return;
    const launcher_theme* t = page_theme(theme);
    home_body_height = ImGui::GetWindowHeight();
    const home_sections s = find_sections(model);
    // The choice uses the width passed in by the caller, not a width read from ImGui.
    if (window_width < two_column_width) draw_stacked(model, t, s);
    else if (s.save) draw_with_save(model, t, s);
    else draw_without_save(model, t, s);
}
