/*
 * Routes binding work to one back end per console profile, chosen from the profile id. psx, n64,
 * nes, genesis and gb (also gbc) each have their own files; any other id, gba included, uses the
 * SNES keyboard store. Loading records the paths, loads the back end's files, then fills the
 * model's label tables. Setters check the player and input range of their back end, write the
 * store and rebuild the labels it affects. Entry points take 1-based players and convert them to a
 * 0-based p for the stores and label arrays. The file also holds the key-code naming and the
 * input.ini path helpers shared with the console files.
 */
#include "launcher/input/launcher_binds.h"

#include <cstring>

#include "host/input/sdl_key_names.h"
#include "launcher/core/launcher_model.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/consoles/gb_keys.h"
#include "launcher/input/consoles/genesis_binds.h"
#include "launcher/input/consoles/n64_input_cfg.h"
#include "launcher/input/consoles/nes_bindings.h"
#include "launcher/input/consoles/psx_keyboard.h"
#include "launcher/input/consoles/psx_profiles.h"
#include "launcher/input/hotkeys.h"
#include "launcher/input/snes/snes_gamepad.h"
#include "launcher/input/snes/snes_keyboard.h"
#include "launcher/input/store/pad_code.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/text_file.h"

namespace {

// other covers every id without a store of its own; it shares the SNES keyboard paths but skips
// the SNES pad labels and pad map.
enum class backend { snes, psx, n64, nes, genesis, gb, other };

// A null model, profile or id falls through the empty id to other.
backend backend_of(const launcher_model* m) {
    const char* id = m && m->profile && m->profile->id ? m->profile->id : "";
    if (!std::strcmp(id, "snes")) return backend::snes;
    if (!std::strcmp(id, "psx")) return backend::psx;
    if (!std::strcmp(id, "n64")) return backend::n64;
    if (!std::strcmp(id, "nes")) return backend::nes;
    if (!std::strcmp(id, "genesis")) return backend::genesis;
    if (!std::strcmp(id, "gb") || !std::strcmp(id, "gbc")) return backend::gb;
    return backend::other;
}

const char* n64_cfg_path() { return binds_keybinds_path("input.cfg"); }

// NES and PlayStation both use the name keybinds.ini; a profile maps to only one back end, so the
// one name serves either.
const char* nes_path() { return binds_keybinds_path("keybinds.ini"); }
const char* genesis_path() { return binds_keybinds_path("settings.ini"); }
const char* gb_path() { return binds_keybinds_path("runtime_prefs.ini"); }

// Reads the Genesis pad source of one input and renders it into its 32-byte label through
// pad_source_text.
void genesis_pad_label(launcher_model* m, int p, int input) {
    int kind, index, sign;
    genesis_pad_get(genesis_path(), p, input, &kind, &index, &sign);
    pad_source_text(kind, index, sign, m->pad_labels[p][input], 32);
}

const char* psx_keys_path() { return binds_keybinds_path("keybinds.ini"); }

bool is_gba(const launcher_model* m) { return m->profile && m->profile->id && !std::strcmp(m->profile->id, "gba"); }

// These static buffers back the returned paths, so a pointer from input_ini_path_psx or
// input_ini_path_n64 holds until the next call of the same function rewrites it.
char psx_input_ini[1024];
char n64_input_ini[1024];

const char* player_guid(const launcher_model* m, int p) { return m->settings.pad_guid[p]; }
bool has_guid(const launcher_model* m, int p) { return m->settings.pad_guid[p][0] != 0; }

void set_label(char* label, const std::string& text) { text_copy(label, 32, text.c_str()); }

// snes_label_rows gives the store rows shown as labels, a different set for gba; label i shows row
// rows[i] of player p + 1.
void refresh_snes_keys(launcher_model* m, int p) {
    const int* rows;
    const int count = snes_label_rows(is_gba(m), &rows);
    for (int i = 0; i < count; i++) set_label(m->key_labels[p][i], key_code_name(snes_keybinds_get(p + 1, rows[i])));
}

// PlayStation pads have 24 inputs and N64 pads 18; their labels come from the input.ini entry of
// the player's GUID.
void refresh_pad_store_labels(launcher_model* m, int p, bool psx) {
    const int count = psx ? 24 : 18;
    for (int i = 0; i < count; i++) {
        if (psx) psx_map_binding_text(input_ini_path_psx(), player_guid(m, p), i, m->pad_labels[p][i], 32);
        else tessik_map_binding_text(input_ini_path_n64(), player_guid(m, p), i, m->pad_labels[p][i], 32);
    }
}

// Also rejects a missing profile. max is the back end's player count, for example 2 for Genesis
// and SNES.
bool valid_player(const launcher_model* m, int player, int max) {
    return m && m->profile && player >= 1 && player <= max;
}

}  // namespace

// Codes 513..517 are mouse buttons, so 514 gives "Mouse2". Anything else outside 1..512, or a
// scancode SDL gives no name, shows as (unbound).
std::string key_code_name(int code) {
    if (code >= 513 && code <= 517) return "Mouse" + std::to_string(code - 512);
    if (code <= 0 || code > 512) return "(unbound)";
    std::string name = sdl_scancode_name(code);
    return name.empty() ? "(unbound)" : name;
}

// A 32-character GUID gives "Controller …" and its last 8 characters; "ab12" gives "Controller
// ab12".
std::string device_display_fallback(const char* guid) {
    if (!guid || !*guid) return "Controller";
    const size_t n = std::strlen(guid);
    if (n < 8) return std::string("Controller ") + guid;
    return std::string("Controller …") + (guid + n - 8);
}

// Returns "" rather than null when the path cannot be built.
const char* input_ini_path_psx() {
    if (!path_beside(binds_keybinds_path("keybinds.ini"), "input.ini", psx_input_ini, sizeof psx_input_ini)) return "";
    return psx_input_ini;
}

const char* input_ini_path_n64() {
    if (!path_beside(binds_keybinds_path("input.cfg"), "input.ini", n64_input_ini, sizeof n64_input_ini)) return "";
    return n64_input_ini;
}

// Only the SNES store, and the ids that fall back to it, report save problems; every other back
// end gives "" here.
std::string binds_save_problem(const launcher_model* m) {
    if (!m || !m->profile) return "";
    const backend b = backend_of(m);
    return b == backend::snes || b == backend::other ? snes_keybinds_save_problem() : "";
}

void launcher_binds_load(launcher_model* m, const char* config_ini_path, const char* keybinds_path,
                         bool config_kept) {
    // The paths are recorded before the model checks, so they are set even when there is no model
    // or profile.
    binds_paths_set(config_ini_path, keybinds_path, config_kept);
    if (!m || !m->profile) return;
    switch (backend_of(m)) {
    case backend::psx:
        psx_keybinds_load(psx_keys_path());
        psx_map_load(input_ini_path_psx());
        // Names are filled only after input.ini is loaded, because they are read from it.
        psx_device_names_fill(m);
        break;
    case backend::n64:
        n64_cfg_load(n64_cfg_path());
        tessik_map_load(input_ini_path_n64());
        break;
    case backend::nes:
        // With settings_bindings the Zapper flags come from the model's settings, where a value of
        // 0 or above means on. Otherwise keybinds.ini is loaded and its flags are copied.
        if (m->settings_bindings) {
            m->zapper_mouse = m->settings.zapper_mouse_setting >= 0;
            m->zapper_crosshair = m->settings.zapper_crosshair_setting >= 0;
        } else {
            nes_keybinds_load(nes_path());
            int mouse, crosshair;
            nes_zapper_get(nes_path(), &mouse, &crosshair);
            m->zapper_mouse = uint8_t(mouse);
            m->zapper_crosshair = uint8_t(crosshair);
        }
        break;
    case backend::genesis: genesis_binds_load(genesis_path()); break;
    case backend::gb: gb_keys_load(gb_path()); break;
    case backend::snes:
    case backend::other: snes_keybinds_load(); break;
    }
    // The labels are built only after the stores have loaded. The camera and hotkey labels are
    // loaded whatever the profile.
    launcher_binds_refresh(m);
    nes_camera_labels(m);
    hotkey_labels_load(m);
}

void launcher_binds_refresh(launcher_model* m) {
    // Each per-player call skips any player that its back end does not have.
    for (int p = 1; p <= launcher_max_players; p++) launcher_binds_refresh_player(m, p);
}

void launcher_binds_refresh_player(launcher_model* m, int player) {
    if (!valid_player(m, player, launcher_max_players)) return;
    const int p = player - 1;
    switch (backend_of(m)) {
    case backend::psx:
        // Keyboard labels cover only players 0..4, the five in the keyboard file, while pad labels
        // cover every player.
        if (p < 5)
            for (int i = 0; i < 24; i++) {
                set_label(m->key_labels[p][i], key_code_name(psx_keybinds_get(psx_keys_path(), p, i, 0)));
                set_label(m->alt_key_labels[p][i], key_code_name(psx_keybinds_get(psx_keys_path(), p, i, 1)));
            }
        refresh_pad_store_labels(m, p, true);
        break;
    case backend::n64:
        for (int i = 0; i < 18; i++) {
            int kind, value;
            // Every N64 player shows device 0 slot 0 of input.cfg, so all players get the same key
            // labels.
            n64_cfg_get(n64_cfg_path(), 0, i, 0, &kind, &value);
            n64_cfg_bind_name(kind, value, m->key_labels[p][i], 32);
        }
        refresh_pad_store_labels(m, p, false);
        break;
    case backend::nes:
        // With settings_bindings the keys are not held in keybinds.ini, so these labels are left
        // as they are.
        if (m->settings_bindings || p > 3) break;
        for (int i = 0; i < 8; i++) set_label(m->key_labels[p][i], key_code_name(nes_keybinds_get(nes_path(), p, i)));
        break;
    case backend::genesis:
        if (p > 3) break;
        for (int i = 0; i < 12; i++) {
            set_label(m->key_labels[p][i], key_code_name(genesis_keys_get(genesis_path(), p, i)));
            genesis_pad_label(m, p, i);
        }
        break;
    case backend::gb:
        // GB has one player, so its labels always go to row 0.
        if (p > 0) break;
        for (int i = 0; i < 8; i++) {
            set_label(m->key_labels[0][i], key_code_name(gb_keys_get(gb_path(), i, 0)));
            set_label(m->alt_key_labels[0][i], key_code_name(gb_keys_get(gb_path(), i, 1)));
        }
        break;
    case backend::snes:
    case backend::other:
        // SNES has two players; the pad labels are filled only for the snes id, not for other.
        if (p > 1) break;
        refresh_snes_keys(m, p);
        if (backend_of(m) == backend::snes) snes_pad_labels(p, m->pad_labels[p]);
        break;
    }
}

void binds_reset_player(launcher_model* m, int player) {
    if (!m || !m->profile) return;
    const int p = player - 1;
    switch (backend_of(m)) {
    case backend::psx:
        if (!valid_player(m, player, 8)) return;
        // A player with a pad GUID resets that pad's entry in input.ini; a player without one
        // resets their keyboard table.
        if (has_guid(m, p)) psx_map_reset(input_ini_path_psx(), player_guid(m, p));
        else psx_keybinds_reset(psx_keys_path(), p);
        launcher_binds_refresh_player(m, player);
        break;
    case backend::n64:
        if (!valid_player(m, player, 8)) return;
        // On a GUID pad, both the input.ini entry and device 1 of input.cfg are reset; otherwise
        // device 0 is reset. All players are refreshed because the input.cfg labels are shared.
        if (m->settings.input_source[p] == 2 && has_guid(m, p)) {
            tessik_map_reset(input_ini_path_n64(), player_guid(m, p));
            n64_cfg_reset(n64_cfg_path(), 1);
        } else {
            n64_cfg_reset(n64_cfg_path(), 0);
        }
        launcher_binds_refresh(m);
        break;
    case backend::nes:
        if (!valid_player(m, player, 4)) return;
        nes_keybinds_reset(nes_path(), p);
        launcher_binds_refresh_player(m, player);
        break;
    case backend::genesis:
        if (!valid_player(m, player, 2)) return;
        genesis_binds_reset(genesis_path(), p);
        launcher_binds_refresh_player(m, player);
        break;
    case backend::gb:
        if (!valid_player(m, player, 1)) return;
        gb_keys_reset(gb_path());
        launcher_binds_refresh_player(m, 1);
        break;
    case backend::snes:
    case backend::other:
        if (!valid_player(m, player, 2)) return;
        // The defaults are written and saved first; only the snes id also resets the pad map.
        snes_keybinds_defaults(player);
        snes_keybinds_save();
        if (backend_of(m) == backend::snes) snes_pad_map_reset(p);
        launcher_binds_refresh_player(m, player);
        break;
    }
}

void binds_set_key_simple(launcher_model* m, int player, int input, int code) {
    if (!m || !m->profile) return;
    switch (backend_of(m)) {
    case backend::psx:
    // A one-slot capture goes to the primary slot for PlayStation and GB.
    case backend::gb: binds_set_key(m, player, input, 0, code); break;
    case backend::n64:
        if (!valid_player(m, player, 8) || input < 0 || input > 17) return;
        // An N64 key goes to device 0 slot 0 as kind 1 whatever the player, so every player's
        // labels are refreshed.
        n64_cfg_set(n64_cfg_path(), 0, input, 0, 1, code);
        launcher_binds_refresh(m);
        break;
    case backend::nes:
        if (!valid_player(m, player, 4) || input < 0 || input > 7) return;
        nes_keybinds_set(nes_path(), player - 1, input, code);
        // A key the file cannot name is refused; the label shows what is bound.
        set_label(m->key_labels[player - 1][input], key_code_name(nes_keybinds_get(nes_path(), player - 1, input)));
        break;
    case backend::genesis:
        if (!valid_player(m, player, 2) || input < 0 || input > 11) return;
        genesis_keys_set(genesis_path(), player - 1, input, code);
        // The Genesis label shows the code as given; it is not read back from the file.
        set_label(m->key_labels[player - 1][input], key_code_name(code));
        break;
    case backend::snes:
    case backend::other: {
        if (!valid_player(m, player, 2)) return;
        const int* rows;
        // input indexes the label rows; rows[input] maps it to the SNES store row.
        if (input < 0 || input >= snes_label_rows(is_gba(m), &rows)) return;
        snes_keybinds_set(player, rows[input], code);
        snes_keybinds_save();
        // A key the file cannot name is refused; the label shows what is bound.
        set_label(m->key_labels[player - 1][input], key_code_name(snes_keybinds_get(player, rows[input])));
        break;
    }
    default: break;
    }
}

void binds_set_key(launcher_model* m, int player, int input, int slot, int code) {
    if (!m || !m->profile) return;
    const int p = player - 1;
    switch (backend_of(m)) {
    case backend::psx:
        if (!valid_player(m, player, 8) || input < 0 || input > 23) return;
        // Both slots are relabelled, because moving a key into one slot can clear it from the
        // other.
        psx_keybinds_set(psx_keys_path(), p, input, slot, code);
        set_label(m->key_labels[p][input], key_code_name(psx_keybinds_get(psx_keys_path(), p, input, 0)));
        set_label(m->alt_key_labels[p][input], key_code_name(psx_keybinds_get(psx_keys_path(), p, input, 1)));
        break;
    case backend::gb:
        if (!valid_player(m, player, 1) || input < 0 || input > 7) return;
        gb_keys_set(gb_path(), input, slot, code);
        launcher_binds_refresh_player(m, 1);
        break;
    default: break;
    }
}

void binds_set_button(launcher_model* m, int player, int input, int kind, int index, int sign) {
    if (!m || !m->profile) return;
    const int p = player - 1;
    switch (backend_of(m)) {
    case backend::psx:
        // Pad bindings need a GUID because input.ini entries are keyed by it; the device entry is
        // written again with the model's current name.
        if (!valid_player(m, player, 8) || input < 0 || input > 23 || !has_guid(m, p)) return;
        psx_map_set_binding(input_ini_path_psx(), player_guid(m, p), input, kind, index, sign);
        psx_map_set_device(input_ini_path_psx(), player_guid(m, p), m->pad_device_name[p], -1);
        psx_map_binding_text(input_ini_path_psx(), player_guid(m, p), input, m->pad_labels[p][input], 32);
        break;
    case backend::n64:
        if (!valid_player(m, player, 8) || input < 0 || input > 17 || !has_guid(m, p)) return;
        tessik_map_set_binding(input_ini_path_n64(), player_guid(m, p), input, kind, index, sign);
        tessik_map_set_device(input_ini_path_n64(), player_guid(m, p), m->pad_device_name[p], -1);
        // Mirrors the binding into device 1 of input.cfg: a button becomes kind 2, a positive axis
        // kind 3, a negative axis kind 4, anything else kind 0 with value -1. For example, axis 1
        // with sign -1 stores kind 4, value 1.
        if (kind == 1) n64_cfg_set(n64_cfg_path(), 1, input, 0, 2, index);
        else if (kind == 2) n64_cfg_set(n64_cfg_path(), 1, input, 0, sign >= 0 ? 3 : 4, index);
        else n64_cfg_set(n64_cfg_path(), 1, input, 0, 0, -1);
        tessik_map_binding_text(input_ini_path_n64(), player_guid(m, p), input, m->pad_labels[p][input], 32);
        break;
    case backend::snes:
        if (!valid_player(m, player, 2) || input < 0 || input >= snes_pad_entries) return;
        // snes_pad_map_set takes the model and updates the pad map itself.
        snes_pad_map_set(m, p, input, kind, index, sign);
        break;
    case backend::genesis:
        if (!valid_player(m, player, 2) || input < 0 || input > 11) return;
        genesis_pad_set(genesis_path(), p, input, kind, index, sign);
        genesis_pad_label(m, p, input);
        break;
    default: break;
    }
}

void binds_set_key_n64_slot(launcher_model* m, int player, int input, int slot, int kind, int value) {
    if (!m || backend_of(m) != backend::n64 || !valid_player(m, player, 8) || input < 0 || input > 17) return;
    // Kind 1 (key) always goes to device 0. Other kinds go to device 1 only when the player is on
    // source 2, so kind 2 on source 2 writes device 1.
    const int device = kind != 1 && m->settings.input_source[player - 1] == 2 ? 1 : 0;
    n64_cfg_set(n64_cfg_path(), device, input, slot, kind, value);
    launcher_binds_refresh(m);
}
