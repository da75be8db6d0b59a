// The "Setup progress" modal shown while a launcher job runs.
#include <imgui/imgui.h>

#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/pages/setup/setup_wizard.h"
#include "launcher/shell/launcher_theme.h"

namespace {

// Appended after a cut status prefix. Its three bytes count toward the trial buffer.
constexpr const char* ellipsis = "\xE2\x80\xA6";

ImVec4 v4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// Matches UTF-8 continuation bytes (10xxxxxx), so a cut never lands inside a multi-byte character.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Chooses the warning colour for the whole status. The checks are case-sensitive: a "WARNING"
// prefix, or "Do not close" or "DO NOT" anywhere in the text.
bool warns(const char* status) {
    return std::strncmp(status, "WARNING", 7) == 0 || std::strstr(status, "Do not close") ||
           std::strstr(status, "DO NOT");
}

}  // namespace

void setup_status_fit(const char* status, float wrap_width, int line_count, char* out, size_t size) {
    if (!out || size == 0) return;
    std::snprintf(out, size, "%s", status ? status : "");
    // Allows line_count lines plus one pixel of rounding. For example, a 16 px font with 2 lines
    // gives a limit of 33 px.
    const float limit = ImGui::GetFontSize() * static_cast<float>(line_count) + 1.0f;
    if (text_wrapped_height(out, wrap_width) <= limit) return;
    const size_t length = std::strlen(out);
    char trial[512];
    // Halving search for the longest prefix that still fits with the ellipsis.
    size_t fits = 0, low = 0, high = length;
    while (low <= high) {
        size_t mid = low + (high - low) / 2;
        size_t cut = mid;
        while (cut > 0 && cut < length && is_continuation(out[cut])) --cut;
        std::snprintf(trial, sizeof trial, "%.*s%s", static_cast<int>(cut), out, ellipsis);
        if (text_wrapped_height(trial, wrap_width) <= limit) {
            fits = cut > fits ? cut : fits;
            low = mid + 1;
        } else {
            // Stops at zero instead of letting the unsigned high wrap around below zero.
            if (mid == 0) break;
            high = mid - 1;
        }
    }
    // If no prefix fit, fits is 0 and the output is only the ellipsis. The prefix also passes
    // through the 512-byte trial buffer, which bounds its length.
    std::snprintf(trial, sizeof trial, "%.*s%s", static_cast<int>(fits), out, ellipsis);
    std::snprintf(out, size, "%s", trial);
}

void draw_setup_progress(launcher_model* model, const launcher_theme* theme) {
    if (!model || !theme) return;
    const char* popup = "Setup progress";
    // The modal is opened again on every frame it is missing, so it reappears for as long as
    // callers keep drawing it.
    if (!ImGui::IsPopupOpen(popup)) ImGui::OpenPopup(popup);
    ImGui::SetNextWindowPos(imgui_viewport_center(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(480.0f, 0.0f));
    if (!ImGui::BeginPopupModal(popup, nullptr,
                                ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse))
        return;
    // Uses the job title first, then a non-empty generate_label, then "Setup".
    const char* title = model->job_title[0] ? model->job_title
                        : model->generate_label && model->generate_label[0] ? model->generate_label
                                                                             : "Setup";
    ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->accent));
    ImGui::TextUnformatted(title);
    ImGui::PopStyleColor();
    char line[320];
    std::snprintf(line, sizeof line, "Please wait \xE2\x80\x94 %s is working. Do not close this window.",
                  model->title && model->title[0] ? model->title : "this game");
    ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->text_muted));
    ImGui::PushTextWrapPos(0.0f);
    text_wrapped_at_spaces(line);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0, 14));

    char status[260];
    // The status is bounded to 259 bytes. An empty job_status shows a default working text.
    std::snprintf(status, sizeof status, "%s", model->job_status[0] ? model->job_status : "Working\xE2\x80\xA6");
    const float width = ImGui::GetContentRegionAvail().x;
    char shown[260];
    setup_status_fit(status, width, 2, shown, sizeof shown);
    const ImVec2 block = ImGui::GetCursorPos();
    // The colour is judged on the full status, not the shortened one, so a warning word lost to
    // the ellipsis still colours the text.
    ImGui::PushStyleColor(ImGuiCol_Text, v4(warns(status) ? theme->warn : theme->accent));
    ImGui::PushTextWrapPos(0.0f);
    text_wrapped_at_spaces(shown);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    // Puts the cursor two lines plus one pixel below the status block. This keeps the bar at the
    // same height whether the status wrapped to one line or two.
    ImGui::SetCursorPos(ImVec2(block.x, block.y + 2.0f * ImGui::GetFontSize() + 1.0f));
    ImGui::Dummy(ImVec2(0, 8));
    // A negative job_progress means no measurable progress, and job_pulse drives the bar instead.
    // A NaN job_progress also fails the >= test and falls to the pulse.
    const float fraction = model->job_progress >= 0.0f ? model->job_progress : model->job_pulse;
    // fraction == fraction is false only for NaN, which gives 0. Other values are clamped, so 1.4
    // shows as 1 and -0.2 as 0.
    const float bar = fraction == fraction ? (fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction)) : 0.0f;
    ImGui::ProgressBar(bar, ImVec2(-1.0f, 14.0f), "");
    if (model->job_error[0]) {
        ImGui::Dummy(ImVec2(0, 8));
        ImGui::PushStyleColor(ImGuiCol_Text, v4(theme->warn));
        ImGui::PushTextWrapPos(0.0f);
        text_wrapped_at_spaces(model->job_error);
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
    // The popup closes on the first frame the job is no longer busy, after this frame's contents
    // are drawn. EndPopup is still required.
    if (!model->job_busy) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}
