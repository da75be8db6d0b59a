/*
 * Draws the "tpak" section: draw_pak_panels gathers up to four slots whose pak row draws something
 * and places one panel per slot in as many columns as fit. The Transfer Pak panel shows the pak
 * picture, the cartridge picture and texts, and buttons that ask for a cartridge or a battery save
 * through the file picker, or clear them. A pick changes the settings only from the picker's
 * completion, and only when a path is given.
 */
#include "launcher/shell/sections/pak_panels.h"

#include <imgui/imgui.h>

#include <cstdio>

#include "launcher/core/launcher_model.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/input/pages/pak_panel.h"
#include "launcher/pages/page_text.h"
#include "launcher/shell/frame/frame_loop.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/sections/section_table.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

constexpr int max_panels = 4;

// Callers have already checked that slot is in range.
bool has_cartridge(const launcher_model* model, int slot) { return model->settings.pak_rom_path[slot][0] != 0; }

void ask_for_cartridge(launcher_model* model, int slot) {
    // The completion keeps the model pointer, which must still be valid when the picker completes;
    // a null path leaves the slot unchanged.
    request_open_file(model, "Select Game Boy cartridge", {"*.gb", "*.gbc"}, "Game Boy cartridge (.gb .gbc)",
                      [model, slot](const char* path) {
                          if (path) launcher_pak_set_rom(model, slot, path);
                      });
}

void ask_for_save(launcher_model* model, int slot) {
    request_open_file(model, "Select battery save", {"*.srm"}, "Game Boy battery save (.srm)",
                      [model, slot](const char* path) {
                          if (path) launcher_pak_set_save(model, slot, path);
                      });
}

// The title line and the save line beside the pictures.
void draw_cartridge_texts(launcher_model* model, const launcher_theme* t, int slot, float width) {
    const bool cartridge = has_cartridge(model, slot);
    const bool probed = model->pak_probed[slot] != 0;
    const pak_info& info = model->pak_info[slot];
    const char* title = dvl_tr("Empty");
    // The probed title comes first; an unprobed slot or an empty title falls back to the cartridge
    // file's name.
    if (cartridge) title = probed && info.title[0] ? info.title : page_file_name(model->settings.pak_rom_path[slot]);
    char shortened[127];
    page_text(cartridge ? t->text : t->text_muted, ellipsize_left(title, width, shortened, sizeof shortened));
    char status[95];
    // The status is "No cartridge", the probed save text followed by its ID when it has one, or
    // "No save data".
    if (!cartridge) {
        std::snprintf(status, sizeof status, "%s", dvl_tr("No cartridge"));
    } else if (probed && info.save_text[0]) {
        if (info.save_id[0]) std::snprintf(status, sizeof status, "%s  \xC2\xB7  ID %s", info.save_text, info.save_id);
        else std::snprintf(status, sizeof status, "%s", info.save_text);
    } else {
        std::snprintf(status, sizeof status, "%s", dvl_tr("No save data"));
    }
    page_text(t->text_muted, status);
}

}  // namespace

int transfer_pak_cart_icon(const launcher_model* model, int slot) {
    if (!model || slot < 0 || slot >= launcher_pak_slots) return 0;
    if (!has_cartridge(model, slot) || !model->pak_probed[slot]) return 0;
    const int colour = model->pak_info[slot].color;
    // Colours outside 1 to 4 show the empty cartridge, as do empty and unprobed slots: a probed
    // colour 5 gives 0.
    return colour >= 1 && colour <= 4 ? colour : 0;
}

int pak_panel_columns(int count, float w, float gap) {
    // Each panel gets at least 300. Example: count 3, w 620 and gap 10 give 630 / 310 = 2 columns;
    // a count of 1 or a narrow width gives 1.
    int columns = int((w + gap) / (300.0f + gap));
    if (columns > count) columns = count;
    return columns < 1 ? 1 : columns;
}

void draw_transfer_pak_panel(launcher_model* model, const launcher_theme* theme, int slot) {
    if (!model || slot < 0 || slot >= launcher_pak_slots) return;
    const launcher_theme* t = page_theme(theme);
    float d = ImGui::GetContentRegionAvail().x;
    // d is the panel width, capped at 420; r is the column beside the 88-wide picture, 100
    // narrower than d but never under 80. With 500 available, d is 420, r is 320 and the texts get
    // 288.
    if (d > 420.0f) d = 420.0f;
    const float r = d - 100.0f > 80.0f ? d - 100.0f : 80.0f;
    const ImVec2 top = ImGui::GetCursorPos();
    draw_fitted_texture(launcher_pics.tpak_empty, 88.0f, 112.0f);
    const ImVec2 below_picture = ImGui::GetCursorPos();

    ImGui::SetCursorPos(ImVec2(top.x + 100.0f, top.y));
    draw_fitted_texture(launcher_pics.cart[transfer_pak_cart_icon(model, slot)], 28.0f, 28.0f);
    // The texts start past the 28-wide cartridge icon, 132 from the panel's left edge.
    ImGui::SetCursorPos(ImVec2(top.x + 132.0f, top.y));
    ImGui::BeginGroup();
    draw_cartridge_texts(model, t, slot, r - 32.0f);
    ImGui::EndGroup();

    const bool cartridge = has_cartridge(model, slot);
    ImGui::SetCursorPos(ImVec2(top.x + 100.0f, top.y + 48.0f));
    if (ImGui::Button(dvl_tr(cartridge ? "Change cartridge..." : "Insert cartridge..."), ImVec2(r, 28.0f)))
        ask_for_cartridge(model, slot);
    if (cartridge) {
        ImGui::SetCursorPos(ImVec2(top.x + 100.0f, top.y + 80.0f));
        if (ImGui::Button(dvl_tr("Remove"), ImVec2(r, 26.0f))) {
            launcher_pak_clear(model, slot);
            // Remove clears the slot, then toggles the pak state when clearing left it off: a slot
            // whose state is off maps to the None row, whose panel is not drawn.
            if (!launcher_pak_state(model, slot)) launcher_pak_toggle(model, slot);
        }
        ImGui::SetCursorPos(ImVec2(top.x, top.y + 122.0f));
        page_text(t->text_muted, dvl_tr("Battery save"));
        const char* save = model->settings.pak_save_path[slot];
        char shortened[159];
        page_text(t->text, ellipsize_left(save[0] ? page_file_name(save) : dvl_tr("Default (runtime chooses)"), d,
                                          shortened, sizeof shortened));
        // The two save buttons share d less one layout gap.
        const float half = (d - t->layout_size[1]) / 2.0f;
        if (ImGui::Button(dvl_tr("Browse save..."), ImVec2(half, 26.0f))) ask_for_save(model, slot);
        ImGui::SameLine(0.0f, t->layout_size[1]);
        // An empty save path is what shows as the default.
        if (ImGui::Button(dvl_tr("Use default"), ImVec2(half, 26.0f))) launcher_pak_set_save(model, slot, "");
    } else if (ImGui::GetCursorPosY() < below_picture.y) {
        ImGui::SetCursorPos(below_picture);
        ImGui::Dummy(ImVec2(0.0f, 0.0f));
    }
}

void draw_pak_panels(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    int slots[max_panels];
    int count = 0;
    const int total = launcher_pak_count(model);
    // Only the first four drawn slots get panels.
    for (int i = 0; i < total && count < max_panels; ++i)
        if (pak_slot_drawn(model, i)) slots[count++] = i;
    if (count == 0) return;
    const float gap = t->layout_size[2];
    const float w = ImGui::GetContentRegionAvail().x;
    const int columns = pak_panel_columns(count, w, gap);
    // Example: w 620, gap 10 and 2 columns give panels 305 wide; a width under 1 falls back to w.
    float width = (w - float(columns - 1) * gap) / float(columns);
    if (width < 1.0f) width = w;
    for (int n = 0; n < count; ++n) {
        if (n > 0) {
            if (n % columns == 0) page_gap(gap);
            else ImGui::SameLine(0.0f, gap);
        }
        draw_pak_panel(model, t, slots[n], width);
    }
}
