/*
 * Keeps the model's PlayStation pad entries in step with input.ini, where each remembered pad is
 * keyed by its GUID. Every function first checks that the profile id is "psx". The pad functions
 * then read or write that GUID's entry through the psx_map calls and copy the resulting name into
 * the model. Names that are empty or "Gamepad" are never shown; a name built from the GUID
 * replaces them.
 */
#include "launcher/input/consoles/psx_profiles.h"

#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/player_input.h"
#include "launcher/input/binds_paths.h"
#include "launcher/input/consoles/psx_keyboard.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/text_file.h"

namespace {

bool is_psx(const launcher_model* m) { return m && m->profile && m->profile->id && !std::strcmp(m->profile->id, "psx"); }

bool usable(const char* name) { return name && name[0] && std::strcmp(name, "Gamepad") != 0; }

// Only source 2 with a non-empty GUID has an input.ini entry to read or write.
bool on_pad_with_guid(const launcher_model* m, int p) {
    return m->settings.input_source[p] == 2 && m->settings.pad_guid[p][0];
}

// -5 becomes 0 and 130 becomes 100.
int clamp_percent(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

}  // namespace

// Takes a 0-based player, unlike the other functions here. A stored name replaces the model's only
// when it is usable, but the deadzone is always taken from input.ini.
void psx_player_pad_apply(launcher_model* m, int p) {
    if (!is_psx(m) || p < 0 || p >= launcher_max_players || !on_pad_with_guid(m, p)) return;
    const char* guid = m->settings.pad_guid[p];
    char stored[64];
    psx_map_device_name(input_ini_path_psx(), guid, stored, sizeof stored);
    if (usable(stored)) text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], stored);
    m->settings.deadzone[p] = psx_map_deadzone(input_ini_path_psx(), guid);
    launcher_binds_refresh_player(m, p + 1);
}

// The entry's existing flag is kept as it is. The written name is copied back so the model shows
// what is on file.
void psx_profile_save(launcher_model* m, int player) {
    if (!is_psx(m) || player < 1 || player > 8 || !on_pad_with_guid(m, player - 1)) return;
    const int p = player - 1;
    const char* guid = m->settings.pad_guid[p];
    const std::string name = usable(m->pad_device_name[p]) ? m->pad_device_name[p] : device_display_fallback(guid);
    psx_map_set_entry(input_ini_path_psx(), guid, name.c_str(), psx_map_has_flag(input_ini_path_psx(), guid),
                      clamp_percent(m->settings.deadzone[p]));
    text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], name.c_str());
    launcher_binds_refresh_player(m, player);
}

void psx_profile_rename(launcher_model* m, int player, const char* name) {
    if (!is_psx(m) || player < 1 || player > 8 || !name || !*name || !m->settings.pad_guid[player - 1][0]) return;
    psx_map_rename(input_ini_path_psx(), m->settings.pad_guid[player - 1], name);
    text_copy(m->pad_device_name[player - 1], sizeof m->pad_device_name[player - 1], name);
}

void psx_profile_delete(launcher_model* m, int player) {
    if (!is_psx(m) || player < 1 || player > 8 || !m->settings.pad_guid[player - 1][0]) return;
    // The copy keeps the comparison below stable even if switching a player's device changes that
    // player's stored GUID.
    char guid[40];
    text_copy(guid, sizeof guid, m->settings.pad_guid[player - 1]);
    psx_map_forget(input_ini_path_psx(), guid);
    for (int p = 0; p < launcher_max_players; p++)
        if (m->settings.input_source[p] == 2 && !std::strcmp(m->settings.pad_guid[p], guid))
            launcher_set_player_device(m, p, 1, 0, nullptr, nullptr);
    launcher_binds_refresh(m);
}

// Names that are already usable are kept; the others come from input.ini, or else from the GUID
// fallback.
void psx_device_names_fill(launcher_model* m) {
    if (!is_psx(m)) return;
    for (int p = 0; p < launcher_max_players; p++) {
        if (!on_pad_with_guid(m, p) || usable(m->pad_device_name[p])) continue;
        char* name = m->pad_device_name[p];
        psx_map_device_name(input_ini_path_psx(), m->settings.pad_guid[p], name, sizeof m->pad_device_name[p]);
        if (!usable(name)) text_copy(name, sizeof m->pad_device_name[p], device_display_fallback(m->settings.pad_guid[p]).c_str());
    }
}

// The table is written whole, then only this player's labels are rebuilt.
void psx_keybinds_save_player(launcher_model* m, int player) {
    if (!is_psx(m) || player < 1 || player > 8) return;
    psx_keybinds_save(binds_keybinds_path("keybinds.ini"));
    launcher_binds_refresh_player(m, player);
}
