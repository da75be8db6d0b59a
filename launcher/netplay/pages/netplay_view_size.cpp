/*
 * Draws two small pieces shared by the netplay pages: a combo that picks the local display size
 * from the model's list, and a country flag from a two-letter code. The combo writes its choice
 * straight into the settings field. The flag is either an emoji sequence or bracketed letters, and
 * is followed by a 6-pixel gap so the next item sits on the same line.
 */
#include "launcher/netplay/pages/netplay_view_size.h"

#include <cctype>
#include <cstdio>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "launcher/shell/fonts/flag_sheet.h"
#include "launcher/shell/pickers/picker_request.h"

void draw_netplay_view_size(launcher_model* model) {
    // There is nothing to choose with no list or a single size, so the combo is hidden.
    if (!model->netplay_display_sizes || model->netplay_display_size_count <= 1) return;
    int32_t& index = model->settings.netplay_display_size;
    // A setting outside the list falls back to the first size, and that value is written back into
    // the settings.
    if (index < 0 || index >= model->netplay_display_size_count) index = 0;
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::BeginCombo("Your display##netplay_view", model->netplay_display_sizes[index])) {
        for (int i = 0; i < model->netplay_display_size_count; ++i) {
            const char* name = model->netplay_display_sizes[i] ? model->netplay_display_sizes[i] : "";
            // Names may be empty or repeat, so the index gives each row its own id.
            ImGui::PushID(i);
            if (ImGui::Selectable(name, i == index)) index = i;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    np_tooltip("Only changes your view. Other players can use a different size.");
}

void draw_flag(const launcher_theme* theme, const char* code) {
    // Only ASCII letters pass; isalpha alone may accept bytes above 0x7F in some locales. code[1]
    // is read only once code[0] is a letter, so a one-character string stops at its terminator.
    if (!code || !std::isalpha(static_cast<unsigned char>(code[0])) ||
        !std::isalpha(static_cast<unsigned char>(code[1])) || (unsigned char)code[0] >= 0x80 ||
        (unsigned char)code[1] >= 0x80)
        return;
    const char first = char(std::toupper(static_cast<unsigned char>(code[0])));
    const char second = char(std::toupper(static_cast<unsigned char>(code[1])));
    char text[16];
    if (flag_sheet_has(first, second) || emoji_backend_available()) {
        // The two regional indicators make the flag's emoji sequence.
        char sequence[9];
        // Each upper-cased letter maps to its regional indicator, e.g. 'D' gives 0x1F1E6 + 3 =
        // 0x1F1E9; two encodings plus the terminator fit the nine bytes.
        int at = utf8_encode(0x1F1E6u + uint32_t(first - 'A'), sequence);
        at += utf8_encode(0x1F1E6u + uint32_t(second - 'A'), sequence + at);
        sequence[at] = 0;
        emoji_encode_text(sequence, text, sizeof text);
        ImGui::TextUnformatted(text);
        // The tooltip names the letters, since the glyph alone may not read as a country.
        std::snprintf(text, sizeof text, "%c%c", first, second);
        np_tooltip(text);
    } else {
        std::snprintf(text, sizeof text, "[%c%c]", first, second);
        np_text(theme->text_muted, text);
    }
    ImGui::SameLine(0.0f, 6.0f);
}
