/*
 * Draws one memory card slot of the home page: the card picture, an Enabled switch, the card's
 * name and used-block count, a row of 15 block squares, and Browse and New buttons that open file
 * pickers. Changes go through the launcher_memcard calls. In the compact save layout, the picture
 * height and the gap above the buttons follow the available room.
 */
#include <imgui/imgui.h>

#include <cstdio>

#include "launcher/core/launcher_model.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/pages/home/home_page.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/saves/save_panel.h"
#include "launcher/shell/frame/frame_loop.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

const std::vector<std::string> card_patterns = {"*.mcd", "*.mcr", "*.mc"};

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

void draw_block_grid(const launcher_theme* t, unsigned mask) {
    // Fifteen squares with 14 gaps of 4 pixels leave 56 pixels of gaps. With 200 pixels available
    // each side is (200 - 56) / 15 = 9.6, and from 326 pixels up it is capped at 18.
    float side = (ImGui::GetContentRegionAvail().x - 56.0f) / 15.0f;
    if (side > 18.0f) side = 18.0f;
    if (side < 1.0f) side = 1.0f;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float alpha = ImGui::GetStyle().Alpha;
    for (int k = 0; k < 15; ++k) {
        const ImVec2 min(at.x + float(k) * (side + 4.0f), at.y);
        const ImVec2 max(min.x + side, min.y + side);
        // Square k is filled with the accent colour when bit k of mask is set, and with the panel
        // colour otherwise; the style alpha fades both along with the slot.
        const theme_colour& fill = (mask >> k) & 1u ? t->accent : t->panel;
        list->AddRectFilled(min, max, theme_color_u32(fill, alpha), 3.0f);
        list->AddRect(min, max, theme_color_u32(t->border, alpha), 3.0f, 0, 1.0f);
    }
    ImGui::Dummy(ImVec2(15.0f * side + 56.0f, side));
}

}  // namespace

int memcard_used_blocks(unsigned mask) {
    int count = 0;
    // Only the low 15 bits count: mask 0b101 gives 2, and higher bits are ignored.
    for (int k = 0; k < 15; ++k) count += (mask >> k) & 1u;
    return count;
}

void memcard_display_name(const launcher_model* model, int slot, char* out, size_t size) {
    const char* path = model->settings.memcard_path[slot];
    const char* name = page_file_name(path);
    // A path ending in a separator yields an empty name, so it falls back to the numbered label,
    // such as "Memory Card 2" for slot 1.
    if (path[0] && name[0]) std::snprintf(out, size, "%s", name);
    else std::snprintf(out, size, "%s %d", dvl_tr("Memory Card"), slot + 1);
}

void draw_memcard_slot(launcher_model* model, const launcher_theme* theme, int slot) {
    // Only slots 0 and 1 exist, and any other value draws nothing.
    if (!model || slot < 0 || slot > 1) return;
    const launcher_theme* t = page_theme(theme);
    // PushID keeps the two slots' identically labelled widgets apart.
    ImGui::PushID(slot);
    const unsigned mask = launcher_memcard_blocks(model, slot);
    const int used = memcard_used_blocks(mask);
    const bool enabled = model->settings.memcard_enabled[slot] != 0;

    float height = 108.0f;
    if (home_compact_save) {
        const ImVec2 room = ImGui::GetContentRegionAvail();
        const float by_width = room.x * 0.5f * 1.1081082f;
        const float by_height = room.y - 110.0f;
        // In compact mode the height is the smaller of the width and height limits, clamped to
        // 92..200. With 300 by 250 pixels of room that is min(166.2, 140) = 140.
        height = clampf(by_width < by_height ? by_width : by_height, 92.0f, 200.0f);
    }
    const gl_texture& picture = launcher_pics.memcard;
    const bool loaded = picture.id != 0 && picture.width > 0 && picture.height > 0;
    // The picture keeps its aspect ratio at the chosen height. Without a loaded texture, a Dummy
    // with a fixed ratio holds the same place.
    const float width = loaded ? float(picture.width) / float(picture.height) * height : height * 0.902439f;
    const ImVec2 top = ImGui::GetCursorPos();
    if (loaded) draw_fitted_texture(picture, width, height);
    else ImGui::Dummy(ImVec2(width, height));
    const float below = ImGui::GetCursorPosY();

    const float x = top.x + width + 14.0f;
    ImGui::SetCursorPos(ImVec2(x, top.y));
    bool on = enabled;
    if (ImGui::Checkbox(dvl_tr("Enabled"), &on)) launcher_memcard_toggle(model, slot);
    ImGui::SetCursorPos(ImVec2(x, top.y + ImGui::GetFrameHeight() + 10.0f));
    char name[40];
    memcard_display_name(model, slot, name, sizeof name);
    page_text(enabled ? t->accent : t->text_muted, name);
    ImGui::SetCursorPos(ImVec2(x, top.y + ImGui::GetFrameHeight() + 10.0f + ImGui::GetFontSize() + 6.0f));
    char count[16];
    std::snprintf(count, sizeof count, "%d / 15", used);
    page_text(t->text_muted, count);

    ImGui::SetCursorPos(ImVec2(top.x, below + 14.0f));
    // A disabled slot is only faded to 40 percent, and its buttons still respond.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * (enabled ? 1.0f : 0.4f));
    draw_block_grid(t, mask);
    float gap = 16.0f;
    if (home_compact_save) {
        // In compact mode the gap grows so that the 32-pixel buttons sit at the bottom of the
        // room.
        const float rest = ImGui::GetContentRegionAvail().y - 32.0f;
        if (rest > gap) gap = rest;
    }
    page_gap(gap);
    const float half = (ImGui::GetContentRegionAvail().x - small_gap(t)) / 2.0f;
    if (ImGui::Button(dvl_tr("Browse"), ImVec2(half, 32.0f)))
        request_open_file(model, "Select memory card image", card_patterns, "PS1 memory card (.mcd .mcr .mc)",
                          [model, slot](const char* path) {
                              if (path) launcher_memcard_set_path(model, slot, path);
                          });
    ImGui::SameLine(0.0f, small_gap(t));
    if (ImGui::Button(dvl_tr("New"), ImVec2(half, 32.0f)))
        request_save_file(model, "Create new memory card", card_patterns, "PS1 memory card (.mcd)",
                          [model, slot](const char* path) {
                              if (path) launcher_memcard_create(model, slot, path);
                          });
    ImGui::PopStyleVar();
    ImGui::PopID();
}
