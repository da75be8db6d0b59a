#include "launcher/netplay/pages/netplay_view_size.h"

#include <cctype>
#include <cstdio>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/pages/netplay_ui.h"

void draw_netplay_view_size(launcher_model* model) {
    if (!model->netplay_display_sizes || model->netplay_display_size_count <= 1) return;
    int32_t& index = model->settings.netplay_display_size;
    if (index < 0 || index >= model->netplay_display_size_count) index = 0;
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::BeginCombo("Your display##netplay_view", model->netplay_display_sizes[index])) {
        for (int i = 0; i < model->netplay_display_size_count; ++i) {
            const char* name = model->netplay_display_sizes[i] ? model->netplay_display_sizes[i] : "";
            ImGui::PushID(i);
            if (ImGui::Selectable(name, i == index)) index = i;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    np_tooltip("Only changes your view. Other players can use a different size.");
}

void draw_flag(const launcher_theme* theme, const char* code) {
    if (!code || !std::isalpha(static_cast<unsigned char>(code[0])) ||
        !std::isalpha(static_cast<unsigned char>(code[1])) || (unsigned char)code[0] >= 0x80 ||
        (unsigned char)code[1] >= 0x80)
        return;
    char text[8];
    std::snprintf(text, sizeof text, "[%c%c]", std::toupper(static_cast<unsigned char>(code[0])),
                  std::toupper(static_cast<unsigned char>(code[1])));
    np_text(theme->text_muted, text);
    ImGui::SameLine(0.0f, 6.0f);
}
