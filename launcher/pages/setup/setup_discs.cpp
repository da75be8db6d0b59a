// The disc-set block of the setup wizard: which discs are located, a Browse
// per disc and the search for the others next to the first.
#include <imgui/imgui.h>

#include <cstdio>
#include <utility>

#include "launcher/core/disc/disc_set.h"
#include "launcher/core/launcher_model.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/pages/home/game_file_request.h"
#include "launcher/pages/home/home_page.h"
#include "launcher/pages/settings/settings_sections.h"
#include "launcher/shell/pickers/picker_request.h"
#include "launcher/pages/setup/setup_wizard.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/widgets.h"

namespace {

ImVec4 v4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

void coloured(const theme_colour& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, v4(colour));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

// Opens a file picker for one disc; the title is cut to 95 characters for a long label. The
// completion captures the index by value, so each Browse fills its own row, and a null path leaves
// the set unchanged.
void browse_disc(launcher_model* model, int index, const char* label, const char* const* patterns, int count,
                 const char* description) {
    char title[96];
    std::snprintf(title, sizeof title, "Select %s (.cue/.bin/.car/.chd)", label);
    picker_request request;
    game_file_request_init(&request, model, title, patterns, count, description, true);
    request.completion = [model, index](const char* path) {
        if (path) launcher_disc_attach_sbi(model, index, path);
    };
    picker_dispatch(model, std::move(request));
}

}  // namespace

void draw_setup_discs(launcher_model* model, const launcher_theme* theme, const char* const* patterns, int count,
                      const char* description, const char* note) {
    if (!model || !theme) return;
    const int discs = launcher_disc_count(model);
    const int located = launcher_disc_located(model);
    char line[64];
    std::snprintf(line, sizeof line, "%d of %d located", located, discs);
    // The good colour is used only when every disc is located and there is at least one, so "0 of
    // 0" shows in the warning colour.
    coloured(discs > 0 && located == discs ? theme->good : theme->warn, line);
    ImGui::SameLine();
    coloured(theme->text_muted, "- all discs are required.");
    ImGui::SameLine();
    coloured(theme->text_muted, "(?)");
    // The help tooltip appears only for a non-empty note, wrapped at 32 font sizes.
    if (ImGui::IsItemHovered() && note && note[0]) {
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 32.0f);
        text_wrapped_at_spaces(note);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }

    const ImGuiStyle& style = ImGui::GetStyle();
    // Sized to hold exactly one framed row per disc plus padding, so no scrollbar is needed; a
    // negative count counts as 0. For example, 3 discs with 27-px rows and 8-px padding give 97
    // px.
    const float height = static_cast<float>(discs > 0 ? discs : 0) * ImGui::GetFrameHeightWithSpacing() +
                         2.0f * style.WindowPadding.y;
    ImGui::BeginChild("##setup_discs", ImVec2(0, height), true, ImGuiWindowFlags_NoScrollbar);
    for (int i = 0; i < discs; ++i) {
        ImGui::PushID(i);
        const char* label = launcher_disc_label(model, i);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(label ? label : "");
        ImGui::SameLine();
        // Reserves 88 px for Browse and a 12-px gap, leaving the rest for the path text.
        const float room = ImGui::GetContentRegionAvail().x - 88.0f - 12.0f;
        char shortened[512];
        const char* path = launcher_disc_path(model, i);
        const char* expected = launcher_disc_file_name(model, i);
        // Three cases in order: an existing file shows its path, else the expected file name is
        // shown muted with a hint, else a placeholder.
        if (launcher_disc_exists(model, i) && path) {
            coloured(theme->text, ellipsize_left(path, room, shortened, sizeof shortened));
            compat_set_item_tooltip(path);
        } else if (expected && expected[0]) {
            coloured(theme->text_muted, ellipsize_left(expected, room, shortened, sizeof shortened));
            char hover[600];
            std::snprintf(hover, sizeof hover, "Look for a file named:\n%s", expected);
            compat_set_item_tooltip(hover);
        } else {
            coloured(theme->text_muted, "(not selected)");
        }
        ImGui::SameLine();
        // Right-aligns Browse only when the text left room; otherwise the button follows the text
        // directly.
        const float right = ImGui::GetWindowContentRegionMax().x - 88.0f;
        if (right > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(right);
        if (ImGui::Button("Browse", ImVec2(88.0f, 0.0f)))
            browse_disc(model, i, label ? label : "", patterns, count, description);
        ImGui::PopID();
    }
    ImGui::EndChild();

    // Finding siblings needs a starting disc and at least one still missing. For example, 1 of 3
    // enables the button, while 0 of 3 or 3 of 3 disables it.
    const bool partial = located >= 1 && located < discs;
    ImGui::BeginDisabled(!partial);
    const bool find = ImGui::Button("Find other discs", ImVec2(150.0f, 28.0f));
    ImGui::EndDisabled();
    // AllowWhenDisabled lets this hint show over the disabled button; it appears only when no disc
    // is located.
    if (located == 0 && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted("Pick one disc first, then this looks for the rest.");
        ImGui::EndTooltip();
    }
    if (find) {
        // The outcome is written into model->job_status, truncated to its size, rather than drawn
        // here.
        const int found = launcher_disc_find_siblings(model);
        if (found > 0)
            std::snprintf(model->job_status, sizeof model->job_status, "Located %d more disc image(s).", found);
        else
            std::snprintf(model->job_status, sizeof model->job_status, "%s",
                          "No sibling disc images found next to the one you picked -- browse for them.");
    }
}
