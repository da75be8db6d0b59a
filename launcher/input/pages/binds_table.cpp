/*
 * Draws the bindings block of the controller page with Dear ImGui, choosing one of three tables
 * each frame: the PlayStation pad table, the PlayStation two-slot keyboard table, or a generic
 * table for every other profile. Each binding button arms a capture on the launcher_model through
 * the launcher_capture_* calls. The model's capture fields then decide which button shows a prompt
 * and which status line appears. The generic table also drives "Auto Map All", a file-level step
 * counter that arms one capture at a time, each once the previous one has ended. Save
 * confirmations are timed per variant in saved_until, so show has to run before draw for the
 * message to appear.
 */
#include "launcher/input/pages/binds_table.h"

#include <imgui/imgui.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/binding_capture.h"
#include "launcher/core/options/player_input.h"
#include "launcher/imgui/imgui_compat.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/input/capture/pad_list.h"
#include "launcher/input/consoles/psx_profiles.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/store/pad_code.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/widgets.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// Position in the running Auto Map All sequence, or -1 when none runs. It counts the inputs
// already armed, so it is the index of the next one.
int auto_map_step = -1;
// The 0-based player the running sequence belongs to. Other players' tables ignore it, and it is
// -1 whenever the step is idle.
int auto_map_player = -1;

// A fixed button width that still fits its label.
float at_least(float width, const char* label) {
    // Measures the translated label, since that is what the button shows, plus frame padding on
    // both sides. Example: a 90 px label with 4 px padding needs 98, so at_least(120, ...) still
    // returns 120.
    const float need = ImGui::CalcTextSize(dvl_tr(label)).x + ImGui::GetStyle().FramePadding.x * 2.0f;
    return need > width ? need : width;
}

ImVec4 vec4(const theme_colour& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// Returns false when there is no profile or it has no id, so callers can test any profile without
// checking for null first.
bool profile_is(const launcher_model* m, const char* id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// Looks first for the button whose index field equals the input, because a profile's button order
// need not match input numbers. Only when none matches is the input used as a position in the
// list, and an out-of-range input gives "?". Example: if buttons[3].index is 6, input 6 returns
// the name of buttons[3].
const char* action_name(const launcher_model* m, int input) {
    for (int i = 0; i < m->profile->button_count; i++)
        if (m->profile->buttons[i].index == input) return m->profile->buttons[i].name;
    return input >= 0 && input < m->profile->button_count ? m->profile->buttons[input].name : "?";
}

bool pad_idle(const launcher_model* m, int p) {
    // A zero pad_index counts as idle without asking binds_pads, so any wait on this player ends
    // at once.
    const int32_t pad = m->pad_index[p];
    return !pad || binds_pads().idle(pad);
}

// A binding button: the label, or the prompt while this one is captured.
bool bind_button(const char* id, const char* label, const char* prompt, bool captured, float width,
                 const launcher_theme* t) {
    // An empty or null label shows "(unbound)". The prompt is translated but the label is not.
    std::string text = captured ? dvl_tr(prompt) : (label && label[0] ? label : "(unbound)");
    // Everything after ### is the ImGui ID, so the button keeps its identity while its text swaps
    // between label and prompt.
    text += "###";
    text += id;
    if (captured) ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->highlight));
    const bool pressed = ImGui::Button(text.c_str(), ImVec2(width, 0.0f));
    if (captured) ImGui::PopStyleColor();
    return pressed;
}

// Column-major layout of the 24 PlayStation inputs: psx_columns[col][row] names input
// psx_inputs[col][row]. For example, column 1, row 0 pairs "cross" with input 6. Together the
// tables cover inputs 0 to 23 once each, which is the range the status line's guard and the key
// table's 24-entry loops rely on.
const char* const psx_columns[3][8] = {
    {"up", "down", "left", "right", "ls_up", "ls_down", "ls_left", "ls_right"},
    {"cross", "circle", "square", "triangle", "rs_up", "rs_down", "rs_left", "rs_right"},
    {"l1", "l2", "r1", "r2", "start", "select", "l3", "r3"},
};
const int psx_inputs[3][8] = {
    {0, 1, 2, 3, 16, 17, 18, 19},
    {6, 5, 7, 4, 20, 21, 22, 23},
    {8, 9, 10, 11, 14, 15, 12, 13},
};

// The name column of the PlayStation tables: the widest action name.
float psx_name_width() {
    // Measures the untranslated names, matching what both PlayStation tables print.
    float width = 0.0f;
    for (const auto& column : psx_columns)
        for (const char* name : column) {
            const float w = ImGui::CalcTextSize(name).x;
            if (w > width) width = w;
        }
    const ImGuiStyle& style = ImGui::GetStyle();
    // The added padding turns the widest name into the x offset passed to SameLine, so every
    // button in a column lines up after its name.
    return width + style.WindowPadding.x + style.ItemSpacing.x;
}

void draw_psx_pad_table(launcher_model* m, const launcher_theme* t, int p) {
    char title[64];
    // Players are numbered from 1 on screen, while p is 0-based.
    std::snprintf(title, sizeof title, "%s %d", dvl_tr("GAMEPAD BINDINGS - PLAYER"), p + 1);
    section_header(title);
    if (ImGui::BeginTable("psx_pad_binds", 3)) {
        for (int row = 0; row < 8; row++) {
            ImGui::TableNextRow();
            for (int col = 0; col < 3; col++) {
                ImGui::TableSetColumnIndex(col);
                const int input = psx_inputs[col][row];
                ImGui::AlignTextToFramePadding();
                ImGui::TextUnformatted(psx_columns[col][row]);
                ImGui::SameLine(psx_name_width());
                // Only a pad capture of this very input shows the prompt. A key capture of the
                // same input leaves the button showing its label.
                const bool captured = m->capture_armed && m->capture_pad && m->capture_input == input;
                // While capture_all_pad is set, the pad still had a button down when the capture
                // began, so the prompt asks for a release first.
                const char* prompt = m->capture_all_pad ? "[ release button... ]" : "[ press a button... ]";
                char id[16];
                std::snprintf(id, sizeof id, "pb%d", input);
                if (bind_button(id, m->pad_labels[p][input], prompt, captured, 140.0f, t)) {
                    // The capture is stopped and re-armed for this input. capture_all_pad is set
                    // afterwards from the pad's state at the click, so clicking while a controller
                    // button is held shows the release prompt.
                    launcher_capture_stop(m);
                    launcher_capture_pad(m, input);
                    m->capture_all_pad = !pad_idle(m, p);
                }
            }
        }
        ImGui::EndTable();
    }
    if (ImGui::Button(dvl_tr("Map All Bindings"))) {
        launcher_capture_all(m);
        // Map All likewise starts with the release prompt when a pad button is held at the click.
        if (!pad_idle(m, p)) m->capture_all_pad = 1;
    }
    ImGui::SameLine();
    // binds_reset_player and psx_profile_save take 1-based player numbers.
    if (ImGui::Button(dvl_tr("Reset to Defaults"))) binds_reset_player(m, p + 1);
    ImGui::SameLine();
    if (ImGui::Button(dvl_tr("Save Profile"), ImVec2(at_least(120.0f, "Save Profile"), 0.0f))) {
        psx_profile_save(m, p + 1);
        // The message lasts 2.5 seconds through saved_until and is drawn by the call below on each
        // frame.
        binds_saved_message_show(saved_psx_pad);
    }
    binds_saved_message_draw(saved_psx_pad);
    if (m->capture_armed && m->capture_pad) {
        // The tail marks a capture that belongs to a Map All pass.
        const char* tail = m->capture_all ? " — Map All" : "";
        char status[160];
        // The name lookup is limited to inputs 0 to 23. A capture_input outside that range prints
        // "?" instead.
        if (m->capture_all_pad)
            std::snprintf(status, sizeof status, "%s%s", dvl_tr("Release Button (Esc cancels, Backspace unbinds)"), tail);
        else
            std::snprintf(status, sizeof status, "Map an input to %s (Esc cancels, Backspace unbinds)%s",
                          m->capture_input >= 0 && m->capture_input <= 23 ? action_name(m, m->capture_input) : "?", tail);
        ImGui::TextUnformatted(status);
    }
}

void draw_psx_key_table(launcher_model* m, const launcher_theme* t, int p) {
    char title[64];
    std::snprintf(title, sizeof title, "%s %d", dvl_tr("KEYBOARD BINDINGS - PLAYER"), p + 1);
    section_header(title);
    // Puts the hint on the same line as the header.
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->text_muted));
    ImGui::TextUnformatted(dvl_tr("  (click to rebind, right-click to clear; yellow = bound more than once)"));
    ImGui::PopStyleColor();
    // How often each label occurs among the player's 48 key labels.
    auto occurrences = [&](const char* label) {
        // Counts matches in both slots of all 24 inputs, the given label included, so a key bound
        // once gives 1 and only values above 1 mark a duplicate. Unbound labels return 0 and are
        // never flagged.
        int n = 0;
        if (!label[0] || !std::strcmp(label, "(unbound)")) return 0;
        for (int i = 0; i < 24; i++)
            n += !std::strcmp(m->key_labels[p][i], label) + !std::strcmp(m->alt_key_labels[p][i], label);
        return n;
    };
    if (ImGui::BeginTable("psx_key_binds", 3)) {
        for (int row = 0; row < 8; row++) {
            ImGui::TableNextRow();
            for (int col = 0; col < 3; col++) {
                ImGui::TableSetColumnIndex(col);
                const int input = psx_inputs[col][row];
                ImGui::AlignTextToFramePadding();
                ImGui::TextUnformatted(psx_columns[col][row]);
                ImGui::SameLine(psx_name_width());
                // Slot 0 is the primary key and slot 1 the alternate.
                for (int slot = 0; slot < 2; slot++) {
                    if (slot) ImGui::SameLine(0.0f, 6.0f);
                    const char* label = slot ? m->alt_key_labels[p][input] : m->key_labels[p][input];
                    // A label counts as unbound when it is empty or the literal "(unbound)", the
                    // same test occurrences uses.
                    const bool unbound = !label[0] || !std::strcmp(label, "(unbound)");
                    // Only a key capture (capture_pad clear) on this input and this slot shows the
                    // prompt.
                    const bool captured =
                        m->capture_armed && !m->capture_pad && m->capture_input == input && m->capture_slot == slot;
                    const bool duplicate = occurrences(label) > 1;
                    // An unbound alternate shows "-", so the pair still reads as primary and
                    // spare.
                    std::string text = captured ? dvl_tr("[ press... ]") : unbound ? (slot ? "-" : "(unbound)") : label;
                    char id[24];
                    // The "###" id ties the ImGui ID to input and slot rather than to the shown
                    // text, so a button stays the same item while its label changes.
                    std::snprintf(id, sizeof id, "###ks%d_%d", input, slot);
                    text += id;
                    // Counts the pushed colours so the single PopStyleColor below matches
                    // whichever branch ran. The order of precedence is capture first, then
                    // duplicate, then a muted empty alternate.
                    int colours = 0;
                    if (captured) ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->highlight)), colours++;
                    else if (duplicate) ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->warn)), colours++;
                    else if (unbound && slot) ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->text_muted)), colours++;
                    if (ImGui::Button(text.c_str(), ImVec2(112.0f, 0.0f))) launcher_capture_key_slot(m, input, slot);
                    // IsItemClicked refers to the button just drawn. Clearing stores key code 0,
                    // and it is refused while any capture is armed or when nothing is bound.
                    if (ImGui::IsItemClicked(ImGuiMouseButton_Right) && !m->capture_armed && !unbound)
                        binds_set_key(m, p + 1, input, slot, 0);
                    ImGui::PopStyleColor(colours);
                    // The tooltip lists other actions that use the same label. It skips every slot
                    // of this same action, so a key bound in both slots of one action lists
                    // nothing.
                    if (ImGui::IsItemHovered() && !unbound) {
                        std::string others;
                        for (int i = 0; i < 24; i++)
                            for (int s2 = 0; s2 < 2; s2++) {
                                const char* other = s2 ? m->alt_key_labels[p][i] : m->key_labels[p][i];
                                if ((i == input && s2 == slot) || std::strcmp(other, label) != 0 || i == input) continue;
                                if (!others.empty()) others += ", ";
                                others += action_name(m, i);
                            }
                        // Long lists are cut to 159 characters before formatting.
                        if (others.size() > 159) others.resize(159);
                        const char* which = slot ? "Alternate" : "Primary";
                        if (others.empty())
                            ImGui::SetTooltip("%s bind: %s\nClick to rebind (key or mouse button), right-click to clear",
                                              which, label);
                        else
                            ImGui::SetTooltip(
                                "%s bind: %s\nAlso bound to: %s\nClick to rebind (key or mouse button), right-click to clear",
                                which, label, others.c_str());
                    }
                }
            }
        }
        ImGui::EndTable();
    }
    if (ImGui::Button(dvl_tr("Map All Bindings"))) launcher_capture_all(m);
    ImGui::SameLine();
    if (ImGui::Button(dvl_tr("Reset to Defaults"))) binds_reset_player(m, p + 1);
    ImGui::SameLine();
    if (ImGui::Button(dvl_tr("Save Profile"), ImVec2(at_least(120.0f, "Save Profile"), 0.0f))) {
        psx_keybinds_save_player(m, p + 1);
        binds_saved_message_show(saved_psx_keys);
    }
    binds_saved_message_draw(saved_psx_keys);
    // Shown only for a key capture, with capture_pad clear.
    if (m->capture_armed && !m->capture_pad) {
        char status[200];
        std::snprintf(status, sizeof status, "Map %s to %s (Esc cancels, Backspace unbinds)%s",
                      m->capture_slot ? "an alternate key / mouse button" : "a key", action_name(m, m->capture_input),
                      m->capture_all ? " — Map All" : "");
        ImGui::TextUnformatted(status);
    }
}

// Advances Auto Map All by at most one input per frame for player p. Esc ends both the sequence
// and the capture. Otherwise it waits while a capture is armed and, for a pad column, while the
// pad is not idle, so a button still held from the last step is not taken for the next. Once every
// input has been offered, it returns to idle. Example with count 3 and no grid: inputs 0, 1 and 2
// are armed in turn, and step 3 ends the run.
void run_auto_map(launcher_model* m, int p, int count, bool pad_column, const int32_t* grid) {
    if (auto_map_step < 0 || auto_map_player != p) return;
    // Esc is checked before the armed test so it cancels even while a capture is listening. The
    // false argument turns off key repeat.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        auto_map_step = auto_map_player = -1;
        launcher_capture_stop(m);
        return;
    }
    if (m->capture_armed) return;
    if (pad_column && !pad_idle(m, p)) return;
    if (auto_map_step >= count) {
        auto_map_step = auto_map_player = -1;
        return;
    }
    // With a profile grid, the step indexes the grid, so inputs are offered in the table's
    // column-major cell order, top to bottom within each column.
    const int input = grid ? grid[auto_map_step] : auto_map_step;
    if (pad_column) launcher_capture_pad(m, input);
    else launcher_capture_key(m, input);
    // The step is counted up right after arming, so during a capture step - 1 is the input being
    // listened for. The status line relies on this.
    auto_map_step++;
}

void draw_generic_table(launcher_model* m, const launcher_theme* t, int p) {
    // direct applies to every non-PlayStation profile when settings_bindings is set. It means one
    // slot, a pad column, and labels built from the stored codes rather than the model's label
    // arrays.
    const bool direct = m->settings_bindings && !profile_is(m, "psx");
    // A profile with key_slots below 1 still gets one slot.
    int slots = m->profile->key_slots < 1 ? 1 : m->profile->key_slots;
    if (direct) slots = 1;
    const bool has_pad_column = m->profile->gamepad_bindings || direct;
    // The pad column replaces the key column only when the player's input_source is 2.
    const bool pad_column = has_pad_column && m->settings.input_source[p] == 2;
    char title[64];
    std::snprintf(title, sizeof title, "%s %d",
                  dvl_tr(has_pad_column ? "INPUT BINDINGS - PLAYER" : "KEYBOARD BINDINGS - PLAYER"), p + 1);
    section_header(title);
    const int count = launcher_binding_count(m, p);
    // The name column is the widest translated action name plus 20 px and item spacing, with a
    // minimum of 70.
    float name_width = 70.0f;
    for (int i = 0; i < count; i++) {
        const float w = ImGui::CalcTextSize(dvl_tr(action_name(m, i))).x + 20.0f + ImGui::GetStyle().ItemSpacing.x;
        if (w > name_width) name_width = w;
    }
    const float button_width = slots == 2 ? 118.0f : 160.0f;
    // Example: name_width 100 with two slots gives 100 + 124 + 118 + 16 = 358, and one slot gives
    // 100 + 160 + 16 = 276. Either way, 800 px of room fits 2 columns.
    const float cell_width = name_width + (slots == 2 ? 118.0f + 6.0f : 0.0f) + button_width + 16.0f;
    const int32_t* grid = nullptr;
    int columns;
    // The profile's grid is used only when its shape holds exactly count cells. Otherwise the
    // column count follows the available room, clamped to 1 to 4.
    if (m->profile->button_grid && m->profile->button_grid_columns * m->profile->button_grid_rows == count && count > 0) {
        grid = m->profile->button_grid;
        columns = m->profile->button_grid_columns;
    } else {
        columns = int(ImGui::GetContentRegionAvail().x / cell_width);
        columns = columns < 1 ? 1 : columns > 4 ? 4 : columns;
    }
    // Runs before the table so a capture armed this frame already shows its prompt in the buttons
    // below.
    run_auto_map(m, p, count, pad_column, grid);
    // Cells fill column by column. Example: with count 10 and 4 columns, rows is 3, cell = col *
    // rows + row, and column 3 holds only cell 9.
    const int rows = (count + columns - 1) / columns;
    if (count > 0 && ImGui::BeginTable("binds", columns)) {
        for (int row = 0; row < rows; row++) {
            ImGui::TableNextRow();
            for (int col = 0; col < columns; col++) {
                const int cell = col * rows + row;
                if (cell >= count) continue;
                const int input = grid ? grid[cell] : cell;
                ImGui::TableSetColumnIndex(col);
                char id[16];
                ImGui::AlignTextToFramePadding();
                ImGui::TextUnformatted(dvl_tr(action_name(m, input)));
                ImGui::SameLine(name_width);
                // A capture with capture_shortcut set never marks a button in this table.
                const bool armed_here = m->capture_armed && !m->capture_shortcut && m->capture_input == input;
                if (slots == 2) {
                    for (int slot = 0; slot < 2; slot++) {
                        if (slot) ImGui::SameLine(0.0f, 6.0f);
                        const char* label = slot ? m->alt_key_labels[p][input] : m->key_labels[p][input];
                        const bool captured = armed_here && !m->capture_pad && m->capture_slot == slot;
                        std::snprintf(id, sizeof id, "key%d_%d", input, slot);
                        if (bind_button(id, label, "[ press a key... ]", captured, button_width, t))
                            launcher_capture_key_slot(m, input, slot);
                    }
                } else if (pad_column) {
                    // In direct mode, labels are built from the settings' pad and key codes.
                    // Otherwise the model's label arrays are shown.
                    std::string label = direct ? pad_binding_text(m->settings.pad_codes[p][input]) : m->pad_labels[p][input];
                    std::snprintf(id, sizeof id, "pad%d", input);
                    if (bind_button(id, label.c_str(), "[ press a button... ]", armed_here && m->capture_pad,
                                    button_width, t))
                        launcher_capture_pad(m, input);
                } else {
                    std::string label = direct ? key_code_name(m->settings.key_codes[p][input]) : m->key_labels[p][input];
                    std::snprintf(id, sizeof id, "key%d", input);
                    if (bind_button(id, label.c_str(), "[ press a key... ]", armed_here && !m->capture_pad,
                                    button_width, t))
                        launcher_capture_key(m, input);
                }
            }
        }
        ImGui::EndTable();
    }
    // Only the player who started Auto Map sees Cancel. Any other player's tab offers a new start,
    // which takes the sequence over for that player.
    const bool running = auto_map_step >= 0 && auto_map_player == p;
    if (running) {
        if (ImGui::Button(dvl_tr("Cancel Auto Map"))) {
            auto_map_step = auto_map_player = -1;
            launcher_capture_stop(m);
        }
    } else if (ImGui::Button(dvl_tr("Auto Map All"))) {
        auto_map_step = 0;
        auto_map_player = p;
    }
    ImGui::SameLine();
    if (ImGui::Button(dvl_tr("Reset to Defaults"))) {
        // The direct reset takes the 0-based player, the other reset the 1-based number.
        if (direct) launcher_binds_reset_player(m, p);
        else binds_reset_player(m, p + 1);
    }
    // The player must know a binding shown here will not last.
    const std::string problem = binds_save_problem(m);
    // A non-empty problem text means the bindings could not be saved, and it is shown as a wrapped
    // warning.
    if (!problem.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->warn));
        const std::string line = std::string(dvl_tr("Key bindings not saved:")) + " " + problem + ". " +
                                 dvl_tr("They apply until the program closes.");
        text_wrapped_at_spaces(line.c_str());
        ImGui::PopStyleColor();
    }
    // Gamepad buttons live in config.ini, which another program's file does not take.
    if (pad_column && m->changes_note == 2) {
        ImGui::PushStyleColor(ImGuiCol_Text, vec4(t->warn));
        text_wrapped_at_spaces(dvl_tr("Gamepad buttons are not kept: the config.ini in this folder belongs to "
                                      "another program and is left as it is."));
        ImGui::PopStyleColor();
    }
    char status[160];
    // While the run waits for the pad to be released, it says so. Otherwise it names the input
    // being captured.
    if (auto_map_step >= 0 && auto_map_player == p) {
        if (!m->capture_armed && pad_column && !pad_idle(m, p)) {
            ImGui::TextUnformatted(dvl_tr("Auto Map - release the controller to continue"));
        } else {
            // shown is clamped to 1 so the first frame, before anything is armed, still names the
            // first input. Example: after three inputs have been armed, step is 3 and the line
            // reads "Auto Map 3/count - press" followed by the name of grid[2], or of input 2
            // without a grid.
            const int shown = auto_map_step > 0 ? auto_map_step : 1;
            const int input = grid ? grid[shown - 1] : shown - 1;
            std::snprintf(status, sizeof status, "Auto Map %d/%d - press %s%s", shown, count, action_name(m, input),
                          pad_column ? " on the controller" : "");
            ImGui::TextUnformatted(status);
        }
    } else if (m->capture_armed) {
        ImGui::TextUnformatted(dvl_tr("Listening... (Esc cancels, Backspace unbinds)"));
    }
}

}  // namespace

namespace {
// Per-variant time until which the saved message shows, indexed by the saved_* values. It starts
// at zero, so nothing shows before a save.
double saved_until[3];
}

void binds_saved_message_show(int which) {
    // Indices outside 0 to 2 are ignored by both show and draw.
    if (which >= 0 && which < 3) saved_until[which] = ImGui::GetTime() + 2.5;
}

void binds_saved_message_draw(int which) {
    if (which >= 0 && which < 3 && ImGui::GetTime() < saved_until[which])
        ImGui::TextUnformatted(dvl_tr("Input Profile Saved!"));
}

void binds_auto_map_reset() { auto_map_step = auto_map_player = -1; }

// True for any player's sequence, not only the one being drawn.
bool binds_auto_map_running() { return auto_map_step >= 0; }

void draw_binds_block(launcher_model* m, const launcher_theme* theme, int p) {
    // A null theme falls back to active_theme.
    const launcher_theme* t = theme ? theme : active_theme;
    compat_begin_child_auto("cfg_binds", ImGui::GetContentRegionAvail().x, true);
    // PlayStation with pad source 2 and a stored pad GUID gets the pad table. Any other
    // PlayStation setup gets the two-slot key table, and every other profile gets the generic
    // table, the only one with Auto Map All.
    if (profile_is(m, "psx") && m->settings.input_source[p] == 2 && m->settings.pad_guid[p][0])
        draw_psx_pad_table(m, t, p);
    else if (profile_is(m, "psx"))
        draw_psx_key_table(m, t, p);
    else
        draw_generic_table(m, t, p);
    compat_end_child_auto();
}
