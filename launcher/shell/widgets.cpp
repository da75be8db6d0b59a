/*
 * Draws the launcher's custom widgets with ImGui items and draw lists: accent buttons, shadows,
 * section headers, labelled settings rows and combos, fitted textures, cover art and small icon
 * marks. Colours are resolved through theme_or_active, so a theme passed in wins over
 * active_theme, which wins over a default built once. Most widgets that paint on the draw list
 * also place an invisible button or Dummy, so ImGui's layout and hit testing see the space they
 * cover. The settings helpers work together: settings_control_width sizes a control, then
 * settings_label_help draws the label and moves the cursor so that control ends at the row's right
 * edge.
 */
#include "launcher/shell/widgets.h"

#include <imgui/imgui_internal.h>

#include <cstring>

#include "launcher/imgui/imgui_compat.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// The mark ellipsize_left places before a shortened tail; its width is measured with the current
// font on each call.
const char ellipsis[] = "\xE2\x80\xA6";

// Chooses the explicit theme first, then active_theme, then a static default that is filled by
// launcher_theme_default on first use and kept for the program's life.
const launcher_theme& theme_or_active(const launcher_theme* theme) {
    static launcher_theme fallback = [] {
        launcher_theme t;
        launcher_theme_default(&t);
        return t;
    }();
    if (theme) return *theme;
    return active_theme ? *active_theme : fallback;
}

// Turns the GL texture name into ImGui's opaque texture handle by widening it through intptr_t, so
// the renderer backend can read the same number back.
ImTextureID texture_id(const gl_texture& texture) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture.id));
}

// With end null, the text is measured up to its terminating zero; with end set, only the range
// [begin, end) is measured.
float text_width(const char* begin, const char* end = nullptr) {
    return ImGui::CalcTextSize(begin, end).x;
}

}  // namespace

ImU32 theme_color_u32(const theme_colour& c, float alpha_factor) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha_factor));
}

// Paints layers concentric filled rectangles that grow outward by 2 pixels per layer and fade
// toward the outside. With layers 6, the outermost ring grows by 12 at base alpha times strength
// times 0.1/6. The innermost ring grows by 2 at base alpha times strength times 0.1, and the
// overlapping rings add up nearer the edge.
void soft_shadow(ImDrawList* list, const ImVec2& min, const ImVec2& max, float rounding, ImU32 colour,
                 float strength, int layers) {
    // No list or a non-positive layer count draws nothing, which also keeps the division by layers
    // below nonzero.
    if (!list || layers <= 0) return;
    ImVec4 base = ImGui::ColorConvertU32ToFloat4(colour);
    int b = 1;
    for (int n = layers; n >= 1; --n, ++b) {
        const float grow = 2.0f * float(n);
        ImVec4 c = base;
        c.w = base.w * strength * 0.1f * float(b) / float(layers);
        list->AddRectFilled(ImVec2(min.x - grow, min.y - grow), ImVec2(max.x + grow, max.y + grow),
                            ImGui::ColorConvertFloat4ToU32(c), rounding + grow);
    }
}

// Lays out an invisible button, then paints it by hand: shadow, deep fill, a vertical gradient
// from accent to accent_deep, border, optional focus ring, and a centred label with an optional
// triangle.
bool accent_button(const char* id, const char* label, const ImVec2& size, bool enabled, bool triangle) {
    const launcher_theme& t = theme_or_active(nullptr);
    // While disabled, ImGui greys the item and ignores its input. The return value and the hover
    // test also check enabled, so a disabled button never reports a press or a hover glow.
    if (!enabled) ImGui::BeginDisabled();
    const bool pressed = ImGui::InvisibleButton(id, size);
    const bool hovered = enabled && ImGui::IsItemHovered();
    // The focus ring is shown only while the keyboard or gamepad navigation cursor is visible, so
    // a mouse click alone does not outline the button.
    const bool focused = ImGui::IsItemFocused() && compat_nav_cursor_visible();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float rounding = t.layout_size[4];
    // Every colour is multiplied by the style's global alpha, so the button fades along with the
    // window or disabled state around it.
    const float alpha = ImGui::GetStyle().Alpha;
    soft_shadow(list, min, max, rounding, theme_color_u32(t.accent, alpha), hovered ? 1.6f : 1.0f, 6);
    list->AddRectFilled(min, max, theme_color_u32(t.accent_deep, alpha), rounding);
    // The gradient fill has no rounding, so it is clipped to the item rectangle.
    list->PushClipRect(min, max, true);
    list->AddRectFilledMultiColor(min, max, theme_color_u32(t.accent, alpha), theme_color_u32(t.accent, alpha),
                                  theme_color_u32(t.accent_deep, alpha), theme_color_u32(t.accent_deep, alpha));
    list->PopClipRect();
    list->AddRect(min, max, theme_color_u32(t.accent, (hovered ? 0.9f : 0.5f) * alpha), rounding, 0, 1.0f);
    if (focused && enabled)
        list->AddRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2), theme_color_u32(t.focus, alpha),
                      rounding + 2.0f, 0, t.layout_size[10]);
    const char* text = dvl_tr(label);
    const float label_w = text_width(text);
    const float tri_w = triangle ? 11.0f : 0.0f;
    const float gap = triangle ? 10.0f : 0.0f;
    // The triangle and label are centred as one block. For example, with the triangle on, a
    // 60-pixel label and a centre at x 100, total is 81 and x starts at 59.5. The triangle then
    // spans 59.5 to 70.5 and the text starts at 80.5.
    const float total = tri_w + gap + label_w;
    const float cx = (min.x + max.x) * 0.5f;
    const float cy = (min.y + max.y) * 0.5f;
    float x = cx - total * 0.5f;
    const ImU32 ink = theme_color_u32(t.on_accent, alpha);
    if (triangle) {
        const float half = 0.55f * 11.0f;
        list->AddTriangleFilled(ImVec2(x, cy - half), ImVec2(x, cy + half), ImVec2(x + tri_w, cy), ink);
        x += tri_w + gap;
    }
    list->AddText(ImVec2(x, cy - ImGui::GetFontSize() * 0.5f), ink, text);
    if (!enabled) ImGui::EndDisabled();
    return pressed && enabled;
}

// Draws a small highlight bar, then the label one UTF-8 character at a time with 2.2 pixels of
// extra spacing after each. A Dummy then reserves the painted width and one font height.
void section_header(const char* label) {
    const launcher_theme& t = theme_or_active(nullptr);
    const char* text = dvl_tr(label);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float font = ImGui::GetFontSize();
    list->AddRectFilled(ImVec2(pos.x, pos.y + 0.12f * font), ImVec2(pos.x + 3.0f, pos.y + 0.9f * font),
                        theme_color_u32(t.highlight, 1.0f), 1.5f);
    float x = pos.x + 10.0f;
    const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
    // The inner loop skips continuation bytes (10xxxxxx), so each step takes one whole UTF-8
    // character and no multibyte sequence is split between two AddText calls.
    for (const char* p = text; *p;) {
        const char* next = p + 1;
        while (*next && (static_cast<unsigned char>(*next) & 0xC0) == 0x80) ++next;
        list->AddText(ImVec2(x, pos.y), ink, p, next);
        x += text_width(p, next) + 2.2f;
        p = next;
    }
    ImGui::Dummy(ImVec2(x - pos.x, font));
    ImGui::Spacing();
}

// A positive x puts the next item at that x offset in the window. Otherwise the next item follows
// on the same line after a gap of t.layout_size[2].
void settings_label(const char* label, const launcher_theme* theme, float x) {
    const launcher_theme& t = theme_or_active(theme);
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(t.text_muted.r, t.text_muted.g, t.text_muted.b, t.text_muted.a));
    ImGui::TextUnformatted(dvl_tr(label));
    ImGui::PopStyleColor();
    if (x > 0.0f) ImGui::SameLine(x);
    else ImGui::SameLine(0.0f, t.layout_size[2]);
}

// Looks up by exact byte match on the untranslated label. Labels not in the table, and a null
// label, give null, and then no tooltip is shown.
const char* settings_label_help_text(const char* label) {
    static const struct {
        const char* label;
        const char* help;
    } helps[] = {
        {"Volume", "Adjust output volume without changing game speed."},
        {"Sample rate", "Choose the host audio output sample rate; game speed is unchanged."},
        {"High-quality SPU", "Enhanced audio processing where supported; audible differences can be subtle."},
        {"VSync", "Synchronize presentation with the display to reduce tearing. This does not increase game "
                  "simulation speed."},
        {"Renderer", "Choose the graphics backend. OpenGL is needed for external texture replacements."},
        {"Internal resolution", "Choose the resolution used to draw the game; higher settings require more GPU work."},
        {"Dynamic resolution", "Allow internal resolution to decrease when the GPU cannot keep up."},
        {"Lowest resolution", "Lowest resolution permitted by dynamic resolution."},
        {"Antialiasing", "Smooth polygon edges; higher quality can require more GPU work."},
        {"FMV filtering", "Choose how original video frames are scaled. This does not add video detail."},
        {"Language", "Select the launcher interface language. The game's own language may be selected separately."},
    };
    if (!label) return nullptr;
    for (const auto& h : helps)
        if (std::strcmp(label, h.label) == 0) return h.help;
    return nullptr;
}

// The tooltip is tied to the label text item, so it appears only when the pointer is over the
// label, not over the control.
void settings_label_help(const char* label, const launcher_theme* theme, float control_width) {
    const launcher_theme& t = theme_or_active(theme);
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(t.text_muted.r, t.text_muted.g, t.text_muted.b, t.text_muted.a));
    ImGui::TextUnformatted(dvl_tr(label));
    ImGui::PopStyleColor();
    if (const char* help = settings_label_help_text(label)) {
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::TextUnformatted(dvl_tr(help));
            ImGui::EndTooltip();
        }
    }
    ImGui::SameLine();
    // Moves the cursor so the control ends at the row's right edge, but never by less than
    // t.layout_size[2]. For example, 400 pixels left and a 150-pixel control moves by 250. With
    // only 100 pixels left, room is -50, so the move falls back to the gap and the control
    // overflows to the right.
    const float room = ImGui::GetContentRegionAvail().x - control_width;
    const float move = room > t.layout_size[2] ? room : t.layout_size[2];
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + move);
}

// Measures every item's translated label to size the combo, and takes the preview from the item
// whose value equals current. The preview stays empty when no item matches. When several items
// match, the last matching one supplies the preview.
int32_t settings_enum_combo(const char* label, const launcher_theme* theme, const char* id,
                            const settings_enum_item* items, int count, int32_t current) {
    float widest = 0.0f;
    const char* preview = "";
    for (int i = 0; i < count; ++i) {
        measure_label_width(items[i].label, &widest);
        if (items[i].value == current) preview = dvl_tr(items[i].label);
    }
    const float width = settings_control_width(label, theme, widest, true);
    settings_label_help(label, theme, width);
    int32_t chosen = current;
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo(id, preview)) {
        for (int i = 0; i < count; ++i) {
            // PushID(i) gives each selectable its own id, so two items with the same label still
            // behave as separate entries.
            ImGui::PushID(i);
            const bool selected = items[i].value == current;
            if (ImGui::Selectable(dvl_tr(items[i].label), selected)) chosen = items[i].value;
            // Opening the popup moves navigation focus to the current item.
            if (selected) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return chosen;
}

// A null running_max is ignored. The width is that of the translated text, matching what the combo
// draws.
void measure_label_width(const char* label, float* running_max) {
    if (!running_max) return;
    const float w = text_width(dvl_tr(label));
    if (w > *running_max) *running_max = w;
}

bool draw_texture_button(const gl_texture& texture, float width, float height, const char* id) {
    float w = width, h = height;
    if (texture.id != 0 && texture.width > 0 && texture.height > 0) {
        const float sx = width / float(texture.width);
        const float sy = height / float(texture.height);
        const float s = sx < sy ? sx : sy;
        w = float(texture.width) * s;
        h = float(texture.height) * s;
    }
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - w) * 0.5f);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // With no usable texture, the button takes the full box. Sizes are kept at 1 or more so the
    // button never gets a zero or negative size.
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(w > 0 ? w : 1, h > 0 ? h : 1));
    if (texture.id != 0)
        ImGui::GetWindowDrawList()->AddImage(texture_id(texture), pos, ImVec2(pos.x + w, pos.y + h));
    return clicked;
}

// The width is the frame padding on both sides, plus the content, plus one frame height for a
// combo arrow. It is at least 150 and is cut to the room beside the label, but never below 150.
// For example, padding 4, content 100 and arrow 20 give 128, which rises to 150.
float settings_control_width(const char* label, const launcher_theme* theme, float content, bool with_arrow) {
    const launcher_theme& t = theme_or_active(theme);
    const ImGuiStyle& style = ImGui::GetStyle();
    float w = 2.0f * style.FramePadding.x + content + (with_arrow ? ImGui::GetFrameHeight() : 0.0f);
    if (w < 150.0f) w = 150.0f;
    const float room = ImGui::GetContentRegionAvail().x - text_width(dvl_tr(label)) - t.layout_size[2];
    // When the row is narrower than the label plus 150, the control keeps 150 and runs past the
    // row rather than shrinking further.
    if (w > room) w = room > 150.0f ? room : 150.0f;
    return w;
}

// Keeps the end of the text and drops characters from its start until the mark plus the rest fits.
// The result points either at the untouched input or at buffer, so the caller must keep whichever
// it gets alive while it is used.
const char* ellipsize_left(const char* text, float width, char* buffer, size_t size) {
    if (!text) text = "";
    if (text_width(text) <= width) return text;
    // Without a usable buffer, the full text is returned even though it is too wide.
    if (!buffer || size == 0) return text;
    const float mark = text_width(ellipsis);
    const char* tail = text;
    // If no tail fits, the loop runs to the terminating zero, tail becomes empty, and the buffer
    // holds the mark alone. snprintf cuts the result to fit size, so a short buffer can hold only
    // part of it.
    while (*tail) {
        // Drop one whole character from the front.
        ++tail;
        while (*tail && (static_cast<unsigned char>(*tail) & 0xC0) == 0x80) ++tail;
        if (mark + text_width(tail) <= width) break;
    }
    std::snprintf(buffer, size, "%s%s", ellipsis, tail);
    return buffer;
}

// A missing texture still reserves the full box, so the layout does not jump when the image
// arrives. A loaded one is scaled by the smaller ratio and so may be narrower or shorter than the
// box.
void draw_fitted_texture(const gl_texture& texture, float box_w, float box_h) {
    if (texture.id == 0 || texture.width <= 0 || texture.height <= 0) {
        ImGui::Dummy(ImVec2(box_w, box_h));
        return;
    }
    const float sx = box_w / float(texture.width);
    const float sy = box_h / float(texture.height);
    const float s = sx < sy ? sx : sy;
    ImGui::Image(texture_id(texture), ImVec2(float(texture.width) * s, float(texture.height) * s));
}

// Here a is the available height and b the width. The art is first sized to height a; if that is
// too wide, it is scaled down to width b. For example, a 120, b 80 and a 300x400 texture give w
// 90, so h becomes 120*80/90, about 106.7, and w becomes 80.
void draw_cover_image(const gl_texture& texture, float a, float b) {
    const launcher_theme& t = theme_or_active(nullptr);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    if (texture.id != 0 && texture.width > 0 && texture.height > 0) {
        float w = a * float(texture.width) / float(texture.height);
        float h = a;
        if (w > b) {
            h = h * b / w;
            w = b;
        }
        const ImVec2 min(start.x + (b - w) * 0.5f, start.y);
        const ImVec2 max(min.x + w, min.y + h);
        list->AddImageRounded(texture_id(texture), min, max, ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE, 4.0f);
        list->AddRect(min, max, theme_color_u32(t.border, 1.0f), 4.0f, 0, 1.0f);
        // Only the image height is reserved vertically, so a scaled-down cover leaves no empty
        // band below it.
        ImGui::Dummy(ImVec2(b, h));
        return;
    }
    // Without a texture, a placeholder card is drawn that is at most 0.72 of the height wide,
    // centred across b. Its glyph is built from rectangles sized from d, and the full b by a area
    // is reserved.
    const float d = b < 0.72f * a ? b : 0.72f * a;
    const ImVec2 min(start.x + (b - d) * 0.5f, start.y);
    const ImVec2 max(min.x + d, min.y + a);
    list->AddRectFilled(min, max, theme_color_u32(t.panel_raised, 1.0f), 6.0f);
    list->AddRect(min, max, theme_color_u32(t.border, 1.0f), 6.0f);
    const float s = 0.52f * d;
    const float bh = 1.04f * s;
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const ImVec2 bmin(c.x - s * 0.5f, c.y - bh * 0.5f);
    const ImVec2 bmax(c.x + s * 0.5f, c.y + bh * 0.5f);
    list->AddRectFilled(bmin, bmax, theme_color_u32(t.accent_deep, 1.0f), 0.1f * s);
    for (const float at : {0.2f, 0.44f, 0.68f})
        list->AddRectFilled(ImVec2(bmin.x + at * s, bmin.y - 0.05f * bh),
                            ImVec2(bmin.x + (at + 0.12f) * s, bmin.y + 0.1f * bh), theme_color_u32(t.accent, 1.0f),
                            0.03f * s);
    list->AddRectFilled(ImVec2(bmin.x + 0.16f * s, bmin.y + 0.3f * bh), ImVec2(bmax.x - 0.16f * s, bmax.y - 0.16f * bh),
                        theme_color_u32(t.panel, 1.0f), 0.04f * s);
    ImGui::Dummy(ImVec2(b, a));
}

// Draws a two-stroke check in the good colour or a cross in the warn colour, scaled to the current
// font size, then reserves a square of one font size.
void draw_verdict_mark(bool ok, const launcher_theme* theme) {
    const launcher_theme& t = theme_or_active(theme);
    const float s = ImGui::GetFontSize();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (ok) {
        const ImU32 c = theme_color_u32(t.good, 1.0f);
        list->AddLine(ImVec2(p.x + 0.15f * s, p.y + 0.55f * s), ImVec2(p.x + 0.4f * s, p.y + 0.8f * s), c, 2.0f);
        list->AddLine(ImVec2(p.x + 0.4f * s, p.y + 0.8f * s), ImVec2(p.x + 0.85f * s, p.y + 0.2f * s), c, 2.0f);
    } else {
        const ImU32 c = theme_color_u32(t.warn, 1.0f);
        list->AddLine(ImVec2(p.x + 0.2f * s, p.y + 0.2f * s), ImVec2(p.x + 0.8f * s, p.y + 0.8f * s), c, 2.0f);
        list->AddLine(ImVec2(p.x + 0.8f * s, p.y + 0.2f * s), ImVec2(p.x + 0.2f * s, p.y + 0.8f * s), c, 2.0f);
    }
    ImGui::Dummy(ImVec2(s, s));
}

// A disabled button is placed as a Dummy so GetItemRectMin still refers to its square; it can then
// never be pressed or hovered.
bool download_icon_button(const char* id, float s, bool enabled, const launcher_theme* theme, const char* tooltip) {
    const launcher_theme& t = theme_or_active(theme);
    bool pressed = false;
    bool hovered = false;
    if (enabled) {
        pressed = ImGui::InvisibleButton(id, ImVec2(s, s));
        hovered = ImGui::IsItemHovered();
    } else {
        ImGui::Dummy(ImVec2(s, s));
    }
    const ImVec2 min = ImGui::GetItemRectMin();
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImU32 ink;
    if (hovered) {
        list->AddRectFilled(min, ImVec2(min.x + s, min.y + s), theme_color_u32(t.accent, 0.14f), 0.2f * s);
        ink = theme_color_u32(t.accent, 1.0f);
    } else if (enabled) {
        ink = theme_color_u32(t.text, 1.0f);
    } else {
        ink = theme_color_u32(t.text_muted, 0.45f);
    }
    const float cx = min.x + s * 0.5f, cy = min.y + s * 0.5f, u = 0.3f * s;
    // Line thickness scales with the icon, with a floor of 1 pixel so small icons stay visible.
    const float thick = 0.09f * s > 1.0f ? 0.09f * s : 1.0f;
    list->AddLine(ImVec2(cx, cy - u), ImVec2(cx, cy + 0.35f * u), ink, thick);
    list->AddTriangleFilled(ImVec2(cx - 0.24f * s, cy + 0.05f * u), ImVec2(cx + 0.24f * s, cy + 0.05f * u),
                            ImVec2(cx, cy + 0.62f * u), ink);
    list->AddLine(ImVec2(cx - 0.324f * s, cy + 0.8f * u), ImVec2(cx + 0.324f * s, cy + 0.8f * u), ink, thick);
    list->AddLine(ImVec2(cx - 0.324f * s, cy + 0.8f * u), ImVec2(cx - 0.324f * s, cy + 0.42f * u), ink, thick);
    list->AddLine(ImVec2(cx + 0.324f * s, cy + 0.8f * u), ImVec2(cx + 0.324f * s, cy + 0.42f * u), ink, thick);
    // The tooltip is shown as given, without going through dvl_tr, and an empty string shows
    // nothing.
    if (hovered && tooltip && tooltip[0]) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(tooltip);
        ImGui::EndTooltip();
    }
    return pressed;
}

// Shifts the cursor down by half the spare height. For example, a 40-pixel row and a 20-pixel item
// move it down by 10; an item taller than the row moves it up.
void center_cursor_y(float row_height, float item_height) {
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (row_height - item_height) * 0.5f);
}
