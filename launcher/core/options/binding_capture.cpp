/*
 * Sets the model's capture flags for a key, pad button, shortcut, camera key or hotkey, and writes
 * captured codes into the settings. Each arming call clears the flags of the capture modes it
 * conflicts with. "Map All" on the PlayStation profile chains arms: launcher_capture_all arms
 * input 0, and each launcher_capture_next arms the next input from map_all_order until the steps
 * run out. A stored code lands only when the armed kind (key or pad) matches the call, and storing
 * does not disarm the capture.
 */
#include "launcher/core/options/binding_capture.h"

#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/player_input.h"

namespace {

// "Map All" binds input 0 first, then these in turn.
constexpr int map_all_order[23] = {1, 2, 3, 16, 17, 18, 19, 6, 5, 7, 4, 20, 21, 22, 23, 8, 9, 10, 11, 14, 15, 12, 13};

// Without a profile there are 12 inputs; otherwise the profile's button count is clamped to
// 0..launcher_label_inputs.
int input_count(const launcher_model* m) {
    if (!m->profile) return 12;
    int count = m->profile->button_count;
    return count < 0 ? 0 : count > launcher_label_inputs ? launcher_label_inputs : count;
}

// Out-of-range player indices are pulled into 0..launcher_max_players - 1 before they index the
// per-player binding rows.
int current_player(const launcher_model* m) {
    return m->player < 0 ? 0 : m->player >= launcher_max_players ? launcher_max_players - 1 : m->player;
}

bool is_psx(const launcher_model* m) { return m->profile && m->profile->id && std::strcmp(m->profile->id, "psx") == 0; }

// Any slot other than 1 becomes 0. Because capture_shortcut is cleared here,
// launcher_capture_shortcut has to set it after calling this.
void arm(launcher_model* m, int input, int slot, bool pad) {
    m->capture_shortcut = 0;
    m->capture_hotkey = 0;
    m->capture_mouse = 1;
    m->capture_camera = 0;
    m->capture_armed = 1;
    m->capture_input = input;
    m->capture_slot = slot == 1 ? 1 : 0;
    m->capture_pad = pad;
}

// Returns the count even when the input is out of range and nothing is armed.
int arm_input(launcher_model* m, int input, int slot, bool pad) {
    if (!m) return 0;
    const int count = input_count(m);
    if (input >= 0 && input < count) arm(m, input, slot, pad);
    return count;
}

}  // namespace

int launcher_capture_key(launcher_model* m, int input) { return arm_input(m, input, 0, false); }

void launcher_capture_key_slot(launcher_model* m, int input, int slot) { arm_input(m, input, slot, false); }

int launcher_capture_pad(launcher_model* m, int input) { return arm_input(m, input, 0, true); }

// Shortcuts are bounded by shortcut_count rather than by the input count.
void launcher_capture_shortcut(launcher_model* m, int shortcut, int pad) {
    if (!m || shortcut < 0 || shortcut >= m->shortcut_count) return;
    arm(m, shortcut, 0, pad != 0);
    m->capture_shortcut = 1;
}

// With capture_armed cleared, the store functions ignore codes while a camera key is being
// captured.
void launcher_capture_camera_key(launcher_model* m, int key) {
    if (!m || key < 0 || key >= launcher_camera_keys) return;
    m->capture_armed = 0;
    m->capture_pad = 0;
    m->capture_hotkey = 0;
    m->capture_camera = 1;
    m->capture_camera_key = key;
}

void launcher_capture_hotkey(launcher_model* m, int index) {
    if (!m || index < 0 || index >= launcher_hotkeys) return;
    m->capture_armed = 0;
    m->capture_camera = 0;
    m->capture_hotkey = 1;
    m->capture_hotkey_index = index;
}

// Map All starts at step 0 and arms input 0 on the pad when the player's pad has a GUID, otherwise
// on the keyboard. capture_all_pad stays 0 for this first step.
void launcher_capture_all(launcher_model* m) {
    if (!m || !is_psx(m)) return;
    m->capture_all = 1;
    m->capture_all_pad = 0;
    m->capture_step = 0;
    if (launcher_player_pad_has_guid(m)) launcher_capture_pad(m, 0);
    else if (input_count(m) > 0) launcher_capture_key(m, 0);
}

void launcher_capture_next(launcher_model* m) {
    if (!m || !m->capture_all) return;
    const int step = m->capture_step;
    m->capture_step = step + 1;
    // Step n arms map_all_order[n]; for example, step 0 arms input 1 and capture_step becomes 1.
    // Once step + 1 reaches launcher_label_inputs, or the step is negative, Map All ends and its
    // flags are cleared.
    if (step + 1 >= launcher_label_inputs || step < 0) {
        m->capture_all = 0;
        m->capture_all_pad = 0;
        m->capture_step = 0;
        m->capture_armed = 0;
        m->capture_pad = 0;
        return;
    }
    const int input = map_all_order[step];
    // Checked at every step, so pad or keyboard capture follows the pad's current state.
    if (launcher_player_pad_has_guid(m)) {
        m->capture_all_pad = 1;
        launcher_capture_pad(m, input);
    } else {
        m->capture_all_pad = 0;
        launcher_capture_key(m, input);
    }
}

// Ends key, pad, shortcut and Map All capture. Camera and hotkey capture have their own stop
// calls.
void launcher_capture_stop(launcher_model* m) {
    if (!m) return;
    m->capture_armed = 0;
    m->capture_pad = 0;
    m->capture_all = 0;
    m->capture_shortcut = 0;
    m->capture_all_pad = 0;
    m->capture_step = 0;
}

void launcher_capture_camera_stop(launcher_model* m) {
    if (m) m->capture_camera = 0;
}

void launcher_capture_hotkey_stop(launcher_model* m) {
    if (m) m->capture_hotkey = 0;
}

namespace {

void store(launcher_model* m, int32_t code, bool pad) {
    // Requires an armed capture of the same kind (key or pad) and a non-negative input.
    if (!m || !m->capture_armed || (m->capture_pad != 0) != pad || m->capture_input < 0) return;
    const int input = m->capture_input;
    if (m->capture_shortcut) {
        // Shortcut codes go to the shortcut arrays, bounded by shortcut_count.
        if (input < m->shortcut_count) (pad ? m->settings.shortcut_pads : m->settings.shortcut_keys)[input] = code;
        return;
    }
    const int player = current_player(m);
    // Other codes go to the current player's key or pad row, bounded by launcher_binding_count for
    // that player.
    if (input < launcher_binding_count(m, player))
        (pad ? m->settings.pad_codes : m->settings.key_codes)[player][input] = code;
}

}  // namespace

void launcher_capture_store_key(launcher_model* m, int32_t code) { store(m, code, false); }

void launcher_capture_store_pad(launcher_model* m, int32_t code) { store(m, code, true); }
