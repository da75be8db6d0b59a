/*
 * Draws provider-supplied text for the mods pages. Every helper passes the text through
 * strip_private_use and gives ImGui an explicit end pointer, so percent signs print as written.
 * The coloured variants push a text colour around the plain ones, and links are checked with
 * mod_link_openable before the shared service table opens them. The author line splits a name
 * string into muted text and links, and rows are an unlabeled Selectable with text painted over it
 * through the draw list.
 */
#include "launcher/pages/mods/mod_text.h"

#include <cstring>
#include <string>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/pages/mods/mod_listing.h"
#include "launcher/pages/mods/mod_page_services.h"
#include "launcher/shell/fonts/private_use.h"

ImVec4 mod_colour(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

void mod_text(const char* text) {
    const std::string clean = strip_private_use(text);
    ImGui::TextUnformatted(clean.c_str(), clean.c_str() + clean.size());
}

void mod_text(const char* text, const theme_colour& colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, mod_colour(colour));
    mod_text(text);
    ImGui::PopStyleColor();
}

void mod_text_wrapped(const char* text) {
    const std::string clean = strip_private_use(text);
    // A wrap position of 0 wraps at the window's right edge.
    ImGui::PushTextWrapPos(0.0f);
    text_wrapped_at_spaces(clean.c_str());
    ImGui::PopTextWrapPos();
}

void mod_text_wrapped(const char* text, const theme_colour& colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, mod_colour(colour));
    mod_text_wrapped(text);
    ImGui::PopStyleColor();
}

void mod_tooltip(const char* text, float wrap_width) {
    // AllowWhenDisabled lets tooltips show over items inside a disabled block; null or empty text
    // shows nothing.
    if (!text || !text[0] || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    ImGui::BeginTooltip();
    if (wrap_width > 0) ImGui::PushTextWrapPos(wrap_width);
    mod_text(text);
    if (wrap_width > 0) ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void mod_link(const char* label, const char* url) {
    const std::string clean = strip_private_use(label);
    if (!mod_link_openable(url)) {
        ImGui::TextUnformatted(clean.c_str(), clean.c_str() + clean.size());
        return;
    }
    if (compat_text_link(clean.c_str())) {
        std::string error;
        mod_services().open_url(url, &error);
    }
    if (ImGui::IsItemHovered()) mod_tooltip(url);
}

void draw_author_line(const char* author, const mod_author_link* links, int32_t link_count,
                      const launcher_theme* theme) {
    if (!author || !author[0]) return;
    const theme_colour& muted = theme->text_muted;
    mod_text("by: ", muted);
    // Without a links array nothing can match, so the whole author string is drawn muted.
    const int count = links ? mod_link_count(link_count) : 0;
    const std::string text = author;
    size_t at = 0;
    // Each pass picks the earliest match among all link names at or after at, and a tie goes to
    // the lower index because the compare is strict. For "Ann and Bob" with links Bob and Ann, the
    // passes draw Ann as a link, " and " muted, then Bob as a link.
    while (at < text.size()) {
        size_t best = std::string::npos;
        int best_link = -1;
        for (int i = 0; i < count; ++i) {
            // An empty name would match at at on every pass without advancing, so empty names are
            // skipped.
            if (!links[i].name[0] || !links[i].url[0]) continue;
            const size_t found = text.find(links[i].name, at);
            if (found < best) {
                best = found;
                best_link = i;
            }
        }
        if (best_link < 0) break;
        if (best > at) {
            // SameLine(0, 0) keeps every piece on the "by: " line with no spacing between pieces.
            ImGui::SameLine(0, 0);
            mod_text(text.substr(at, best - at).c_str(), muted);
        }
        ImGui::SameLine(0, 0);
        mod_link(links[best_link].name, links[best_link].url);
        at = best + std::strlen(links[best_link].name);
    }
    if (at < text.size()) {
        ImGui::SameLine(0, 0);
        mod_text(text.substr(at).c_str(), muted);
    }
}

void draw_source_line(const char* label, const char* url) {
    if (!url || !url[0]) return;
    mod_text("Source: ");
    ImGui::SameLine(0, 0);
    mod_link(label && label[0] ? label : "Project page", url);
}

void mod_heading(const char* text, const launcher_theme* theme) { mod_text(text, theme->accent); }

void mods_status_set(launcher_model* model, const char* text) {
    text_copy(model->mods_status, sizeof model->mods_status, text);
}

bool mod_selectable(const char* line1, const char* line2, bool selected, float height,
                    const theme_colour* line2_colour) {
    const float line = ImGui::GetTextLineHeight();
    // The hidden "##row" label takes its ID from the enclosing ID scope, and a height of 0 or less
    // means one text line.
    const bool clicked = ImGui::Selectable("##row", selected, 0, ImVec2(0.0f, height > 0 ? height : line));
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Clipping to the row keeps long provider text from drawing past it.
    list->PushClipRect(min, max, true);
    const std::string first = strip_private_use(line1);
    const float lines = line2 && line2[0] ? 2.0f : 1.0f;
    // The text block is centred vertically: in a 40-pixel row with 16-pixel lines, two lines start
    // at min.y + 4.
    const float top = min.y + ((max.y - min.y) - lines * line) * 0.5f;
    const float x = min.x + ImGui::GetStyle().FramePadding.x * 0.5f;
    list->AddText(ImVec2(x, top), ImGui::GetColorU32(ImGuiCol_Text), first.c_str(), first.c_str() + first.size());
    if (lines > 1.0f) {
        const std::string second = strip_private_use(line2);
        // The second line defaults to ImGui's disabled text colour.
        const ImU32 colour = line2_colour ? ImGui::GetColorU32(mod_colour(*line2_colour))
                                          : ImGui::GetColorU32(ImGuiCol_TextDisabled);
        list->AddText(ImVec2(x, top + line), colour, second.c_str(), second.c_str() + second.size());
    }
    list->PopClipRect();
    return clicked;
}

void mods_recheck_bios(launcher_model* model) {
    // With neither verifier set there is nothing to run again.
    if (model->bios_verify_fn || model->bios_verify_game_fn) launcher_bios_check(model);
}
