/*
 * Draws the solar sensor settings: a choice between a live and a fixed light source, then either a
 * 0 to 8 level slider for the fixed source, or postal code and country edits plus a full-sun
 * irradiance slider for the live one. Text edits keep their in-progress text in file-level
 * solar_edit objects that outlive the frame; an edit copies the stored value in when it starts and
 * hands the buffer to the row's setter only on Save or Enter. Every change goes through a
 * launcher_solar_* call.
 */
#include <imgui/imgui.h>

#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/pages/page_text.h"
#include "launcher/pages/settings/settings_sections.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// The solar section's text edits, kept between frames until Save, Enter or
// Cancel.
struct solar_edit {
    // True while the row shows the input field instead of the stored text.
    bool editing;
    // In-progress text; each row's capacity (16 or 8) stays within these 16 bytes.
    char buffer[16];
};
// One edit state per row, at file scope so editing survives across frames; both start idle because
// globals are zero-initialised.
solar_edit postal_edit;
solar_edit country_edit;

// Puts the next item on the same line, flush with the right edge when the width fits; otherwise it
// simply follows on.
void right_align(float width) {
    ImGui::SameLine();
    const float room = ImGui::GetContentRegionAvail().x - width;
    if (room > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room);
}

using text_setter = void (*)(launcher_model*, const char*);

// Fixed description of one edit row; the "##" IDs and suffixed button labels keep the two rows'
// widgets apart.
struct edit_row {
    const char* label;
    const char* field_id;
    size_t capacity;
    float min_width;
    const char* save_id;
    const char* cancel_id;
    const char* edit_id;
    const char* empty_text;
};

void draw_edit_row(launcher_model* model, const launcher_theme* t, const edit_row& row, solar_edit& edit,
                   const char* stored, text_setter set) {
    settings_label(row.label, t, 0.0f);
    if (edit.editing) {
        // The field takes the room left after the two 78-wide buttons and their gaps, but no less
        // than the row's min_width.
        float width = ImGui::GetContentRegionAvail().x - 156.0f - 2.0f * small_gap(t);
        if (width < row.min_width) width = row.min_width;
        ImGui::SetNextItemWidth(width);
        const bool entered = ImGui::InputText(row.field_id, edit.buffer, row.capacity,
                                              ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::SameLine(0.0f, small_gap(t));
        const bool saved = ImGui::Button(dvl_tr(row.save_id), ImVec2(78.0f, 28.0f));
        ImGui::SameLine(0.0f, small_gap(t));
        const bool cancelled = ImGui::Button(dvl_tr(row.cancel_id), ImVec2(78.0f, 28.0f));
        // Enter and Save both commit the buffer; Cancel drops it, and the next Edit overwrites it
        // from the stored value.
        if (entered || saved) {
            set(model, edit.buffer);
            edit.editing = false;
        } else if (cancelled) {
            edit.editing = false;
        }
        // While editing, the stored text and the Edit button are not drawn.
        return;
    }
    ImGui::AlignTextToFramePadding();
    if (stored[0]) page_text(t->text, stored);
    else page_text(t->text_muted, dvl_tr(row.empty_text));
    right_align(78.0f);
    if (ImGui::Button(dvl_tr(row.edit_id), ImVec2(78.0f, 28.0f))) {
        // Copies the stored value into the buffer, bounded by the row's capacity, so editing
        // starts from what is saved.
        text_copy(edit.buffer, row.capacity, stored);
        edit.editing = true;
    }
}

void source_button(launcher_model* model, const char* label, const char* tip, int fixed, float width) {
    if (ImGui::Button(dvl_tr(label), ImVec2(width, 28.0f))) launcher_solar_set_fixed(model, fixed);
    compat_set_item_tooltip(dvl_tr(tip));
}

}  // namespace

void draw_solar_section(launcher_model* model, const launcher_theme* theme) {
    const launcher_theme* t = page_theme(theme);
    launcher_settings& s = model->settings;
    section_header("SOLAR SENSOR");

    settings_label("Light source", t, 0.0f);
    right_align(96.0f * 2.0f + small_gap(t));
    // The selected source's label gets an extra suffix; solar_fixed 0 is live and 1 is fixed.
    source_button(model, s.solar_fixed == 0 ? "Live \xE2\x9C\x93" : "Live", "Read the current sunlight where you are.",
                  0, 96.0f);
    ImGui::SameLine(0.0f, small_gap(t));
    source_button(model, s.solar_fixed == 1 ? "Fixed \xE2\x9C\x93" : "Fixed",
                  "Hold a chosen level. Makes no network request.", 1, 96.0f);
    page_gap(4.0f);

    // The fixed source shows only the level slider and returns before the location and irradiance
    // rows.
    if (s.solar_fixed == 1) {
        settings_label("Level", t, 0.0f);
        right_align(200.0f);
        // The slider works on a copy; the model changes only through launcher_solar_set_level.
        int level = s.solar_level;
        ImGui::SetNextItemWidth(200.0f);
        if (ImGui::SliderInt("##solarlevel", &level, 0, 8, "%d / 8")) launcher_solar_set_level(model, level);
        return;
    }

    static const edit_row postal{"Postal code", "##solarzip", 16, 80.0f, "Save", "Cancel", "Edit",
                                 "(not set \xE2\x80\x94 sensor stays dark)"};
    static const edit_row country{"Country", "##solarcc", 8, 60.0f, "Save##cc", "Cancel##cc", "Edit##cc", "us"};
    draw_edit_row(model, t, postal, postal_edit, s.solar_postal_code, launcher_solar_set_postal_code);
    page_gap(4.0f);
    draw_edit_row(model, t, country, country_edit, s.solar_country, launcher_solar_set_country);
    page_gap(4.0f);

    settings_label("Full sun", t, 0.0f);
    right_align(200.0f);
    // A stored irradiance of 0 or less shows as 900 until the slider is moved.
    int watts = s.solar_irradiance > 0 ? s.solar_irradiance : 900;
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::SliderInt("##solarfullsun", &watts, 300, 1200, "%d W/m\xC2\xB2")) launcher_solar_set_irradiance(model, watts);
    compat_set_item_tooltip(dvl_tr("Irradiance that reads as a full gauge. Lower it in winter or at high latitude."));
}
