/*
 * Builds launcher themes from a default palette with per-host overrides, and turns a theme into
 * Dear ImGui's style and a painted window background. launcher_theme_for fills caller-owned
 * scratch with the default, then overlays the first palette row whose prefix starts the key.
 * launcher_apply_style copies the result into a new ImGuiStyle. draw_window_background paints from
 * active_theme, the global that widgets also read.
 */
#include "launcher/shell/launcher_theme.h"

#include <imgui/imgui.h>

#include <cctype>

#include "launcher/imgui/imgui_compat.h"

const launcher_theme* active_theme = nullptr;

namespace {

// Colours are listed in launcher_theme's own field order, from bg to text_muted.
struct palette {
    const char* prefix;
    theme_colour bg, bg_mid, panel, panel_raised, control, control_hover, border, accent, accent_deep,
        on_accent, highlight, text, text_muted;
};

constexpr theme_colour rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Each row replaces the default's first thirteen colours; "mos" also has its
// own good, warn, focus and shadow (below).
const palette palettes[] = {
    {"mos", rgb(.090f, .059f, .133f), rgb(.141f, .094f, .200f), rgb(.153f, .102f, .220f), rgb(.216f, .141f, .306f),
     rgb(.180f, .122f, .259f), rgb(.243f, .169f, .341f), rgb(.337f, .227f, .447f), rgb(1, .616f, .753f),
     rgb(.851f, .416f, .596f), rgb(.165f, .063f, .141f), rgb(1, .827f, .431f), rgb(1, .953f, .973f),
     rgb(.753f, .663f, .808f)},
    {"ps", rgb(.039f, .047f, .078f), rgb(.063f, .078f, .122f), rgb(.071f, .094f, .149f), rgb(.110f, .153f, .251f),
     rgb(.086f, .114f, .180f), rgb(.129f, .176f, .271f), rgb(.157f, .196f, .282f), rgb(.180f, .490f, 1),
     rgb(.102f, .353f, .839f), rgb(1, 1, 1), rgb(.180f, .490f, 1), rgb(.910f, .925f, .961f), rgb(.494f, .541f, .639f)},
    {"gba", rgb(.047f, .043f, .090f), rgb(.082f, .075f, .145f), rgb(.094f, .086f, .165f), rgb(.145f, .133f, .247f),
     rgb(.118f, .110f, .200f), rgb(.161f, .149f, .271f), rgb(.204f, .188f, .325f), rgb(.463f, .427f, .945f),
     rgb(.325f, .290f, .741f), rgb(1, 1, 1), rgb(.463f, .427f, .945f), rgb(.922f, .918f, .957f),
     rgb(.525f, .510f, .647f)},
    {"nds", rgb(.035f, .043f, .055f), rgb(.059f, .071f, .086f), rgb(.075f, .086f, .102f), rgb(.114f, .133f, .157f),
     rgb(.094f, .110f, .129f), rgb(.133f, .165f, .192f), rgb(.204f, .235f, .267f), rgb(.078f, .788f, .886f),
     rgb(.047f, .553f, .667f), rgb(.020f, .043f, .055f), rgb(.329f, .573f, .929f), rgb(.925f, .941f, .957f),
     rgb(.557f, .596f, .639f)},
    {"n64", rgb(.075f, .078f, .086f), rgb(.106f, .110f, .122f), rgb(.098f, .102f, .114f), rgb(.145f, .153f, .169f),
     rgb(.125f, .129f, .145f), rgb(.176f, .184f, .204f), rgb(.204f, .212f, .235f), rgb(.878f, .227f, .184f),
     rgb(.686f, .145f, .114f), rgb(1, 1, 1), rgb(.204f, .451f, .878f), rgb(.929f, .933f, .945f),
     rgb(.541f, .557f, .596f)},
    {"nes", rgb(.051f, .055f, .063f), rgb(.086f, .094f, .106f), rgb(.098f, .106f, .118f), rgb(.149f, .161f, .180f),
     rgb(.125f, .137f, .153f), rgb(.173f, .188f, .212f), rgb(.200f, .216f, .239f), rgb(.898f, .196f, .153f),
     rgb(.659f, .118f, .090f), rgb(1, 1, 1), rgb(.898f, .196f, .153f), rgb(.925f, .925f, .933f),
     rgb(.541f, .557f, .588f)},
    {"gbc", rgb(.055f, .039f, .063f), rgb(.090f, .063f, .102f), rgb(.102f, .071f, .114f), rgb(.157f, .106f, .176f),
     rgb(.129f, .090f, .145f), rgb(.180f, .125f, .204f), rgb(.235f, .161f, .263f), rgb(.859f, .239f, .616f),
     rgb(.643f, .157f, .451f), rgb(1, 1, 1), rgb(.604f, .361f, 1), rgb(.937f, .918f, .945f), rgb(.596f, .541f, .620f)},
    {"gb", rgb(.043f, .055f, .031f), rgb(.071f, .090f, .051f), rgb(.082f, .102f, .059f), rgb(.122f, .153f, .086f),
     rgb(.098f, .125f, .071f), rgb(.141f, .176f, .098f), rgb(.180f, .220f, .125f), rgb(.545f, .675f, .059f),
     rgb(.376f, .510f, .098f), rgb(.043f, .055f, .031f), rgb(.604f, .361f, 1), rgb(.914f, .929f, .878f),
     rgb(.545f, .573f, .475f)},
    {"ge", rgb(.035f, .047f, .075f), rgb(.059f, .082f, .129f), rgb(.067f, .094f, .149f), rgb(.106f, .153f, .235f),
     rgb(.082f, .114f, .176f), rgb(.122f, .173f, .263f), rgb(.149f, .204f, .298f), rgb(.090f, .635f, .902f),
     rgb(.055f, .451f, .702f), rgb(1, 1, 1), rgb(.090f, .635f, .902f), rgb(.914f, .929f, .961f),
     rgb(.498f, .545f, .643f)},
};

// Only the key is lowered, so prefixes must be written in lowercase; a key shorter than the prefix
// fails, and anything after the prefix is ignored, so "GBA-x" matches "gba".
bool starts_with_ignore_case(const char* key, const char* prefix) {
    for (; *prefix; ++prefix, ++key) {
        if (!*key) return false;
        if (std::tolower(static_cast<unsigned char>(*key)) != *prefix) return false;
    }
    return true;
}

ImVec4 v4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// alpha_factor scales the colour's own alpha, so accent with 0.1 gives a tenth of its opacity.
ImU32 u32(const theme_colour& c, float alpha_factor = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha_factor));
}

}  // namespace

void launcher_theme_default(launcher_theme* t) {
    *t = launcher_theme{};
    t->bg = rgb(.039f, .051f, .086f);
    t->bg_mid = rgb(.071f, .090f, .145f);
    t->panel = rgb(.078f, .102f, .157f);
    t->panel_raised = rgb(.125f, .165f, .243f);
    t->control = rgb(.106f, .137f, .208f);
    t->control_hover = rgb(.145f, .188f, .278f);
    t->border = rgb(.169f, .208f, .314f);
    t->accent = rgb(.604f, .361f, 1);
    t->accent_deep = rgb(.431f, .247f, .812f);
    t->on_accent = rgb(1, 1, 1);
    t->highlight = rgb(.604f, .361f, 1);
    t->text = rgb(.925f, .933f, .965f);
    t->text_muted = rgb(.529f, .565f, .659f);
    t->good = rgb(.275f, .890f, .608f);
    t->warn = rgb(.961f, .698f, .235f);
    t->focus = rgb(.220f, .882f, .902f);
    t->shadow = {0, 0, 0, .18f};
    // By index, sizes 1 and 2 feed padding and spacing, 3 window padding, 4 frame and grab
    // rounding, and 5 window and child rounding; the rest are not used in this file.
    const float sizes[11] = {4, 8, 16, 24, 6, 14, 44, 18, 34, 13, 2.5f};
    for (int i = 0; i < 11; ++i) t->layout_size[i] = sizes[i];
    t->scanlines = 1;
}

// Always returns scratch, so the result lives only as long as the caller's buffer.
const launcher_theme* launcher_theme_for(launcher_theme* scratch, const char* key) {
    launcher_theme_default(scratch);
    if (!key) return scratch;
    // The first match wins, so "gba" and "gbc" come before "gb"; otherwise a "gbc..." key would
    // take the gb colours.
    for (const palette& p : palettes) {
        if (!starts_with_ignore_case(key, p.prefix)) continue;
        scratch->bg = p.bg;
        scratch->bg_mid = p.bg_mid;
        scratch->panel = p.panel;
        scratch->panel_raised = p.panel_raised;
        scratch->control = p.control;
        scratch->control_hover = p.control_hover;
        scratch->border = p.border;
        scratch->accent = p.accent;
        scratch->accent_deep = p.accent_deep;
        scratch->on_accent = p.on_accent;
        scratch->highlight = p.highlight;
        scratch->text = p.text;
        scratch->text_muted = p.text_muted;
        // Only the "mos" prefix starts with 'm', so this picks out that row for its four extra
        // colours.
        if (p.prefix[0] == 'm') {
            scratch->good = rgb(.455f, .902f, .659f);
            scratch->warn = rgb(1, .761f, .294f);
            scratch->focus = rgb(.561f, .847f, 1);
            scratch->shadow = {0, 0, 0, .16f};
        }
        break;
    }
    return scratch;
}

void launcher_apply_style(const launcher_theme* t) {
    // A fresh dark style is built each call, and the whole ImGui style is replaced, sizes not set
    // here included, so nothing from an earlier call survives.
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    const float* s = t->layout_size;
    // With the default sizes: window padding 24, rounding 14, frame padding 16 by 8, frame
    // rounding 6, and item spacing 16 by 8.
    style.WindowPadding = ImVec2(s[3], s[3]);
    style.WindowRounding = s[5];
    style.ChildRounding = s[5];
    style.ChildBorderSize = 1.0f;
    style.FramePadding = ImVec2(s[2], s[1]);
    style.FrameRounding = s[4];
    style.FrameBorderSize = 1.0f;
    style.ItemSpacing = ImVec2(s[2], s[1]);
    style.GrabRounding = s[4];
    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = v4(t->text);
    c[ImGuiCol_TextDisabled] = v4(t->text_muted);
    c[ImGuiCol_WindowBg] = v4(t->bg);
    c[ImGuiCol_ChildBg] = v4(t->panel);
    c[ImGuiCol_PopupBg] = v4(t->panel);
    c[ImGuiCol_Border] = v4(t->border);
    c[ImGuiCol_FrameBg] = v4(t->control);
    c[ImGuiCol_FrameBgHovered] = v4(t->control_hover);
    c[ImGuiCol_FrameBgActive] = v4(t->control_hover);
    c[ImGuiCol_ScrollbarBg] = v4(t->panel);
    c[ImGuiCol_ScrollbarGrab] = v4(t->border);
    c[ImGuiCol_ScrollbarGrabHovered] = v4(t->control_hover);
    c[ImGuiCol_CheckMark] = v4(t->accent);
    c[ImGuiCol_Button] = v4(t->control);
    c[ImGuiCol_ButtonHovered] = v4(t->control_hover);
    c[ImGuiCol_ButtonActive] = v4(t->accent);
    c[ImGuiCol_Header] = v4(t->control_hover);
    c[ImGuiCol_HeaderHovered] = v4(t->control_hover);
    c[ImGuiCol_HeaderActive] = v4(t->accent);
    c[ImGuiCol_Separator] = v4(t->border);
    c[compat_col_nav_cursor] = v4(t->focus);
    ImGui::GetStyle() = style;
    // The link colour is held outside ImGuiStyle, so it is set separately after the style is
    // copied.
    compat_set_text_link_colour(v4(t->highlight));
}

void draw_window_background(const ImVec2& pos, const ImVec2& size) {
    const launcher_theme* t = active_theme;
    // Null outside the frame loop, and then nothing is painted.
    if (!t) return;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Two gradients meet at 42% of the height: the upper one runs from bg down to bg_mid, the
    // lower from bg_mid back to bg (corners go clockwise from top-left).
    const float split = pos.y + size.y * 0.42f;
    const ImVec2 right_bottom(pos.x + size.x, pos.y + size.y);
    list->AddRectFilledMultiColor(pos, ImVec2(right_bottom.x, split), u32(t->bg), u32(t->bg), u32(t->bg_mid),
                                  u32(t->bg_mid));
    list->AddRectFilledMultiColor(ImVec2(pos.x, split), right_bottom, u32(t->bg_mid), u32(t->bg_mid), u32(t->bg),
                                  u32(t->bg));
    // A 90-px band across the top fades from accent at a tenth of its alpha to fully clear.
    const ImU32 glow = u32(t->accent, 0.1f);
    const ImU32 clear = u32(t->accent, 0.0f);
    list->AddRectFilledMultiColor(pos, ImVec2(right_bottom.x, pos.y + 90.0f), glow, glow, clear, clear);
    // Scanlines go on the foreground list, so they lie over every window: one 1-px line every 3 px
    // in the shadow colour, which makes 200 lines for a 600-px window.
    if (t->scanlines) {
        ImDrawList* front = ImGui::GetForegroundDrawList();
        const ImU32 line = u32(t->shadow);
        for (float y = pos.y; y < right_bottom.y; y += 3.0f)
            front->AddRectFilled(ImVec2(pos.x, y), ImVec2(right_bottom.x, y + 1.0f), line);
    }
}
