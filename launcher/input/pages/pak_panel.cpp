/*
 * Draws a player's accessory pak controls: a kind combo and a panel. Both return early unless
 * player_has_pak_slot holds. The combo toggles the slot's pak between its two states. The panel
 * nests two child regions and shows an upper-cased title, then whatever the slot's pak table row
 * draws.
 */
#include "launcher/input/pages/pak_panel.h"

#include <imgui/imgui.h>

#include <cstdio>

#include "launcher/core/launcher_model.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/shell/window/launcher_window.h"
#include "launcher/shell/sections/section_table.h"
#include "launcher/shell/widgets.h"

bool player_has_pak_slot(const launcher_model* m, int p) {
    // p must be below both the model's pak count and the launcher_pak_slots limit.
    return m && p >= 0 && p < launcher_pak_count(m) && p < launcher_pak_slots;
}

void pak_panel_title(int p, const char* label, char* out, int size) {
    if (!out || size <= 0) return;
    // For example, p = 1 with the label "Rumble Pak" becomes "PLAYER 2 - RUMBLE PAK" once
    // upper-cased; a null label leaves the text after the dash empty.
    std::snprintf(out, size_t(size), "%s %d - %s", dvl_tr("PLAYER"), p + 1, label ? label : "");
    for (char* c = out; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
}

void draw_pak_kind_combo(launcher_model* m, int p, float width) {
    if (!player_has_pak_slot(m, p)) return;
    const launcher_pak_kind* current = pak_kind_for_slot(m, p);
    // The slot state is reduced to 0 or 1 so it can be compared with each table row's kind.
    const int state = launcher_pak_state(m, p) ? 1 : 0;
    ImGui::PushID("pak");
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo("##pakkind", dvl_tr(current ? current->label : "None"))) {
        // Each row is one pak state; choosing the other state toggles the slot.
        for (const launcher_pak_kind& row : launcher_pak_table) {
            // Clicking the row already in effect changes nothing.
            if (ImGui::Selectable(dvl_tr(row.label), row.kind == state) && row.kind != state)
                launcher_pak_toggle(m, p);
        }
        ImGui::EndCombo();
    }
    ImGui::PopID();
}

void draw_pak_panel(launcher_model* m, const launcher_theme* theme, int p, float width) {
    if (!player_has_pak_slot(m, p)) return;
    const launcher_pak_kind* row = pak_kind_for_slot(m, p);
    if (!row || !row->draw) return;
    char id[16];
    std::snprintf(id, sizeof id, "pk%d", p);
    // The transparent background is pushed only around creating the outer child, so the inner
    // child keeps the normal background.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    compat_begin_child_auto(id, width, false);
    ImGui::PopStyleColor();
    std::snprintf(id, sizeof id, "pak%d", p);
    // The inner child takes the outer child's full remaining width.
    compat_begin_child_auto(id, ImGui::GetContentRegionAvail().x, true);
    char title[96];
    pak_panel_title(p, dvl_tr(row->label), title, sizeof title);
    section_header(title);
    row->draw(m, theme, p);
    // Closes the inner child, then the outer one, in reverse of opening.
    compat_end_child_auto();
    compat_end_child_auto();
}
