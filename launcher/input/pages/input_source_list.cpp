/*
 * Builds the rows of one player's input-source combo: None, then Keyboard (split into Keyboard +
 * Mouse and Keyboard for player 0 when the model has the mouse feature), then gamepads. Under the
 * "nes" profile only connected pads are listed, matched by instance id or GUID. Under other
 * profiles, rows are gathered into a fixed candidate list with no repeated GUID. For "psx" that
 * list starts with the remembered devices from its map file and the player's current pad, then the
 * live pads. A pad held by another player is disabled, and choosing a pad runs the profile's
 * follow-up through after_pad_chosen.
 */
#include "launcher/input/pages/input_source_list.h"

#include <imgui/imgui.h>

#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/core/options/player_input.h"
#include "launcher/input/capture/pad_list.h"
#include "launcher/input/consoles/psx_profiles.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/snes/snes_gamepad.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/text_file.h"
#include "launcher/shell/window/launcher_window.h"

namespace {

// Cap on gathered candidates; add_candidate silently drops anything past it.
constexpr int max_candidates = 32;

// One gamepad row; id is the live instance id, or 0 for a remembered pad that is not connected.
struct pad_candidate {
    char guid[40];
    char name[64];
    int32_t id;
    bool connected;
};

bool profile_is(const launcher_model* m, const char* id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// A bare "Gamepad" counts as no name, so the fallback "Controller" or the live pad's name is shown
// instead.
bool usable_name(const char* name) { return name && name[0] && std::strcmp(name, "Gamepad") != 0; }

// Returns the new count, unchanged for an empty GUID, a full list or a GUID already listed. The
// first entry for a GUID therefore wins, so remembered psx names take precedence over the live
// pads added later.
int add_candidate(pad_candidate* list, int count, const char* guid, const char* name, int32_t id, bool connected) {
    if (!guid || !guid[0] || count >= max_candidates) return count;
    for (int i = 0; i < count; i++)
        if (std::strcmp(list[i].guid, guid) == 0) return count;
    pad_candidate& c = list[count];
    text_copy(c.guid, sizeof c.guid, guid);
    text_copy(c.name, sizeof c.name, usable_name(name) ? name : "Controller");
    c.id = id;
    c.connected = connected;
    return count + 1;
}

const binds_pad* connected_with(const binds_pad* pads, int count, const char* guid) {
    for (int i = 0; i < count; i++)
        if (std::strcmp(pads[i].guid, guid) == 0) return &pads[i];
    return nullptr;
}

// p is zero-based here; snes_profile_apply and launcher_binds_refresh_player are given p + 1,
// while psx_player_pad_apply gets p.
void after_pad_chosen(launcher_model* m, int p) {
    if (profile_is(m, "snes")) snes_profile_apply(m, p + 1);
    if (profile_is(m, "psx")) psx_player_pad_apply(m, p);
    if (profile_is(m, "psx") || profile_is(m, "n64") || profile_is(m, "snes")) launcher_binds_refresh_player(m, p + 1);
}

}  // namespace

void draw_input_source_list(launcher_model* m, int p) {
    if (!m || p < 0 || p >= launcher_max_players) return;
    const int source = m->settings.input_source[p];
    const bool psx = profile_is(m, "psx");
    if (ImGui::Selectable(dvl_tr("None"), source == 0)) {
        launcher_set_player_device(m, p, 0, 0, nullptr, nullptr);
        if (psx) launcher_binds_refresh_player(m, p + 1);
    }
    // The mouse exists only for player 0; both rows mean source 1 and differ only by
    // mouse_enabled.
    if (m->mouse_feature && p == 0) {
        if (ImGui::Selectable(dvl_tr("Keyboard + Mouse"), source == 1 && m->settings.mouse_enabled))
            launcher_set_keyboard_mode(m, 1);
        if (ImGui::Selectable(dvl_tr("Keyboard"), source == 1 && !m->settings.mouse_enabled))
            launcher_set_keyboard_mode(m, 0);
    } else if (ImGui::Selectable(dvl_tr("Keyboard"), source == 1)) {
        launcher_set_player_device(m, p, 1, 0, nullptr, nullptr);
        if (psx) launcher_binds_refresh_player(m, p + 1);
    }

    binds_pad pads[16];
    const int pad_count = binds_pads().list(pads, 16);
    if (profile_is(m, "nes")) {
        for (int i = 0; i < pad_count; i++) {
            ImGui::PushID(i);
            // A non-zero pad_index_plus1 matches by instance id stored plus one, so 0 means unset.
            // For example, 3 selects the pad whose instance_id is 2; otherwise the GUID decides.
            const bool selected =
                source == 2 && (m->settings.pad_index_plus1[p] ? m->settings.pad_index_plus1[p] == pads[i].instance_id + 1
                                                               : std::strcmp(m->settings.pad_guid[p], pads[i].guid) == 0);
            if (ImGui::Selectable(pads[i].name[0] ? pads[i].name : dvl_tr("Controller"), selected))
                launcher_set_player_device(m, p, 2, pads[i].instance_id, pads[i].name, pads[i].guid);
            ImGui::PopID();
        }
        // The nes branch returns here, so its rows skip the taken check and after_pad_chosen.
        if (pad_count == 0) ImGui::Selectable(dvl_tr("(no gamepad connected)"), false, ImGuiSelectableFlags_Disabled);
        return;
    }

    pad_candidate list[max_candidates];
    int count = 0;
    if (psx) {
        const char* path = input_ini_path_psx();
        const int remembered = psx_map_count(path);
        for (int i = 0; i < remembered; i++) {
            char guid[40], name[64];
            // Stops at the first entry that cannot be read, so later remembered devices are not
            // listed.
            if (!psx_map_device_at(path, i, guid, sizeof guid, name, sizeof name)) break;
            char stored[64];
            psx_map_device_name(path, guid, stored, sizeof stored);
            const binds_pad* live = connected_with(pads, pad_count, guid);
            const char* shown = stored;
            // The live name replaces the stored one only when the stored name is unusable, the map
            // has no flag for this GUID, and the pad is connected with a usable name.
            if (!usable_name(stored) && !psx_map_has_flag(path, guid) && live && usable_name(live->name)) shown = live->name;
            count = add_candidate(list, count, guid, shown, live ? live->instance_id : 0, live != nullptr);
        }
        // Keeps the player's current pad listed even when it is neither remembered nor connected.
        if (source == 2)
            count = add_candidate(list, count, m->settings.pad_guid[p], m->pad_device_name[p], m->pad_index[p],
                                  connected_with(pads, pad_count, m->settings.pad_guid[p]) != nullptr);
    }
    for (int i = 0; i < pad_count; i++)
        count = add_candidate(list, count, pads[i].guid, pads[i].name, pads[i].instance_id, true);

    const int players = launcher_player_count(m);
    for (int i = 0; i < count; i++) {
        const pad_candidate& c = list[i];
        bool taken = false;
        // Only players within the current player count are checked, and only those on source 2
        // holding the same GUID.
        for (int other = 0; other < players && other < launcher_max_players; other++)
            taken |= other != p && m->settings.input_source[other] == 2 && std::strcmp(m->settings.pad_guid[other], c.guid) == 0;
        const bool selected = source == 2 && std::strcmp(m->settings.pad_guid[p], c.guid) == 0;
        std::string label = c.connected ? c.name : std::string(c.name) + " " + dvl_tr("(disconnected)");
        // The "###" suffix makes the GUID the ImGui id, so the disconnected suffix or two pads
        // with one name do not change or clash row identities.
        label += "###pad";
        label += c.guid;
        // The extra !taken guard ignores a click on a disabled row.
        if (ImGui::Selectable(label.c_str(), selected, taken ? ImGuiSelectableFlags_Disabled : 0) && !taken) {
            launcher_set_player_device(m, p, 2, c.id, c.name, c.guid);
            after_pad_chosen(m, p);
        }
    }
    if (count == 0) ImGui::Selectable(dvl_tr("(no gamepad connected)"), false, ImGuiSelectableFlags_Disabled);
}
