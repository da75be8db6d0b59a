/*
 * Draws the controller page and the per-player controller section with Dear ImGui, reading and
 * changing one launcher_model. draw_controller_section shows player tabs and a card for the
 * selected player, with the pak panel beside or below it. draw_controller_config stacks the blocks
 * for current_player: input source with per-profile save, rename and delete buttons, then pak,
 * mouse, motion, 3D camera, the bindings block, Zapper and assist shortcuts. The blocks hand
 * widgets local copies of current values and apply changes through launcher_*, profile and camera
 * calls. File-level selected_tab and rename_buffer persist across frames, and the two rename
 * modals share the buffer.
 */
#include "launcher/input/pages/controller_page.h"

#include <imgui/imgui.h>

#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/core/options/player_input.h"
#include "launcher/pages/assist/assist_tools_page.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/input/capture/pad_list.h"
#include "launcher/input/consoles/n64_input_cfg.h"
#include "launcher/input/consoles/nes_bindings.h"
#include "launcher/input/consoles/psx_profiles.h"
#include "launcher/core/options/binding_capture.h"
#include "launcher/input/pages/binds_table.h"
#include "mods/provider/mod_provider.h"
#include "launcher/input/pages/input_source_list.h"
#include "launcher/input/pages/pak_panel.h"
#include "launcher/input/snes/snes_gamepad.h"
#include "launcher/input/store/text_file.h"
#include "launcher/netplay/session/netplay_match.h"
#include "launcher/shell/frame/frame_loop.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/sections/section_table.h"
#include "launcher/shell/window/launcher_window.h"
#include "launcher/shell/widgets.h"

namespace {

// Index of the player tab shown by draw_controller_section. It is kept across frames and reset to
// 0 when it reaches the player count.
int selected_tab;
// Edit buffer shared by both rename modals. It is filled from pad_device_name when a modal opens
// and keeps what is typed until OK or Enter.
char rename_buffer[64];

// Room for the label and the frame padding.
// Room for the label and the frame padding, at least the given width.
ImVec2 fit(const char* label, float width = 0.0f) {
    // Adds 8 px of slack beyond the padding, and the height is the frame height. Example: fit("",
    // 120) gives the fixed 120 width whenever padding plus 8 is smaller.
    const float need = ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2.0f + 8.0f;
    return ImVec2(need > width ? need : width, ImGui::GetFrameHeight());
}

ImVec4 vec4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

bool profile_is(const launcher_model* m, const char* id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

int current_player(const launcher_model* m) {
    // Clamps the model's player into 0 to launcher_max_players - 1, so indexing per-player
    // settings stays in range.
    return m->player < 0 ? 0 : m->player >= launcher_max_players ? launcher_max_players - 1 : m->player;
}

// The player's device is there: the keyboard always, a gamepad only while
// the chosen pad (or, without a choice, any pad) is connected.
bool device_present(const launcher_model* m, int p) {
    const int source = m->settings.input_source[p];
    // Source 1 counts as present at once. Any source other than 1 or 2 counts as absent.
    if (source != 2) return source == 1;
    binds_pad pads[16];
    const int count = binds_pads().list(pads, 16);
    const char* guid = m->settings.pad_guid[p];
    // pad_index_plus1 holds an instance id plus one, so 0 means no pad was chosen.
    const int32_t chosen = m->settings.pad_index_plus1[p];
    for (int i = 0; i < count; i++) {
        // A stored GUID takes precedence. Without one, any listed pad matches when none was
        // chosen, or only the chosen instance otherwise. At most 16 pads are checked.
        if (guid[0] ? std::strcmp(pads[i].guid, guid) == 0 : !chosen || pads[i].instance_id + 1 == chosen)
            return true;
    }
    return false;
}

void draw_player_tabs(launcher_model* m, const launcher_theme* t, int n) {
    const float available = ImGui::GetContentRegionAvail().x;
    // Tabs share the width with 4 px gaps, capped at 120. Example: 500 px and 4 players give (500
    // - 12) / 4 = 122, capped to 120.
    float width = (available - float(n - 1) * 4.0f) / float(n);
    if (width > 120.0f) width = 120.0f;
    for (int i = 0; i < n; i++) {
        if (i) ImGui::SameLine(0.0f, 4.0f);
        char label[48];
        // ###ptab%d keeps each tab's ID fixed while the translated text varies.
        std::snprintf(label, sizeof label, "%s %d###ptab%d", dvl_tr("PLAYER"), i + 1, i);
        const bool selected = i == selected_tab;
        int pushed = 0;
        if (selected) {
            ImGui::PushStyleColor(ImGuiCol_Button, vec4(t->accent));
            ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->on_accent));
            pushed = 2;
        } else {
            // Unselected tabs of players whose input_source is 0 are muted.
            ImGui::PushStyleColor(ImGuiCol_Text, vec4(m->settings.input_source[i] ? t->text : t->text_muted));
            pushed = 1;
        }
        if (ImGui::Button(label, ImVec2(width, 30.0f))) selected_tab = i;
        // Pops exactly what the branch pushed: two colours for the selected tab, one otherwise.
        ImGui::PopStyleColor(pushed);
    }
}

void draw_pad_type_selector(launcher_model* m, int p, float width) {
    struct option {
        int32_t id;
        const char* label;
    };
    option options[8];
    int count = 0;
    // Profile variants are shown when listed, at most 8. Otherwise the fixed pair Analog (1) and
    // D-Pad (2) is offered.
    const bool has_list = m->profile->pad_variants && m->profile->pad_variant_count > 0;
    if (has_list) {
        for (int i = 0; i < m->profile->pad_variant_count && count < 8; i++)
            options[count++] = {m->profile->pad_variants[i].id, m->profile->pad_variants[i].name};
    } else {
        options[count++] = {1, "Analog"};
        options[count++] = {2, "D-Pad"};
    }
    // Buttons split the given width, with 4 px gaps between them.
    const float button_width = (width - float(count - 1) * 4.0f) / float(count);
    for (int i = 0; i < count; i++) {
        if (i) ImGui::SameLine(0.0f, 4.0f);
        const bool current = m->settings.pad_variant_ids[p] == options[i].id;
        // Only with the fixed pair: Analog is disabled for a source-1 player.
        const bool disabled = !has_list && options[i].id == 1 && m->settings.input_source[p] == 1;
        char label[80];
        // A null variant name becomes an empty label, and the ###padtype index keeps the IDs
        // distinct.
        std::snprintf(label, sizeof label, "%s###padtype%d", dvl_tr(options[i].label ? options[i].label : ""), i);
        // The current variant takes the active button colour. Pushes and pops are paired by the
        // same flags.
        if (current) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        if (disabled) ImGui::BeginDisabled();
        if (ImGui::Button(label, ImVec2(button_width, 28.0f))) launcher_set_pad_type(m, p, options[i].id);
        if (disabled) ImGui::EndDisabled();
        if (current) ImGui::PopStyleColor();
    }
}

void draw_player_card(launcher_model* m, const launcher_theme* t, int p, float width) {
    char id[32];
    std::snprintf(id, sizeof id, "player%d", p);
    compat_begin_child_auto(id, width, true);
    char title[96];
    // In a netplay match the first card is this machine's seat.
    if (p == 0 && m->netplay_on)
        std::snprintf(title, sizeof title, "%s %d / %s", dvl_tr("PLAYER"), netplay_local_seat(m) + 1, dvl_tr("NETPLAY"));
    else
        std::snprintf(title, sizeof title, "%s %d", dvl_tr("PLAYER"), p + 1);
    section_header(title);
    const float inner = ImGui::GetContentRegionAvail().x;
    const gl_texture& picture = player_card_picture(m, p);
    // Without a usable texture, the full 120 px width is assumed.
    float picture_width = 120.0f;
    if (picture.id && picture.width > 0 && picture.height > 0) {
        // Scales the picture to fit 120 by 78 while keeping its shape, to learn its drawn width
        // for centring. Example: 240 x 100 gives sx 0.5 and sy 0.78, so it is 120 wide. 100 x 100
        // gives 78 wide.
        const float sx = 120.0f / float(picture.width), sy = 78.0f / float(picture.height);
        picture_width = float(picture.width) * (sx < sy ? sx : sy);
    }
    // Centring offset: a 78 px picture in 300 px of room is moved right by 111.
    if (inner > picture_width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (inner - picture_width) * 0.5f);
    draw_fitted_texture(picture, 120.0f, 78.0f);
    // The variant buttons appear only when both the feature and the choice are on.
    if (m->pad_variant_feature && m->pad_variant_choice) draw_pad_type_selector(m, p, inner);
    ImGui::SetNextItemWidth(inner);
    if (ImGui::BeginCombo("##src", launcher_device_label(m, p))) {
        draw_input_source_list(m, p);
        ImGui::EndCombo();
    }
    if (ImGui::Button(dvl_tr("Configure"), ImVec2(inner * 0.5f, 32.0f))) launcher_open_player(m, p);
    ImGui::SameLine();
    // The status dot is drawn by hand at the cursor: filled in the good colour when the device is
    // present, an outline in the muted colour otherwise.
    const bool connected = device_present(m, p);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float line = ImGui::GetTextLineHeight();
    const ImVec2 centre(at.x + 5.0f, at.y + 16.0f);
    const ImU32 colour = theme_color_u32(connected ? t->good : t->text_muted, 1.0f);
    if (connected) ImGui::GetWindowDrawList()->AddCircleFilled(centre, 5.0f, colour);
    else ImGui::GetWindowDrawList()->AddCircle(centre, 5.0f, colour, 0, 1.5f);
    // Moves the cursor to the right of the dot and centres the text line on the dot's y.
    ImGui::SetCursorScreenPos(ImVec2(at.x + 14.0f, at.y + 16.0f - line * 0.5f));
    ImGui::TextUnformatted(dvl_tr(connected ? "connected" : "not assigned"));
    // Players with a pak slot also get the pak kind combo on the card.
    if (player_has_pak_slot(m, p)) draw_pak_kind_combo(m, p, inner);
    compat_end_child_auto();
}

void draw_pak_block(launcher_model* m, const launcher_theme* t, int p) {
    compat_begin_child_auto("cfg_pak", ImGui::GetContentRegionAvail().x, true);
    section_header("CONTROLLER PAK");
    draw_pak_kind_combo(m, p, 200.0f);
    // A pak kind may carry its own draw callback, which runs below the combo. A null row or
    // callback draws nothing more.
    const launcher_pak_kind* row = pak_kind_for_slot(m, p);
    if (row && row->draw) {
        ImGui::Dummy(ImVec2(0.0f, 8.0f));
        row->draw(m, t, p);
    }
    compat_end_child_auto();
}

void draw_source_block(launcher_model* m, const launcher_theme* t, int p) {
    compat_begin_child_auto("cfg_src", ImGui::GetContentRegionAvail().x, true);
    char title[64];
    std::snprintf(title, sizeof title, "%s %d", dvl_tr("CONTROLLER - PLAYER"), p + 1);
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->highlight));
    ImGui::TextUnformatted(title);
    ImGui::PopStyleColor();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(dvl_tr("Input source"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::BeginCombo("##csrc", launcher_device_label(m, p))) {
        draw_input_source_list(m, p);
        ImGui::EndCombo();
    }
    // has_pad (source 2 with a stored GUID) is passed to every profile button below.
    const bool has_pad = m->settings.input_source[p] == 2 && m->settings.pad_guid[p][0];
    if (profile_is(m, "snes")) {
        ImGui::SameLine();
        // Profile calls take the 1-based player number.
        if (accent_button("##snes_save", dvl_tr("Save Profile"), fit(dvl_tr("Save Profile")), has_pad, false))
            snes_profile_save(m, p + 1);
        compat_set_item_tooltip(dvl_tr(
            "Store this controller's mapping, name and deadzone so it comes back next time it is selected"));
        ImGui::SameLine();
        if (accent_button("##snes_rename", dvl_tr("Rename"), fit(dvl_tr("Rename")), has_pad, false)) {
            // The buffer is filled only when the modal opens, so later frames do not overwrite
            // what is typed.
            text_copy(rename_buffer, sizeof rename_buffer, m->pad_device_name[p]);
            ImGui::OpenPopup("Rename Controller");
        }
        ImGui::SameLine();
        if (accent_button("##snes_delete", dvl_tr("Delete Profile"), fit(dvl_tr("Delete Profile"), 130.0f), has_pad, false))
            snes_profile_delete(m, p + 1);
        compat_set_item_tooltip(dvl_tr("Forget this controller's saved profile. The mapping in use is not changed."));
        // Centres the modal each time it appears.
        ImGui::SetNextWindowPos(imgui_viewport_center(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        if (ImGui::BeginPopupModal("Rename Controller", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextUnformatted(dvl_tr("Display name for this controller:"));
            ImGui::SetNextItemWidth(320.0f);
            const bool enter = ImGui::InputText("##snes_rename_pad", rename_buffer, sizeof rename_buffer,
                                                ImGuiInputTextFlags_EnterReturnsTrue);
            if (ImGui::Button(dvl_tr("Cancel"), ImVec2(120.0f, 0))) ImGui::CloseCurrentPopup();
            ImGui::SameLine();
            // OK and Enter both commit, and only with a non-empty name. Cancel only closes the
            // modal.
            const bool ok = accent_button("##rename_ok", dvl_tr("OK"), fit("", 120.0f), rename_buffer[0] != 0, false);
            if ((ok || enter) && rename_buffer[0]) {
                snes_profile_rename(m, p + 1, rename_buffer);
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
    // N64 and PlayStation share one rename and delete pair. n64 picks which profile calls run, and
    // only N64 gets a save button.
    if (profile_is(m, "n64") || profile_is(m, "psx")) {
        const bool n64 = profile_is(m, "n64");
        if (n64) {
            ImGui::SameLine();
            if (accent_button("##n64_save", dvl_tr("Save Profile"), fit(dvl_tr("Save Profile")), has_pad, false)) {
                n64_profile_save(m, p + 1);
                binds_saved_message_show(saved_profile);
            }
            compat_set_item_tooltip(dvl_tr(
                "Store this controller's mapping, name and deadzone so it comes back next time it is selected"));
        }
        ImGui::SameLine();
        if (accent_button("##pad_rename", dvl_tr("Rename Gamepad"), fit(dvl_tr("Rename Gamepad")), has_pad, false)) {
            text_copy(rename_buffer, sizeof rename_buffer, m->pad_device_name[p]);
            ImGui::OpenPopup("Rename Gamepad");
        }
        ImGui::SameLine();
        if (accent_button("##pad_delete", dvl_tr("Delete Gamepad"), fit(dvl_tr("Delete Gamepad"), 130.0f), has_pad, false)) {
            if (n64) n64_profile_delete(m, p + 1);
            else psx_profile_delete(m, p + 1);
        }
        if (n64) compat_set_item_tooltip(dvl_tr("Forget this controller's saved mapping, name and deadzone."));
        ImGui::SetNextWindowPos(imgui_viewport_center(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        // The modal's ID "Rename Gamepad" is separate from the SNES modal's ID, though both edit
        // rename_buffer.
        if (ImGui::BeginPopupModal("Rename Gamepad", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextUnformatted(dvl_tr("Display name for this gamepad:"));
            ImGui::SetNextItemWidth(320.0f);
            const bool enter = ImGui::InputText(n64 ? "##n64_rename_pad" : "##rename_pad", rename_buffer,
                                                sizeof rename_buffer, ImGuiInputTextFlags_EnterReturnsTrue);
            if (ImGui::Button(dvl_tr("Cancel"), ImVec2(120.0f, 0))) ImGui::CloseCurrentPopup();
            ImGui::SameLine();
            const bool ok = accent_button("##pad_rename_ok", dvl_tr("OK"), fit("", 120.0f), rename_buffer[0] != 0, false);
            if ((ok || enter) && rename_buffer[0]) {
                if (n64) n64_profile_rename(m, p + 1, rename_buffer);
                else psx_profile_rename(m, p + 1, rename_buffer);
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(dvl_tr("Deadzone"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(240.0f);
    int deadzone = m->settings.deadzone[p];
    // The slider's range is 0 to 50 while the value is at most 50, and 0 to 100 above it. Example:
    // 30 gives 0 to 50, while 70 gives 0 to 100. After a drag to 40, the next frame shrinks the
    // range back to 50.
    const int top = deadzone <= 50 ? 50 : 100;
    if (ImGui::SliderInt("##dz", &deadzone, 0, top, "%d%%", ImGuiSliderFlags_AlwaysClamp))
        launcher_set_deadzone(m, p, deadzone);
    compat_end_child_auto();
    // Drawn after the child closes, so the N64 saved message appears below the block.
    if (profile_is(m, "n64")) binds_saved_message_draw(saved_profile);
}

void draw_mouse_block(launcher_model* m) {
    compat_begin_child_auto("cfg_mouse", ImGui::GetContentRegionAvail().x, true);
    section_header("MOUSE");
    ImGui::TextUnformatted(dvl_tr("Sensitivity"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    // Widgets get local copies. Changes go through the launcher_ setters, and the checkboxes call
    // toggles rather than storing the new value.
    float sensitivity = m->settings.mouse_sensitivity;
    if (ImGui::SliderFloat("##msens", &sensitivity, 0.01f, 0.5f, "%.2f")) launcher_set_mouse_sensitivity(m, sensitivity);
    bool invert_x = m->settings.mouse_invert_x, invert_y = m->settings.mouse_invert_y;
    if (ImGui::Checkbox(dvl_tr("Invert X"), &invert_x)) launcher_toggle_mouse_invert_x(m);
    if (ImGui::Checkbox(dvl_tr("Invert Y"), &invert_y)) launcher_toggle_mouse_invert_y(m);
    const char* rows[3] = {"Left click", "Right click", "Middle click"};
    // mouse_buttons holds an action index per click. A value outside 0 to button_count - 1 shows
    // as None.
    const int actions = m->profile->button_count;
    for (int slot = 0; slot < 3; slot++) {
        // PushID keeps the three identical "##mbtn" combos and their same-named entries apart.
        ImGui::PushID(slot);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(dvl_tr(rows[slot]));
        ImGui::SameLine();
        ImGui::SetNextItemWidth(200.0f);
        const int bound = m->settings.mouse_buttons[slot];
        const char* preview = bound >= 0 && bound < actions ? m->profile->buttons[bound].name : "None";
        if (ImGui::BeginCombo("##mbtn", dvl_tr(preview))) {
            // Choosing None stores -1.
            if (ImGui::Selectable(dvl_tr("None"), bound < 0)) launcher_set_mouse_button(m, slot, -1);
            for (int a = 0; a < actions; a++) {
                ImGui::PushID(a);
                if (ImGui::Selectable(dvl_tr(m->profile->buttons[a].name), bound == a)) launcher_set_mouse_button(m, slot, a);
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        ImGui::PopID();
    }
    compat_end_child_auto();
}

void draw_motion_block(launcher_model* m, const launcher_theme* t) {
    compat_begin_child_auto("cfg_motion", ImGui::GetContentRegionAvail().x, true);
    section_header("MOTION");
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(dvl_tr("Gyro sensitivity"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    float sensitivity = m->settings.gyro_sensitivity;
    if (ImGui::SliderFloat("##gyrosens", &sensitivity, 0.25f, 4.0f, "%.2fx")) launcher_set_gyro_sensitivity(m, sensitivity);
    // The sensor pad: player 1's pad by id, else by GUID.
    const binds_pad* sensor = nullptr;
    binds_pad pads[16];
    // Only player 1 with source 2 is searched, among at most 16 pads. The first match wins.
    const int count = m->settings.input_source[0] == 2 ? binds_pads().list(pads, 16) : 0;
    for (int i = 0; i < count && !sensor; i++)
        if (m->pad_index[0] ? pads[i].instance_id == m->pad_index[0]
                            : m->settings.pad_guid[0][0] && !std::strcmp(pads[i].guid, m->settings.pad_guid[0]))
            sensor = &pads[i];
    float reading = 0.0f;
    // gyro is an optional callback. Without it, or when it fails, the text reports no gyro sensor
    // and the reading stays 0.
    const bool has_gyro = sensor && binds_pads().gyro && binds_pads().gyro(sensor->instance_id, &reading);
    ImGui::TextUnformatted(!sensor     ? dvl_tr("No gyro controller detected")
                           : has_gyro ? sensor->name
                                      : dvl_tr("Selected controller has no gyro sensor"));
    // The reading is scaled by 128 and the sensitivity, its sign is flipped, and the result is
    // clamped to ±1536. Example: 2 rad/s at 1.0x gives -256, while -10 at 4.0x gives 5120, clamped
    // to 1536.
    float output = -reading * 128.0f * m->settings.gyro_sensitivity;
    output = output < -1536.0f ? -1536.0f : output > 1536.0f ? 1536.0f : output;
    // The meter is at most 360 px wide. The invisible button reserves its space in the layout, at
    // least 1 px wide.
    const float width = ImGui::GetContentRegionAvail().x < 360.0f ? ImGui::GetContentRegionAvail().x : 360.0f;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##gyro_meter", ImVec2(width > 1.0f ? width : 1.0f, 26.0f));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + width, at.y + 26.0f);
    draw->AddRectFilled(at, end, theme_color_u32(t->control, 1.0f), 4.0f);
    draw->AddRect(at, end, theme_color_u32(t->border, 1.0f), 4.0f);
    const float centre = at.x + width * 0.5f;
    // Draws tick lines at the centre and at ±20 and ±40 percent of the width. The centre line is
    // thicker.
    for (float f : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f}) {
        const float x = centre + f * width;
        draw->AddLine(ImVec2(x, at.y + 3.0f), ImVec2(x, end.y - 3.0f), theme_color_u32(t->text_muted, 0.6f),
                      f == 0.0f ? 2.0f : 1.0f);
    }
    // Full scale reaches the meter's edge. Example: at 360 px, output -256 puts the marker 30 px
    // left of centre, and a bar fills the space between centre and marker.
    const float marker = centre + (output / 1536.0f) * width * 0.5f;
    draw->AddRectFilled(ImVec2(marker < centre ? marker : centre, at.y + 8.0f),
                        ImVec2(marker < centre ? centre : marker, end.y - 8.0f), theme_color_u32(t->accent, 0.8f));
    draw->AddLine(ImVec2(marker, at.y + 2.0f), ImVec2(marker, end.y - 2.0f), theme_color_u32(t->highlight, 1.0f), 2.0f);
    char line[96];
    std::snprintf(line, sizeof line, "Output %+.0f / 1536   Sensor %+.2f rad/s", output, reading);
    ImGui::TextUnformatted(line);
    ImGui::TextWrapped("%s", dvl_tr("A compatible controller motion sensor is used automatically. Mouse drag remains "
                                    "available as a fallback."));
    compat_end_child_auto();
}

// The first enabled mod feature that asks for camera controls.
bool camera_feature_enabled(const launcher_model* m) {
    const mod_provider* provider = m->mods;
    // No provider, or a provider without both feature callbacks, means no camera block.
    if (!provider || !provider->provider_feature_count || !provider->provider_feature_get) return false;
    const int count = provider->provider_feature_count(provider->user_data);
    for (int i = 0; i < count; i++) {
        // info is zeroed for each feature, so a failed get leaves no stale flags behind.
        mod_feature_info info{};
        if (provider->provider_feature_get(provider->user_data, i, &info) && info.enabled && info.camera_controls)
            return true;
    }
    return false;
}

void draw_camera_block(launcher_model* m, const launcher_theme* t) {
    // One label per camera key, in the order used by m->camera_labels and capture_camera_key.
    static const char* const actions[launcher_camera_keys] = {
        "Look up", "Look down", "Look left", "Look right", "Roll left", "Roll right",
        "Zoom in", "Zoom out", "Sprites smaller", "Sprites larger", "Reset view", "Toggle Voxel 3D"};
    // Only the first four actions, the look directions, have a gamepad default. The rest show "-".
    static const char* const pad_defaults[4] = {"Right stick up", "Right stick down", "Right stick left",
                                                "Right stick right"};
    // Called before the table reads m->camera_labels.
    nes_camera_labels(m);
    compat_begin_child_auto("cfg_camera", ImGui::GetContentRegionAvail().x, true);
    section_header("3D CAMERA");
    ImGui::TextWrapped("%s", dvl_tr("Active while the enabled Voxel mod is running. Right-stick look is the gamepad "
                                    "default; keyboard actions use the numpad."));
    if (ImGui::BeginTable("camera_binds", 3)) {
        ImGui::TableSetupColumn(dvl_tr("Action"), ImGuiTableColumnFlags_WidthStretch, 1.2f);
        ImGui::TableSetupColumn(dvl_tr("Keyboard"), ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableSetupColumn(dvl_tr("Gamepad default"), ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableHeadersRow();
        for (int k = 0; k < launcher_camera_keys; k++) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextUnformatted(dvl_tr(actions[k]));
            ImGui::TableSetColumnIndex(1);
            const bool captured = m->capture_camera && m->capture_camera_key == k;
            char label[64];
            // ###cam%d keeps each row's button ID while its text swaps to the prompt.
            std::snprintf(label, sizeof label, "%s###cam%d", captured ? dvl_tr("[ press a key... ]") : m->camera_labels[k], k);
            if (captured) ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->highlight));
            if (ImGui::Button(label)) launcher_capture_camera_key(m, k);
            if (captured) ImGui::PopStyleColor();
            ImGui::TableSetColumnIndex(2);
            ImGui::TextUnformatted(dvl_tr(k < 4 ? pad_defaults[k] : "-"));
        }
        ImGui::EndTable();
    }
    if (ImGui::Button(dvl_tr("Reset Camera Bindings"))) nes_camera_reset_model(m);
    if (m->capture_camera) ImGui::TextUnformatted(dvl_tr("Listening... (Esc cancels, Backspace unbinds)"));
    compat_end_child_auto();
}

void draw_zapper_block(launcher_model* m) {
    compat_begin_child_auto("cfg_zapper", ImGui::GetContentRegionAvail().x, true);
    section_header("ZAPPER (LIGHT GUN)");
    ImGui::TextUnformatted(dvl_tr("The mouse is the Zapper: move to aim, left-click to fire."));
    // Local copies for the checkboxes. A click calls the toggle instead of writing the new value.
    bool mouse = m->zapper_mouse, crosshair = m->zapper_crosshair;
    if (ImGui::Checkbox(dvl_tr("Mouse acts as the Zapper"), &mouse)) launcher_toggle_zapper_mouse(m);
    if (ImGui::Checkbox(dvl_tr("Show crosshair (hides the OS cursor)"), &crosshair)) launcher_toggle_zapper_crosshair(m);
    compat_end_child_auto();
}

}  // namespace

const gl_texture& player_card_picture(const launcher_model* m, int p) {
    // Returned for a null model or profile, or a player out of range, so callers always get a
    // reference.
    static const gl_texture none{};
    if (!m || !m->profile || p < 0 || p >= launcher_max_players) return none;
    const system_profile* profile = m->profile;
    // Profiles without an analog picture use the generic pad picture for every player.
    if (!profile->pad_image_analog || !profile->pad_image_analog[0]) return launcher_pics.pad;
    const bool has_list = profile->pad_variants && profile->pad_variant_count > 0;
    // Digital applies to a source-1 player when the profile lists no variants, or to variant id 2,
    // which is D-Pad in the fixed pair.
    const bool digital = (m->settings.input_source[p] == 1 && !has_list) || m->settings.pad_variant_ids[p] == 2;
    return digital ? launcher_pics.pad_digital : launcher_pics.pad_analog;
}

void draw_controller_section(launcher_model* m, const launcher_theme* theme) {
    // Nothing is drawn while controller_paks is set.
    if (!m || !m->profile || m->controller_paks) return;
    const launcher_theme* t = theme ? theme : active_theme;
    int n = launcher_player_count(m);
    // Clamps the player count to 1 through launcher_max_players. Tabs appear only with more than
    // one player.
    n = n < 1 ? 1 : n > launcher_max_players ? launcher_max_players : n;
    if (selected_tab >= n) selected_tab = 0;
    if (n > 1) {
        draw_player_tabs(m, t, n);
        ImGui::Dummy(ImVec2(0.0f, t->layout_size[2]));
    }
    // A player with a cartridge slot shares the row with its pak panel when
    // there is room, else the panel goes below the card.
    const float width = ImGui::GetContentRegionAvail().x;
    const float gap = t->layout_size[2];
    const bool pak = player_has_pak_slot(m, selected_tab);
    // Example: 800 px with a 16 px gap fits side by side, each part 392 px wide. At 600 px the
    // card takes the full width and the pak panel goes below.
    const bool beside = pak && width >= gap + 600.0f;
    const float card_width = beside ? (width - gap) * 0.5f : width;
    // The wrapper child has a transparent background, so only the card's own frame shows.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    compat_begin_child_auto("pc", card_width, false);
    draw_player_card(m, t, selected_tab, ImGui::GetContentRegionAvail().x);
    compat_end_child_auto();
    ImGui::PopStyleColor();
    if (!pak) return;
    if (beside) ImGui::SameLine(0.0f, gap);
    draw_pak_panel(m, t, selected_tab, beside ? card_width : width);
}

void draw_controller_config(launcher_model* m, const launcher_theme* theme) {
    if (!m || !m->profile) return;
    const launcher_theme* t = theme ? theme : active_theme;
    const int p = current_player(m);
    // Fills the PlayStation device names when a pad is chosen but this player has no name yet,
    // before the blocks below read them.
    if (profile_is(m, "psx") && m->settings.input_source[p] == 2 && m->settings.pad_guid[p][0] &&
        !m->pad_device_name[p][0])
        psx_device_names_fill(m);
    draw_source_block(m, t, p);
    if (player_has_pak_slot(m, p)) draw_pak_block(m, t, p);
    // Mouse settings appear only for a source-1 player when the feature is on. Motion and camera
    // appear only on player 1's page.
    if (m->mouse_feature && m->settings.input_source[p] == 1) draw_mouse_block(m);
    if (p == 0 && m->gyro_feature) draw_motion_block(m, t);
    if (p == 0 && camera_feature_enabled(m)) draw_camera_block(m, t);
    // hide_binds_table also hides the Zapper and assist shortcut blocks, which come after it.
    if (m->hide_binds_table) return;
    draw_binds_block(m, t, p);
    if (m->zapper_feature) draw_zapper_block(m);
    // Assist shortcuts need both a count and the name list.
    if (m->shortcut_count > 0 && m->shortcut_names) {
        compat_begin_child_auto("cfg_assist_binds", ImGui::GetContentRegionAvail().x, true);
        draw_assist_shortcuts(m, t);
        compat_end_child_auto();
    }
}

void draw_controller_page(launcher_model* m, const launcher_theme* theme) {
    section_header("CONTROLLER");
    draw_controller_config(m, theme);
}
