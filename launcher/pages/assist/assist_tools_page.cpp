/*
 * Draws the assist page and the shortcut tables the controller page reuses, using ImGui over the
 * launcher model. Each table row shows a shortcut's key and pad cell. Clicking a cell only arms
 * the model's capture through launcher_capture_shortcut, and the capture fields then switch that
 * cell to a listening label. Whether the Controller column appears comes from
 * controller_shortcuts_available, and the rows and the footer get the same answer. Fast-forward
 * speed is stored as a whole count of `fast_forward_step` units. The page's integer slider handles
 * a step of 0 or 1, and draw_fast_forward with fast_forward_set handles a step of 2 or more.
 */
#include "launcher/pages/assist/assist_tools_page.h"

#include <SDL.h>
#include <imgui/imgui.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/binding_capture.h"
#include "launcher/core/options/player_input.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/input/store/pad_code.h"
#include "launcher/shell/pads/launcher_pads.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/widgets.h"

namespace {

ImVec4 v4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

void coloured_text(const theme_colour& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, v4(colour));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

// A wrap position of 0 wraps at the right edge of the current window, so long text follows the
// page width.
void coloured_wrapped(const theme_colour& colour, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, v4(colour));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void gap(float height) { ImGui::Dummy(ImVec2(0.0f, height)); }

bool on_psx(const launcher_model* model) {
    return model && model->profile && model->profile->id && std::strcmp(model->profile->id, "psx") == 0;
}

// Both the count and the names array are needed, because shortcut_name reads the array without
// checking it.
bool has_shortcuts(const launcher_model* model) { return model->shortcut_count > 0 && model->shortcut_names; }

// Tables show at most eight shortcuts: with 11, rows 0..7 are drawn.
int shortcut_rows(const launcher_model* model) { return model->shortcut_count > 8 ? 8 : model->shortcut_count; }

const char* shortcut_name(const launcher_model* model, int i) {
    const char* name = model->shortcut_names[i];
    return name ? name : "";
}

// Matches an armed shortcut capture on the same device (nonzero capture_pad for the controller,
// zero for the keyboard) and the same row.
bool listening(const launcher_model* model, int shortcut, bool pad) {
    return model->capture_armed && model->capture_shortcut && (model->capture_pad != 0) == pad &&
           model->capture_input == shortcut;
}

// The keyboard cell's text: the key's name, or "(unbound)".
const char* key_text(const launcher_model* model, int i) {
    // Zero, negative and out-of-range scancodes, and scancodes SDL has no name for, all read as
    // "(unbound)".
    const int32_t key = model->settings.shortcut_keys[i];
    if (key > 0 && key < SDL_NUM_SCANCODES) {
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(key));
        if (name && name[0]) return name;
    }
    return "(unbound)";
}

// The controller cell's text; single buttons fire with Select held on "psx".
void pad_text(const launcher_model* model, int i, char* out, size_t size) {
    // On "psx", codes 1..999 get a "select + " prefix; zero, negative and 1000-and-up codes are
    // shown as they are.
    const int32_t code = model->settings.shortcut_pads[i];
    char text[96];
    std::snprintf(text, sizeof text, "%s", pad_binding_text(code).c_str());
    if (on_psx(model) && code >= 1 && code <= 999) std::snprintf(out, size, "select + %s", text);
    else std::snprintf(out, size, "%s", text);
}

// One shortcut's key and pad buttons; `compact` fills the cells and uses
// the short listening labels.
void shortcut_row(launcher_model* model, int i, bool controller, bool compact) {
    // Row index i scopes both buttons. "###bind" then fixes each button's ID while its label swaps
    // between the binding and the listening text, so the button keeps its identity across that
    // change.
    ImGui::PushID(i);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(shortcut_name(model, i));

    ImGui::TableNextColumn();
    ImGui::PushID("key");
    char label[128];
    const char* key_label = listening(model, i, false) ? (compact ? "[ key... ]" : "[ press a key... ]") : key_text(model, i);
    std::snprintf(label, sizeof label, "%s###bind", key_label);
    // In compact mode -FLT_MIN stretches the button across the cell; otherwise it is 170 px.
    // Device 0 arms a keyboard capture for row i.
    if (ImGui::Button(label, ImVec2(compact ? -FLT_MIN : 170.0f, 0.0f))) launcher_capture_shortcut(model, i, 0);
    ImGui::PopID();

    if (controller) {
        ImGui::TableNextColumn();
        ImGui::PushID("pad");
        char text[112];
        pad_text(model, i, text, sizeof text);
        const char* pad_label =
            listening(model, i, true) ? (compact ? "[ button... ]" : "[ press a button... ]") : text;
        std::snprintf(label, sizeof label, "%s###bind", pad_label);
        // Device 1 arms a controller capture for the same row.
        if (ImGui::Button(label, ImVec2(compact ? -FLT_MIN : 170.0f, 0.0f))) launcher_capture_shortcut(model, i, 1);
        ImGui::PopID();
    }
    ImGui::PopID();
}

// What follows a shortcut table: the hint about the Controller column and
// the listening line.
void table_footer(launcher_model* model, const launcher_theme* theme, bool controller) {
    // With the Controller column, the select-chord hint applies; without it, the line explains
    // why. Input source 2 means a gamepad is chosen but none matches it.
    if (controller) {
        draw_select_chord_hint(model, theme);
    } else {
        coloured_text(theme->text_muted, model->settings.input_source[0] == 2
                                             ? "Controller shortcuts hidden: Player 1's gamepad is not connected."
                                             : "Controller shortcuts hidden: set Player 1's input source to a gamepad.");
    }
}

// Shown only while a shortcut capture is armed, whichever device it listens on.
void listening_line(const launcher_model* model, const launcher_theme* theme) {
    if (model->capture_armed && model->capture_shortcut)
        coloured_text(theme->warn, "Listening... (Esc cancels, Backspace unbinds)");
}

}  // namespace

// A null model or theme draws nothing; the checkbox edits a bool copy and writes it back as 1 or
// 0.
void draw_assist_tools_page(launcher_model* model, const launcher_theme* theme) {
    if (!model || !theme) return;
    compat_begin_child_auto("assist_tools_page", ImGui::GetContentRegionAvail().x, true);
    section_header("ASSIST TOOLS / CHEATS");
    bool enabled = model->settings.assist_tools_enabled != 0;
    if (ImGui::Checkbox("Enable Assist Tools / Cheats", &enabled)) model->settings.assist_tools_enabled = enabled ? 1 : 0;
    gap(6);
    // The model's text wins when it is non-empty; otherwise a fixed explanation is shown.
    const char* explanation = model->assist_mode_text && model->assist_mode_text[0]
                                  ? model->assist_mode_text
                                  : "This optional host mode enables game-specific convenience features. The game "
                                    "window should disclose when it is active.";
    coloured_wrapped(theme->text_muted, explanation);
    // The integer slider appears only for a step of 0 or 1 and a non-empty range. Larger steps are
    // edited by draw_fast_forward, which divides by the step.
    if (model->fast_forward_step <= 1 && model->fast_forward_min < model->fast_forward_max) {
        gap(8);
        coloured_text(theme->accent, "FAST-FORWARD SPEED");
        coloured_text(theme->text_muted, "Target emulation speed while Fast-forward is held or latched.");
        ImGui::SetNextItemWidth(360.0f);
        ImGui::SliderInt("##assist_fast_forward_speed", &model->settings.fast_forward_speed, model->fast_forward_min,
                         model->fast_forward_max, "%dx");
    }
    // Row limit 0 means every row (up to eight) and adds the reset button.
    if (model->settings_bindings) {
        gap(8);
        draw_assist_binds(model, theme, "assist_binds", 0, true);
    }
    compat_end_child_auto();
}

void draw_assist_binds(launcher_model* model, const launcher_theme* theme, const char* table_id, int row_limit,
                       bool show_reset) {
    // Nothing, not even the header, is drawn when there are no shortcuts.
    if (!model || !theme || !has_shortcuts(model)) return;
    coloured_text(theme->accent, model->assist_mode ? "ASSIST CONTROLS" : "HOST SHORTCUTS");
    coloured_text(theme->text_muted, model->assist_mode ? "Global controls; they only operate while Assist Tools is enabled."
                                                        : "Press a controller button or chord.");
    // Computed once so the column count, each row and the footer agree.
    const bool controller = controller_shortcuts_available(model);
    if (ImGui::BeginTable(table_id ? table_id : "assist_binds", controller ? 3 : 2, ImGuiTableFlags_RowBg)) {
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthFixed, 150.0f);
        ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthFixed, 180.0f);
        if (controller) ImGui::TableSetupColumn("Controller", ImGuiTableColumnFlags_WidthFixed, 180.0f);
        ImGui::TableHeadersRow();
        const int count = shortcut_rows(model);
        // A positive limit below the count wins: with 8 rows and limit 5, five rows are drawn;
        // limit 0 or 12 gives 8.
        const int rows = row_limit > 0 && row_limit < count ? row_limit : count;
        for (int i = 0; i < rows; ++i) shortcut_row(model, i, controller, false);
        ImGui::EndTable();
    }
    // The footer and listening line are drawn even when BeginTable returns false.
    table_footer(model, theme, controller);
    if (show_reset && ImGui::Button(model->assist_mode ? "Reset Assist Controls" : "Reset Host Shortcuts"))
        launcher_shortcuts_reset(model);
    listening_line(model, theme);
}

// The compact twin uses stretch columns weighted 1.1 : 1 : 1, compact listening labels, no row
// limit and no reset button, and draws the fast-forward block first.
void draw_assist_shortcuts(launcher_model* model, const launcher_theme* theme) {
    if (!model || !theme || !has_shortcuts(model)) return;
    coloured_text(theme->accent, model->assist_mode ? "ASSIST SHORTCUTS" : "HOST SHORTCUTS");
    ImGui::SameLine();
    coloured_text(theme->text_muted, model->assist_mode ? "(global; requires Assist Tools)" : "(keyboard and controller)");
    draw_fast_forward(model);
    const bool controller = controller_shortcuts_available(model);
    if (ImGui::BeginTable("controller_assist_binds", controller ? 3 : 2,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.1f);
        ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        if (controller) ImGui::TableSetupColumn("Controller", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableHeadersRow();
        for (int i = 0; i < shortcut_rows(model); ++i) shortcut_row(model, i, controller, true);
        ImGui::EndTable();
    }
    table_footer(model, theme, controller);
    listening_line(model, theme);
}

// Works in times-normal floats: with step 10, a stored 25 shows as 2.5x, and min 10 / max 50 give
// a 1.0x..5.0x slider.
void draw_fast_forward(launcher_model* model) {
    if (!model || model->fast_forward_step < 2) return;
    const float divisor = static_cast<float>(model->fast_forward_step);
    const float low = static_cast<float>(model->fast_forward_min) / divisor;
    const float high = static_cast<float>(model->fast_forward_max) / divisor;
    compat_separator_text("FAST FORWARD");
    float speed = static_cast<float>(model->settings.fast_forward_speed) / divisor;
    ImGui::SetNextItemWidth(220.0f);
    // The slider and the input box edit the same float. Their change flags are OR'd so that an
    // edit in either goes through fast_forward_set, which clamps and rounds it.
    bool changed = ImGui::SliderFloat("##ff_slider", &speed, low, high, "%.1fx");
    compat_set_item_tooltip(
        "Set fast-forward speed in 0.1 steps. Music and sound also speed up. Normal play remains at the original "
        "speed.");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    changed |= ImGui::InputFloat("Speed", &speed, 0.1f, 0.5f, "%.1f");
    compat_set_item_tooltip("Enter a target speed from 1.0x to 5.0x. Actual speed depends on your PC.");
    if (changed) fast_forward_set(model, speed);
    static const char* const presets[] = {"2x", "3x", "4x", "5x"};
    for (int f = 0; f < 4; ++f) {
        if (f > 0) ImGui::SameLine();
        // A preset stores step × multiplier directly, not through fast_forward_set: with step 10,
        // "3x" stores 30.
        if (ImGui::Button(presets[f])) model->settings.fast_forward_speed = model->fast_forward_step * (f + 2);
        compat_set_item_tooltip("Select this fast-forward speed preset.");
    }
    static const char* const modes[] = {"Hold", "Toggle"};
    // Any stored value other than 1 is shown and kept as Hold until the combo changes it.
    int mode = model->settings.ff_toggle_mode == 1 ? 1 : 0;
    if (ImGui::Combo("Shortcut mode", &mode, modes, 2)) model->settings.ff_toggle_mode = mode;
    compat_set_item_tooltip("Hold: fast-forward while pressed. Toggle: press once to start and again to stop.");
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(
        "Target speed: 1.0x to 5.0x in 0.1 steps. Actual speed depends on hardware. Fast-forward Toggle always "
        "switches on/off independently.");
    ImGui::PopTextWrapPos();
}

// A step below 1 returns early, which also avoids dividing by zero. Example with step 10 and range
// 10..50: 2.34 becomes 23.4, which rounds to 23; 7.0 clamps to 5.0 and stores 50.
void fast_forward_set(launcher_model* model, float speed) {
    if (!model || model->fast_forward_step < 1 || !std::isfinite(speed)) return;
    const float divisor = static_cast<float>(model->fast_forward_step);
    const float low = static_cast<float>(model->fast_forward_min) / divisor;
    const float high = static_cast<float>(model->fast_forward_max) / divisor;
    const float clamped = speed < low ? low : (speed > high ? high : speed);
    model->settings.fast_forward_speed = static_cast<int32_t>(std::lround(divisor * clamped));
}

// Without a model, without a profile, or on any console but "psx", controller shortcuts are always
// available. On "psx", Player 1's input source must be 2 and a listed pad must match. A pad
// matches by a nonzero instance id equal to pad_index[0], or by a non-empty guid compared within
// the pad's guid buffer.
bool controller_shortcuts_available_with(const launcher_model* model, const pad_info* pads, int count) {
    if (!model || !model->profile || !on_psx(model)) return true;
    if (model->settings.input_source[0] != 2) return false;
    const char* guid = model->settings.pad_guid[0];
    for (int i = 0; i < count; ++i) {
        if (pads[i].instance_id != 0 && static_cast<int32_t>(pads[i].instance_id) == model->pad_index[0]) return true;
        if (guid[0] && std::strncmp(pads[i].guid, guid, sizeof pads[i].guid) == 0) return true;
    }
    return false;
}

bool controller_shortcuts_available(const launcher_model* model) {
    // Checks against the launcher's global pad list from the last poll.
    return controller_shortcuts_available_with(model, launcher_pads.pads, launcher_pads.count);
}

// The hint is drawn at most once, and only when a shown row holds a single-button code (1..999).
void draw_select_chord_hint(const launcher_model* model, const launcher_theme* theme) {
    if (!model || !theme || !on_psx(model)) return;
    for (int i = 0; i < shortcut_rows(model); ++i) {
        const int32_t code = model->settings.shortcut_pads[i];
        if (code >= 1 && code <= 999) {
            coloured_text(theme->text_muted,
                          "Single-button shortcuts fire with Select held; capture two buttons together for a chord "
                          "without Select.");
            return;
        }
    }
}
