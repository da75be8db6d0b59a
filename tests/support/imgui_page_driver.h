// Drives launcher pages without a window or renderer: one ImGui context with
// the default theme and fonts, frames drawn inside one full-size window, the
// texts each frame drew and remote presses of items by label, the way
// keyboard navigation activates them.
//
// Texts are read back from the frame's draw lists (every glyph quad maps to
// its character through the font atlas), so popups, modals and children are
// all seen, in drawing order, whatever window drew them.
#pragma once
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "launcher/shell/fonts_minimal.h"
#include "launcher/shell/launcher_theme.h"

struct imgui_page_driver {
    launcher_theme theme;
    ImGuiContext* context;  // each driver has its own; several may live at once
    std::string texts;  // what the last frame drew, one text run per line

    explicit imgui_page_driver(float width = 1100.0f, float height = 880.0f) {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);  // CreateContext makes it current only when none is
        launcher_theme_default(&theme);
        active_theme = &theme;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;  // navigation needs its keys mapped
        dvl_build_fonts_and_style(&theme, 1.0f);
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~imgui_page_driver() {
        ImGui::DestroyContext(context);
        active_theme = nullptr;
    }
    imgui_page_driver(const imgui_page_driver&) = delete;
    imgui_page_driver& operator=(const imgui_page_driver&) = delete;

    // One frame: `draw` runs inside the window "page".
    void frame(const std::function<void()>& draw) {
        ImGui::SetCurrentContext(context);
        active_theme = &theme;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        draw();
        ImGui::End();
        ImGui::Render();
        texts = drawn_texts(ImGui::GetDrawData());
    }
    void frames(int count, const std::function<void()>& draw) {
        for (int i = 0; i < count; ++i) frame(draw);
    }
    bool shows(const std::string& text) const { return texts.find(text) != std::string::npos; }

    // Queues a press of the item `label` (its full label or ID text) in the
    // window whose name holds `window` ("page" for the top level; a child's
    // or popup's name holds its own id text); the next frame that draws it
    // presses it. False when no such window was drawn.
    bool press(const char* label, const char* window = "page") {
        ImGui::SetCurrentContext(context);
        ImGuiContext& g = *context;
        for (ImGuiWindow* w : g.Windows) {
            if (!w->WasActive || std::string(w->Name).find(window) == std::string::npos) continue;
            ImGui::ActivateItem(w->GetID(label));
            return true;
        }
        return false;
    }
    // press() for an item drawn inside PushID(scope) (rows of a list).
    bool press_in(int scope, const char* label, const char* window = "page") {
        ImGui::SetCurrentContext(context);
        for (ImGuiWindow* w : context->Windows) {
            if (!w->WasActive || std::string(w->Name).find(window) == std::string::npos) continue;
            const ImGuiID row = ImHashData(&scope, sizeof scope, w->ID);
            ImGui::ActivateItem(ImHashStr(label, 0, row));
            return true;
        }
        return false;
    }
    // press() and then one frame, the usual way to click.
    bool click(const char* label, const std::function<void()>& draw, const char* window = "page") {
        if (!press(label, window)) return false;
        frame(draw);
        return true;
    }

  private:
    static std::string utf8(unsigned c) {
        std::string s;
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
        return s;
    }

    static std::string drawn_texts(const ImDrawData* data) {
        using uv_key = std::tuple<float, float, float, float>;
        std::map<uv_key, std::pair<unsigned, const ImFont*>> glyphs;
        for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
            for (const ImFontGlyph& g : font->Glyphs)
                if (g.Visible) glyphs.emplace(uv_key{g.U0, g.V0, g.U1, g.V1}, std::pair{unsigned(g.Codepoint), font});
        std::string out;
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
            float last_x = 0, last_y = -1e9f, space = 0;
            for (int i = 0; i + 3 < v.Size;) {
                const auto found = glyphs.find(uv_key{v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
                if (found == glyphs.end() || v[i + 1].uv.x != v[i + 2].uv.x || v[i + 3].uv.y != v[i + 2].uv.y) {
                    ++i;
                    continue;
                }
                const ImFontGlyph* glyph = found->second.second->FindGlyphNoFallback(ImWchar(found->second.first));
                const float x = v[i].pos.x - glyph->X0, y = v[i].pos.y - glyph->Y0;
                if (std::fabs(y - last_y) > 0.5f || x < last_x - 0.5f || x > last_x + 3 * space) {
                    if (!out.empty()) out += '\n';
                } else if (x > last_x + 0.5f * space) {
                    out += ' ';
                }
                out += utf8(found->second.first);
                const ImFontGlyph* blank = found->second.second->FindGlyphNoFallback(' ');
                space = blank ? blank->AdvanceX : glyph->AdvanceX;
                last_x = x + glyph->AdvanceX;
                last_y = y;
                i += 4;
            }
            if (!out.empty()) out += '\n';
        }
        return out;
    }
};
