/*
 * Draws the input section's optional switches and the hotkey table, and provides the helpers that
 * decide which hotkeys are listed and in how many columns. Switch rows report only real changes
 * and pass them to launcher_toggle_* calls. The hotkey table reads each binding's text from
 * model->hotkey_labels, starts a capture through launcher_capture_hotkey, and marks the slot while
 * the model's capture fields point at it.
 */
#include <imgui/imgui.h>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/binding_capture.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/settings/settings_sections.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// One checkbox row; true when the click changed the value.
bool input_switch(const char* label, bool on) {
    // True only when Checkbox reported a press and the copy now differs from on; the caller's
    // setting changes through its own toggle call.
    bool value = on;
    return ImGui::Checkbox(dvl_tr(label), &value) && value != on;
}

// Attaches a translated tooltip to the last item, wrapped at 320 pixels so the multi-sentence
// texts stay narrow.
void wrapped_tooltip(const char* text) {
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(320.0f);
    ImGui::TextUnformatted(dvl_tr(text));
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

}  // namespace

void draw_input_section(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    section_header("INPUT");
    // drawn and gap put a small gap between shown rows only, never before the first, so any subset
    // of the three switches is spaced the same.
    bool drawn = false;
    auto gap = [&] {
        if (drawn) page_gap(small_gap(t));
        drawn = true;
    };
    if (launcher_multitap_offered(model)) {
        gap();
        if (input_switch("Multitap", launcher_multitap_on(model))) launcher_toggle_multitap(model);
        wrapped_tooltip(
            "Enable SCPH-1070 multitap for 3+ player seats. Off limits Play Local to two native controller ports. "
            "Netplay lobbies with 3 or more players always use multitap.");
    }
    if (launcher_multitap_analog_offered(model)) {
        gap();
        if (input_switch("Multitap analog (hack)", launcher_multitap_analog_on(model)))
            launcher_toggle_multitap_analog(model);
        wrapped_tooltip(
            "Allow DualShock sticks on multitap tap seats (not faithful \xE2\x80\x94 many titles expect digital "
            "taps). Saved to game.toml / settings. Netplay hosts can enforce this for the lobby.");
    }
    if (launcher_stylus_offered(model)) {
        gap();
        if (input_switch("Virtual Stylus", launcher_stylus_on(model))) launcher_toggle_stylus(model);
    }
}

// Starts from the profile's mask, or 2047 (bits 0 to 10) without a profile, adds bits 11 to 13
// with the solar feature and bit 16 for the in-game launcher hotkey, then drops every bit at or
// above launcher_hotkeys, so bit 16 is listed only when launcher_hotkeys exceeds 16.
unsigned hotkeys_shown_mask(const launcher_model* model) {
    unsigned mask = model->profile ? unsigned(model->profile->hotkey_mask) : 2047u;
    if (model->solar_feature) mask |= (1u << 11) | (1u << 12) | (1u << 13);
    if (model->ingame_launcher_hotkey) mask |= 1u << 16;
    return mask & ((1u << launcher_hotkeys) - 1u);
}

int hotkey_table_columns(float available_width) {
    // One column per 280 pixels, clamped to 1..3: 620 wide gives 2, 100 gives 1 and 1200 (4 by
    // division) gives 3.
    const int columns = int(available_width / 280.0f);
    return columns < 1 ? 1 : columns > 3 ? 3 : columns;
}

void draw_hotkeys_section(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    section_header("HOTKEYS");
    const unsigned shown = hotkeys_shown_mask(model);
    // Every shown label is measured before the table opens so each binding button starts at the
    // same x in every cell, 16 pixels past the widest label.
    float widest = 0.0f;
    for (int i = 0; i < launcher_hotkeys; ++i)
        if (shown & (1u << i)) measure_label_width(launcher_hotkey_name(i), &widest);
    // EndTable is called only when BeginTable succeeded, so a failed table returns before any cell
    // is drawn.
    if (!ImGui::BeginTable("hk", hotkey_table_columns(ImGui::GetContentRegionAvail().x))) return;
    for (int i = 0; i < launcher_hotkeys; ++i) {
        if (!(shown & (1u << i))) continue;
        ImGui::TableNextColumn();
        // Buttons can share a label such as "(unbound)", so the index is pushed as the ID to keep
        // them apart.
        ImGui::PushID(i);
        const float start = ImGui::GetCursorPosX();
        ImGui::AlignTextToFramePadding();
        page_text(t->text_muted, dvl_tr(launcher_hotkey_name(i)));
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::SetCursorPosX(start + widest + 16.0f);
        // The slot being captured shows a prompt on an accent-coloured button instead of its
        // binding; the pushed colour is popped right after that button.
        const bool capturing = model->capture_hotkey && model->capture_hotkey_index == i;
        const char* label = model->hotkey_labels[i][0] ? model->hotkey_labels[i] : dvl_tr("(unbound)");
        if (capturing) {
            ImGui::PushStyleColor(ImGuiCol_Button, page_colour(t->accent));
            label = dvl_tr("[ press... ]");
        }
        if (ImGui::Button(label, ImVec2(130.0f, 0.0f))) launcher_capture_hotkey(model, i);
        if (capturing) ImGui::PopStyleColor();
        ImGui::PopID();
    }
    ImGui::EndTable();
}
