// Drives launcher pages without a window or renderer: one ImGui context with
// the default theme and fonts, frames drawn inside one full-size window, the
// texts each frame drew and remote presses of items by label, the way
// keyboard navigation activates them.
//
// Texts are read back from the frame's draw lists (every glyph quad maps to
// its character through the font atlas), so popups, modals and children are
// all seen, in drawing order, whatever window drew them; one run per line
// and colour.
#pragma once
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/launcher_theme.h"

struct imgui_page_driver {
    struct text_run {
        std::string text;
        ImVec2 pos;    // the top left of its first glyph's line box
        ImU32 colour;  // its glyphs' colour
    };
    launcher_theme theme;
    std::string texts;            // what the last frame drew, one text run per line
    std::vector<text_run> runs;  // the same, with where each run starts

    ImGuiContext* context;

    explicit imgui_page_driver(float width = 1100.0f, float height = 880.0f) {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        launcher_theme_default(&theme);
        active_theme = &theme;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;  // navigation needs its keys mapped
        dvl_build_fonts_and_style(&theme, 1.0f, launcher_font_paths{});  // the built-in font: the same on every machine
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
        runs = drawn_runs(ImGui::GetDrawData());
        texts.clear();
        for (const text_run& run : runs) texts += run.text + '\n';
    }
    void frames(int count, const std::function<void()>& draw) {
        for (int i = 0; i < count; ++i) frame(draw);
    }
    bool shows(const std::string& text) const { return texts.find(text) != std::string::npos; }
    // A drawn run that is exactly `text` (a label, a column header).
    bool shows_run(const std::string& text) const {
        for (const text_run& run : runs)
            if (run.text == text) return true;
        return false;
    }

    // How many text runs of the last frame hold text.
    int count(const std::string& text) const {
        int n = 0;
        for (const text_run& run : runs)
            for (size_t at = run.text.find(text); at != std::string::npos; at = run.text.find(text, at + 1)) ++n;
        return n;
    }
    // The first run holding text (null when none).
    const text_run* run_of(const std::string& text) const {
        for (const text_run& run : runs)
            if (run.text.find(text) != std::string::npos) return &run;
        return nullptr;
    }
    // The colour of the first run holding the text (0 when none).
    ImU32 colour_of(const std::string& text) const {
        const text_run* run = run_of(text);
        return run ? run->colour : 0;
    }

    // The window drawn in the last frame whose own id text is `name` (a
    // child "set_l" of any parent, or the top window "page"); null when none.
    ImGuiWindow* window(const char* name) const {
        const std::string want = name;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            if (!w->Active) continue;
            std::string own = w->Name;
            const size_t slash = own.rfind('/');
            if (slash != std::string::npos) {
                own = own.substr(slash + 1);
                const size_t tail = own.rfind('_');
                if (tail != std::string::npos) own = own.substr(0, tail);
            }
            if (own == want) return w;
        }
        return nullptr;
    }

    // One step of an id path: a name (PushID of a text, or the item's label)
    // or a number (PushID of an int).
    struct id_part {
        const char* text;
        int number;
        id_part(const char* t) : text(t), number(0) {}
        id_part(int n) : text(nullptr), number(n) {}
    };
    // Queues a press of an item inside id scopes, e.g. press_in({"vol", "+"},
    // "audio") or press_in({0, "Enabled"}, "mcp0"). False when no such window
    // was drawn.
    bool press_in(std::initializer_list<id_part> path, const char* window_name = "page") {
        ImGuiWindow* w = window(window_name);
        if (!w) return false;
        ImGuiID id = w->ID;
        for (const id_part& part : path)
            id = part.text ? ImHashStr(part.text, 0, id) : ImHashData(&part.number, sizeof part.number, id);
        ImGui::ActivateItem(id);
        ImGui::GetCurrentContext()->NavInputSource = ImGuiInputSource_Keyboard;
        return true;
    }
    bool click_in(std::initializer_list<id_part> path, const std::function<void()>& draw,
                  const char* window_name = "page") {
        if (!press_in(path, window_name)) return false;
        frame(draw);
        return true;
    }

    // Where the drawn run for `text` starts: a run equal to it first, then
    // one starting with it, then one holding it; false when none was drawn.
    bool find_run(const std::string& text, ImVec2* position) const {
        for (int pass = 0; pass < 3; ++pass)
            for (const text_run& run : runs) {
                const size_t at = run.text.find(text);
                if ((pass == 0 && run.text == text) || (pass == 1 && at == 0) || (pass == 2 && at != std::string::npos)) {
                    *position = run.pos;
                    return true;
                }
            }
        return false;
    }
    // Draws frames until the layout settles (auto-sized windows take a few
    // after a change), then moves the mouse over the drawn `text` (for
    // tooltips and hover states) and draws `count` more; false when the
    // text was not drawn.
    bool hover(const std::string& text, const std::function<void()>& draw, int count = 2) {
        frames(3, draw);
        ImVec2 at;
        if (!find_run(text, &at)) return false;
        ImGui::SetCurrentContext(context);
        const float size = ImGui::GetFontSize();
        ImGui::GetIO().MousePos = ImVec2(at.x + size * 0.25f, at.y + size * 0.5f);
        frames(count, draw);
        return true;
    }
    // A left click with the mouse on the drawn `text`: unlike press(), it
    // reaches only what a player could click (disabled items ignore it).
    bool click_text(const std::string& text, const std::function<void()>& draw) {
        if (!hover(text, draw, 1)) return false;
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().MouseDown[0] = true;
        frame(draw);
        ImGui::GetIO().MouseDown[0] = false;
        frame(draw);
        return true;
    }

    // Types text into the item that has the keyboard, then draws a frame.
    void type(const char* text, const std::function<void()>& draw) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame(draw);
    }
    // Presses and releases a key (an ImGuiKey, mapped to itself), one frame each.
    void key(int imgui_key, const std::function<void()>& draw) {
        ImGui::GetIO().KeysDown[imgui_key] = true;
        frame(draw);
        ImGui::GetIO().KeysDown[imgui_key] = false;
        frame(draw);
    }

    // Queues a press of the item `label` (its full label or ID text) in the
    // window whose name holds `window` ("page" for the top level; a child's
    // or popup's name holds its own id text); the next frame that draws it
    // presses it, as navigation would. Disabled items are pressed too: test
    // those with click_text. False when no such window was drawn.
    bool press(const char* label, const char* window = "page") {
        ImGui::SetCurrentContext(context);
        ImGuiContext& g = *context;
        for (ImGuiWindow* w : g.Windows) {
            if (!w->WasActive || std::string(w->Name).find(window) == std::string::npos) continue;
            // From the keyboard, so that a text field starts editing.
            g.NavInputSource = ImGuiInputSource_Keyboard;
            ImGui::ActivateItem(w->GetID(label));
            return true;
        }
        return false;
    }
    // Like press() for an item drawn inside the table `table` (a table's
    // cells have their own ID scope).
    bool press_in_table(const char* label, const char* table, const char* window = "page") {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (ImGuiWindow* w : g.Windows) {
            if (!w->WasActive || std::string(w->Name).find(window) == std::string::npos) continue;
            ImGui::ActivateItem(ImHashStr(label, 0, w->GetID(table)));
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

    // The text runs of a frame's draw data (any renderer's frame of the
    // current context), in drawing order.
    static std::vector<text_run> drawn_runs(const ImDrawData* data);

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
};

inline std::vector<imgui_page_driver::text_run> imgui_page_driver::drawn_runs(const ImDrawData* data) {
    using uv_key = std::tuple<float, float, float, float>;
    std::map<uv_key, std::pair<unsigned, const ImFont*>> glyphs;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible) glyphs.emplace(uv_key{g.U0, g.V0, g.U1, g.V1}, std::pair{unsigned(g.Codepoint), font});
    std::vector<text_run> out;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
        float last_x = 0, last_y = -1e9f, space = 0;
        bool open = false;
        for (int i = 0; i + 3 < v.Size;) {
            const auto found = glyphs.find(uv_key{v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
            if (found == glyphs.end() || v[i + 1].uv.x != v[i + 2].uv.x || v[i + 3].uv.y != v[i + 2].uv.y) {
                ++i;
                continue;
            }
            const ImFont* font = found->second.second;
            const ImFontGlyph* glyph = font->FindGlyphNoFallback(ImWchar(found->second.first));
            const float x = v[i].pos.x - glyph->X0, y = v[i].pos.y - glyph->Y0;
            // A new line, a jump or a change of colour starts a new run.
            if (!open || std::fabs(y - last_y) > 0.5f || x < last_x - 0.5f || x > last_x + 3 * space ||
                v[i].col != out.back().colour) {
                out.push_back(text_run{"", ImVec2(x, y), v[i].col});
                open = true;
            } else if (x > last_x + 0.5f * space) {
                out.back().text += ' ';
            }
            out.back().text += utf8(found->second.first);
            const ImFontGlyph* blank = font->FindGlyphNoFallback(' ');
            space = blank ? blank->AdvanceX : glyph->AdvanceX;
            last_x = x + glyph->AdvanceX;
            last_y = y;
            i += 4;
        }
    }
    return out;
}
