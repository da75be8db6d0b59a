#include "launcher/imgui/wrapped_text.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cfloat>
#include <cstring>

namespace {

float width_of(const char* begin, const char* end) {
    return ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, begin, end).x;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The end of the first line of [begin, end): after its last word that fits,
// or, when not even the first word fits, after as many of its whole
// characters as fit (one at least, so that every line holds something).
const char* first_line_end(const char* begin, const char* end, float width) {
    const char* fitted = begin;
    while (fitted < end) {
        const char* word = fitted;
        while (word < end && *word == ' ') ++word;
        const char* word_end = word;
        while (word_end < end && *word_end != ' ') ++word_end;
        if (width_of(begin, word_end) > width) break;
        fitted = word_end;
    }
    if (fitted != begin) return fitted;
    const char* cut = begin;
    while (cut < end) {
        const char* next = cut + 1;
        while (next < end && is_continuation(*next)) ++next;
        if (cut != begin && width_of(begin, next) > width) break;
        cut = next;
    }
    return cut;
}

}  // namespace

std::string text_wrap_at_spaces(const char* text, float width) {
    std::string lines;
    if (!text) return lines;
    const char* const end = text + std::strlen(text);
    for (const char* paragraph = text; paragraph < end;) {
        const char* stop = static_cast<const char*>(std::memchr(paragraph, '\n', size_t(end - paragraph)));
        if (!stop) stop = end;
        for (const char* line = paragraph;;) {
            const char* cut = first_line_end(line, stop, width);
            lines.append(line, cut);
            while (cut < stop && *cut == ' ') ++cut;
            if (cut >= stop) break;
            lines += '\n';
            line = cut;
        }
        if (stop < end) lines += '\n';
        paragraph = stop + 1;
    }
    return lines;
}

float text_wrapped_height(const char* text, float width) {
    const std::string lines = text_wrap_at_spaces(text, width);
    return ImGui::CalcTextSize(lines.c_str(), lines.c_str() + lines.size()).y;
}

void text_wrapped_at_spaces(const char* text) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const float wrap_pos = window->DC.TextWrapPos;
    const float width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_pos < 0.0f ? 0.0f : wrap_pos);
    const std::string lines = text_wrap_at_spaces(text, width);
    // The breaks are in the text: the library must not wrap it again.
    ImGui::PushTextWrapPos(-1.0f);
    ImGui::TextUnformatted(lines.c_str(), lines.c_str() + lines.size());
    ImGui::PopTextWrapPos();
}
