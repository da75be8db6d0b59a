/*
 * Applies the player-input rows to the launcher model, writing persisted values into
 * model->settings and keeping runtime copies such as pad_index, pad_device_name and the Zapper
 * flags beside them. An input source is 0 for none, 1 for keyboard and 2 for a pad, and a pad is
 * stored as its index plus one so that 0 means none. Choosing a device goes through
 * launcher_set_player_device, which then calls launcher_sync_pad_type so the pad variant follows
 * the new source. Variants come from the profile's variant list when it has one, otherwise from
 * fixed ids: 2 for keyboard sources and 1 for pad sources.
 */
#include "launcher/core/options/player_input.h"

#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/consoles/nes_bindings.h"

namespace {

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Any player number is forced into 0..launcher_max_players-1, so an out-of-range index edits the
// nearest valid player instead of writing past the per-player arrays.
int player_index(int player) { return clamp(player, 0, launcher_max_players - 1); }

bool has_variant_list(const launcher_model* m) {
    return m->profile && m->profile->pad_variants && m->profile->pad_variant_count > 0;
}

// Linear search by id; null means either no list or an unknown id, and callers then keep the
// profile's values.
const pad_variant* listed_variant(const launcher_model* m, int32_t id) {
    if (!has_variant_list(m)) return nullptr;
    for (int32_t i = 0; i < m->profile->pad_variant_count; ++i)
        if (m->profile->pad_variants[i].id == id) return &m->profile->pad_variants[i];
    return nullptr;
}

// Clears the persisted fields and their runtime copies together, so the device label and the saved
// settings agree that no pad is assigned.
void clear_pad(launcher_model* m, int p) {
    m->settings.pad_index_plus1[p] = 0;
    m->pad_index[p] = 0;
    m->pad_device_name[p][0] = 0;
    m->settings.pad_guid[p][0] = 0;
}

// With settings_bindings the flags are stored as 1 or -1 in settings; otherwise they are written
// straight to keybinds.ini.
void store_zapper_flags(launcher_model* m) {
    if (m->settings_bindings) {
        m->settings.zapper_mouse_setting = m->zapper_mouse ? 1 : -1;
        m->settings.zapper_crosshair_setting = m->zapper_crosshair ? 1 : -1;
    } else {
        nes_zapper_set(binds_keybinds_path("keybinds.ini"), m->zapper_mouse, m->zapper_crosshair);
    }
}

}  // namespace

void launcher_set_player_device(launcher_model* m, int player, int source, int pad_index, const char* name,
                                const char* guid) {
    if (!m) return;
    const int p = player_index(player);
    // A source outside 0..2 is clamped, so 5 becomes 2 and is treated as a pad.
    m->settings.input_source[p] = clamp(source, 0, 2);
    if (m->settings.input_source[p] == 2) {
        m->settings.pad_index_plus1[p] = pad_index + 1;
        m->pad_index[p] = pad_index;
        // A null or empty name becomes "Gamepad", which launcher_device_label treats as having no
        // real name.
        text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], name && name[0] ? name : "Gamepad");
        text_copy(m->settings.pad_guid[p], sizeof m->settings.pad_guid[p], guid);
    } else {
        clear_pad(m, p);
    }
    launcher_sync_pad_type(m, p);
}

void launcher_sync_pad_type(launcher_model* m, int player) {
    // Only the fixed-id mode is synced; with source 0 the stored id is left unchanged.
    if (!m || !m->pad_variant_feature || !m->pad_variant_choice || has_variant_list(m)) return;
    const int p = player_index(player);
    if (m->settings.input_source[p] == 1) m->settings.pad_variant_ids[p] = 2;
    else if (m->settings.input_source[p] == 2) m->settings.pad_variant_ids[p] = 1;
}

void launcher_set_pad_type(launcher_model* m, int player, int variant) {
    if (!m || !m->pad_variant_feature || !m->pad_variant_choice) return;
    // Only players 0 and 1 have a variant choice, so player 5 edits player 1's variant.
    const int p = clamp(player, 0, 1);
    int32_t& stored = m->settings.pad_variant_ids[p];
    if (has_variant_list(m)) {
        if (listed_variant(m, variant)) stored = variant;
    } else if (m->settings.input_source[p] == 1) {
        if (variant == 2) stored = 2;
    } else {
        stored = clamp(variant, 1, 2);
    }
}

int launcher_binding_count(const launcher_model* m, int player) {
    // With no model or profile, 12 is returned.
    if (!m || !m->profile) return 12;
    int count = m->profile->button_count;
    // A listed variant overrides the profile's button count, and the result is clamped to
    // launcher_label_inputs.
    const pad_variant* variant = listed_variant(m, m->settings.pad_variant_ids[clamp(player, 0, 1)]);
    if (variant) count = variant->button_count;
    return clamp(count, 0, launcher_label_inputs);
}

// Keyboard mode always applies to player 0 and drops any pad assigned to it.
void launcher_set_keyboard_mode(launcher_model* m, int with_mouse) {
    if (!m || !m->mouse_feature) return;
    m->settings.input_source[0] = 1;
    clear_pad(m, 0);
    if (m->pad_variant_feature && m->pad_variant_choice && !has_variant_list(m)) m->settings.pad_variant_ids[0] = 2;
    m->settings.mouse_enabled = with_mouse != 0;
}

void launcher_set_deadzone(launcher_model* m, int player, int percent) {
    if (m) m->settings.deadzone[player_index(player)] = clamp(percent, 0, 100);
}

void launcher_set_gyro_sensitivity(launcher_model* m, float value) {
    // Values outside 0.25..4 are clamped, so 10 is stored as 4.
    if (m && m->gyro_feature) m->settings.gyro_sensitivity = value < 0.25f ? 0.25f : value > 4.0f ? 4.0f : value;
}

float launcher_set_mouse_sensitivity(launcher_model* m, float value) {
    if (!m) return 0.0f;
    // Clamped to 0.01..0.5, so 0.8 is stored and returned as 0.5.
    m->settings.mouse_sensitivity = value < 0.01f ? 0.01f : value > 0.5f ? 0.5f : value;
    return m->settings.mouse_sensitivity;
}

void launcher_set_mouse_button(launcher_model* m, int button, int action) {
    // Buttons outside 0..2 are ignored, and any negative action is stored as -1.
    if (m && button >= 0 && button < 3) m->settings.mouse_buttons[button] = action < 0 ? -1 : action;
}

void launcher_toggle_mouse_invert_x(launcher_model* m) {
    if (m) m->settings.mouse_invert_x = !m->settings.mouse_invert_x;
}

void launcher_toggle_mouse_invert_y(launcher_model* m) {
    if (m) m->settings.mouse_invert_y = !m->settings.mouse_invert_y;
}

void launcher_toggle_zapper_crosshair(launcher_model* m) {
    if (!m || !m->zapper_feature) return;
    m->zapper_crosshair = !m->zapper_crosshair;
    store_zapper_flags(m);
}

void launcher_toggle_zapper_mouse(launcher_model* m) {
    if (!m || !m->zapper_feature) return;
    m->zapper_mouse = !m->zapper_mouse;
    store_zapper_flags(m);
}

const char* launcher_device_label(const launcher_model* m, int player) {
    if (!m) return "None";
    const int p = player_index(player);
    switch (m->settings.input_source[p]) {
        case 2:
            // The order is a real device name, then the GUID, then "Gamepad".
            if (m->pad_device_name[p][0] && std::strcmp(m->pad_device_name[p], "Gamepad") != 0)
                return m->pad_device_name[p];
            return m->settings.pad_guid[p][0] ? m->settings.pad_guid[p] : "Gamepad";
        case 1:
            if (p == 0 && m->mouse_feature) return m->settings.mouse_enabled ? "Keyboard + Mouse" : "Keyboard";
            return "Keyboard";
        default: return "None";
    }
}

bool launcher_player_pad_has_guid(const launcher_model* m) {
    if (!m) return false;
    const int p = player_index(m->player);
    // Checks the player last opened with launcher_open_player.
    return m->settings.input_source[p] == 2 && m->settings.pad_guid[p][0];
}

void launcher_open_player(launcher_model* m, int player) {
    if (!m) return;
    m->view = launcher_view_controller;
    m->player = player_index(player);
}

int32_t launcher_binding_code(const launcher_model* m, int shortcut, int button) {
    // For the chord shortcut, button 3 gives 1000 + 8 = 1008 and button 31 gives 0; for any other
    // shortcut, button 3 gives 4.
    if (button < 0 || button >= 32) return 0;
    if (m && shortcut == m->chord_shortcut) {
        // 1000 plus the button's bit must fit a pad code.
        return button < 31 ? 1000 + (int32_t{1} << button) : 0;
    }
    return button + 1;
}

void launcher_shortcuts_reset(launcher_model* m) {
    if (!m) return;
    // Unlike the per-player reset, this copies the defaults whatever settings_bindings holds.
    std::memcpy(m->settings.shortcut_keys, m->default_shortcut_keys, sizeof m->settings.shortcut_keys);
    std::memcpy(m->settings.shortcut_pads, m->default_shortcut_pads, sizeof m->settings.shortcut_pads);
}

void launcher_binds_reset_player(launcher_model* m, int player) {
    // Needs both settings_bindings and loaded defaults; otherwise the bindings stay as they are.
    if (!m || !m->settings_bindings || !m->has_defaults) return;
    const int p = player_index(player);
    std::memcpy(m->settings.key_codes[p], m->defaults.key_codes[p], sizeof m->settings.key_codes[p]);
    std::memcpy(m->settings.pad_codes[p], m->defaults.pad_codes[p], sizeof m->settings.pad_codes[p]);
}
