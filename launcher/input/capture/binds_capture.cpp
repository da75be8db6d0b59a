/*
 * Routes SDL events to the active capture and turns the right one into a binding, and keeps
 * gamepad players matched to connected pads. binds_capture_event is the entry point: Escape
 * cancels, Backspace clears, then the camera, armed binding or hotkey capture takes the event,
 * with armed pad captures going through pad_event and key captures through key_capture_event. Each
 * binding goes either straight into the settings through launcher_capture_store_* or through the
 * profile's binds_set_* calls with a 1-based player. binds_capture_frame adds what polled pad
 * state shows, and the autoassign and remember functions fill player devices from the binds_pads()
 * list and, for psx, its input file.
 */
#include "launcher/input/capture/binds_capture.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/options/binding_capture.h"
#include "launcher/core/options/player_input.h"
#include "launcher/input/consoles/nes_bindings.h"
#include "launcher/input/hotkeys.h"
#include "launcher/input/launcher_binds.h"
#include "launcher/input/snes/snes_gamepad.h"
#include "launcher/input/store/pad_code.h"
#include "launcher/input/store/pad_layouts.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/input/store/text_file.h"

namespace {

// SDL axis values run from -32768 to 32767; a motion binds only at a magnitude of 20000 or more,
// so small movements bind nothing.
constexpr int axis_threshold = 20000;
// Size of the pad lists read from binds_pads(); pads beyond the first 16 are not seen.
constexpr int max_pads = 16;

bool profile_is(const launcher_model* m, const char* id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// Clamps the model's player into 0..launcher_max_players-1 (-1 gives 0) so it can index the
// per-player arrays.
int current_player(const launcher_model* m) {
    return m->player < 0 ? 0 : m->player >= launcher_max_players ? launcher_max_players - 1 : m->player;
}

// In capture-all mode one binding moves on to the next input; otherwise the capture ends.
void next_or_stop(launcher_model* m) {
    if (m->capture_all) launcher_capture_next(m);
    else launcher_capture_stop(m);
}

// The current player's pad: its pad id, else the connected pad with its
// GUID; 0 when unknown.
int32_t own_pad(const launcher_model* m) {
    const int p = current_player(m);
    // A stored pad id wins; an id of 0 counts as unknown.
    if (m->pad_index[p]) return m->pad_index[p];
    // Only a player on source 2 (gamepad) with a saved GUID is looked up among the connected pads.
    if (m->settings.input_source[p] != 2 || !m->settings.pad_guid[p][0]) return 0;
    binds_pad pads[max_pads];
    const int count = binds_pads().list(pads, max_pads);
    for (int i = 0; i < count; i++)
        if (std::strcmp(pads[i].guid, m->settings.pad_guid[p]) == 0) return pads[i].instance_id;
    return 0;
}

// Whether an event of this pad may bind: the own pad only when known;
// without one, strict profiles take none and the others any.
bool pad_counts(const launcher_model* m, int32_t which) {
    const int32_t own = own_pad(m);
    if (own) return which == own;
    return !(profile_is(m, "psx") || profile_is(m, "n64"));
}

// Chooses the store: a shortcut capture in the settings view, or direct mode, writes the code into
// the settings; otherwise two-slot profiles write the captured slot and others their single key,
// with the player passed 1-based. Code 0 unbinds.
void bind_key(launcher_model* m, int code, bool direct) {
    const int p = current_player(m);
    const int input = m->capture_input;
    if ((m->capture_shortcut && m->settings_bindings) || direct) {
        launcher_capture_store_key(m, code);
    } else if (m->profile->key_slots >= 2 && profile_is(m, "n64")) {
        // An unbound slot is "none" in input.cfg.
        binds_set_key_n64_slot(m, p + 1, input, m->capture_slot, code ? 1 : 0, code ? code : -1);
    } else if (m->profile->key_slots >= 2) {
        binds_set_key(m, p + 1, input, m->capture_slot, code);
    } else {
        binds_set_key_simple(m, p + 1, input, code);
    }
}

// Button releases get past the first check only so that the wait for an idle pad can end on them;
// they never bind.
void pad_event(launcher_model* m, const SDL_Event* e, bool direct) {
    const bool button_down = e->type == SDL_CONTROLLERBUTTONDOWN;
    const bool button_up = e->type == SDL_CONTROLLERBUTTONUP;
    const bool axis = e->type == SDL_CONTROLLERAXISMOTION;
    if (!button_down && !button_up && !axis) return;
    // The instance id sits in caxis for motion and in cbutton for buttons.
    const int32_t which = axis ? e->caxis.which : e->cbutton.which;

    if (m->capture_shortcut && m->settings_bindings) {
        if (button_down) {
            const int button = e->cbutton.button;
            // The pad's held buttons plus this one; more than one bit set (mask & (mask - 1)
            // non-zero) makes a combination stored as 1000 + mask, so buttons 0 and 4 give mask 17
            // and code 1017.
            uint32_t mask = binds_pads().buttons_down(which);
            if (button < 32) mask |= 1u << button;
            if (mask & (mask - 1)) {
                launcher_capture_store_pad(m, int32_t(1000 + mask));
                launcher_capture_stop(m);
            } else if (pad_button_name(button) != "select") {
                launcher_capture_store_pad(m, launcher_binding_code(m, m->capture_input, button));
                launcher_capture_stop(m);
            }
        } else if (axis && std::abs(int(e->caxis.value)) >= axis_threshold) {
            // Axis codes are 100 + 2 × axis, plus 1 for the positive side: axis 2 gives 105 when
            // pushed positive and 104 when negative.
            launcher_capture_store_pad(m, 100 + 2 * e->caxis.axis + (e->caxis.value > 0 ? 1 : 0));
            launcher_capture_stop(m);
        }
        return;
    }

    // During this wait nothing binds; the flag clears once the pad that counts (the own pad, else
    // any pad outside psx and n64) is idle.
    if (m->capture_all_pad) {
        const bool strict = profile_is(m, "psx") || profile_is(m, "n64");
        const int32_t own = own_pad(m);
        const bool from_own = own ? which == own : !strict;
        if (from_own && binds_pads().idle(which)) m->capture_all_pad = 0;
        return;
    }
    if (!pad_counts(m, which)) return;
    const int p = current_player(m);
    const int input = m->capture_input;
    const bool psx = profile_is(m, "psx");
    if (button_down) {
        const int button = e->cbutton.button;
        if (psx) {
            // For psx the D-pad is buttons 11 to 14: inputs 0 to 3 take only their own D-pad
            // button (input 2 only button 13), and every other input refuses the D-pad.
            const bool dpad = button >= 11 && button <= 14;
            if (input <= 3 ? button != 11 + input : dpad) return;
        }
        // Direct codes store button + 1, so button 0 is stored as 1 and 0 stays the cleared value
        // that Backspace stores.
        if (direct) launcher_capture_store_pad(m, button + 1);
        else binds_set_button(m, p + 1, input, 1, button, 0);
        next_or_stop(m);
    } else if (axis) {
        const int value = e->caxis.value;
        if (std::abs(value) < axis_threshold) return;
        // psx takes axes 0 to 3 only for inputs 16 to 23; higher axes bind to any input.
        if (psx && e->caxis.axis <= 3 && !(input >= 16 && input <= 23)) return;
        if (direct) launcher_capture_store_pad(m, 100 + 2 * e->caxis.axis + (value >= 0 ? 1 : 0));
        else binds_set_button(m, p + 1, input, 2, e->caxis.axis, value < 0 ? -1 : 1);
        next_or_stop(m);
    }
}

// Mouse buttons 1 to 5 bind only on two-slot profiles with capture_mouse set, as 512 + button
// (button 3 gives 515); other mouse presses are swallowed without ending the capture.
void key_capture_event(launcher_model* m, const SDL_Event* e, bool direct) {
    if (e->type == SDL_MOUSEBUTTONDOWN) {
        const int button = e->button.button;
        if (m->profile->key_slots >= 2 && m->capture_mouse && button >= 1 && button <= 5) {
            binds_set_key(m, current_player(m) + 1, m->capture_input, m->capture_slot, 512 + button);
            next_or_stop(m);
        }
        return;
    }
    if (e->type != SDL_KEYDOWN) return;
    // Key repeats are dropped in capture-all mode, so a held key does not also fill the following
    // inputs.
    if (m->capture_all && e->key.repeat) return;
    bind_key(m, e->key.keysym.scancode, direct);
    next_or_stop(m);
}

}  // namespace

// Returns false only when the model, event or profile is missing or no capture is active; past
// that point every event is taken.
bool binds_capture_event(launcher_model* m, const SDL_Event* e) {
    if (!m || !e || !m->profile) return false;
    if (!m->capture_armed && !m->capture_hotkey && !m->capture_camera) return false;
    // direct is off for psx, whose pad bindings then go through binds_set_button.
    const bool direct = m->settings_bindings && !profile_is(m, "psx");
    // Escape cancels all three kinds of capture at once.
    if (e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_ESCAPE) {
        launcher_capture_stop(m);
        launcher_capture_hotkey_stop(m);
        launcher_capture_camera_stop(m);
        return true;
    }
    if (e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_BACKSPACE) {
        // Repeats are swallowed so that holding Backspace clears a single binding.
        if (e->key.repeat) return true;
        if (m->capture_camera) {
            nes_camera_set_model(m, m->capture_camera_key, 0);
            launcher_capture_camera_stop(m);
        } else if (m->capture_hotkey) {
            hotkey_set(m, m->capture_hotkey_index, 0, 0);
            launcher_capture_hotkey_stop(m);
        } else if (m->capture_pad) {
            if (m->capture_shortcut || direct) launcher_capture_store_pad(m, 0);
            else binds_set_button(m, current_player(m) + 1, m->capture_input, 0, 0, 0);
            next_or_stop(m);
        } else {
            if (m->capture_shortcut || direct) launcher_capture_store_key(m, 0);
            else bind_key(m, 0, false);
            next_or_stop(m);
        }
        return true;
    }
    if (m->capture_camera) {
        // Only a key press sets the camera key; every other event is swallowed while it waits.
        if (e->type == SDL_KEYDOWN) {
            nes_camera_set_model(m, m->capture_camera_key, e->key.keysym.scancode);
            launcher_capture_camera_stop(m);
        }
        return true;
    }
    if (m->capture_armed) {
        if (m->capture_pad) pad_event(m, e, direct);
        else key_capture_event(m, e, direct);
        return true;
    }
    if (e->type == SDL_KEYDOWN) {
        const int scancode = e->key.keysym.scancode;
        // Modifier keys alone (left Ctrl through right GUI) are swallowed, so the hotkey waits for
        // the main key and records the modifiers held with it.
        if (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) return true;
        hotkey_set(m, m->capture_hotkey_index, e->key.keysym.sym, e->key.keysym.mod);
        launcher_capture_hotkey_stop(m);
    }
    return true;
}

void binds_capture_frame(launcher_model* m) {
    // Runs only for an armed pad capture, since it reads pad state rather than events.
    if (!m || !m->profile || !m->capture_armed || !m->capture_pad) return;
    const int32_t pad = own_pad(m);
    // An unknown pad holds nothing, so the wait ends.
    if (m->capture_all_pad && (!pad || binds_pads().idle(pad))) m->capture_all_pad = 0;
    if (m->capture_all_pad || !profile_is(m, "psx") || !pad) return;
    const int input = m->capture_input;
    if (input < 0 || input > 3) return;
    const int button = 11 + input;  // D-pad up, down, left, right
    // Nothing binds until the D-pad button of the current input is held on the player's own pad.
    if (!(binds_pads().buttons_down(pad) & (1u << button))) return;
    binds_set_button(m, current_player(m) + 1, input, 1, button, 0);
    next_or_stop(m);
}

// Covers players 0 and 1 only. The first loop gives a gamepad player without a GUID the first
// listed pad that has a GUID and is not the other player's, then applies that pad's saved profile;
// the second loop takes the shown name from the saved profile's Name, else from the matching
// connected pad, which then also gives the pad id.
void snes_pads_autoassign(launcher_model* m, const binds_pad* pads, int count) {
    // A null list is accepted only with a count of 0, when the loops do not run.
    if (!m || !profile_is(m, "snes") || (count > 0 && !pads)) return;
    for (int p = 0; p < 2; p++) {
        if (m->settings.input_source[p] != 2 || m->settings.pad_guid[p][0]) continue;
        const int other = 1 - p;
        const bool other_on_pad = m->settings.input_source[other] == 2 && m->settings.pad_guid[other][0];
        for (int i = 0; i < count; i++) {
            if (!pads[i].guid[0]) continue;
            if (other_on_pad && std::strcmp(pads[i].guid, m->settings.pad_guid[other]) == 0) continue;
            launcher_set_player_device(m, p, 2, pads[i].instance_id, pads[i].name, pads[i].guid);
            snes_profile_apply(m, p + 1);
            break;
        }
    }
    for (int p = 0; p < 2; p++) {
        if (m->settings.input_source[p] != 2 || !m->settings.pad_guid[p][0]) continue;
        char name[64];
        if (snes_profile_get(m->settings.pad_guid[p], "Name", name, sizeof name)) {
            text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], name);
            continue;
        }
        for (int i = 0; i < count; i++) {
            if (std::strcmp(pads[i].guid, m->settings.pad_guid[p]) != 0) continue;
            text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], pads[i].name);
            m->pad_index[p] = pads[i].instance_id;
            break;
        }
    }
}

namespace {

// An empty name or the generic "Gamepad" counts as no name.
bool usable_name(const char* name) { return name && name[0] && std::strcmp(name, "Gamepad") != 0; }

// Whether a gamepad player other than p (among the first `players`) uses guid.
bool guid_in_use(const launcher_model* m, int p, const char* guid, int players) {
    for (int other = 0; other < players && other < launcher_max_players; other++)
        if (other != p && m->settings.input_source[other] == 2 && !std::strcmp(m->settings.pad_guid[other], guid))
            return true;
    return false;
}

const binds_pad* pad_with_guid(const binds_pad* pads, int count, const char* guid) {
    for (int i = 0; i < count; i++)
        if (!std::strcmp(pads[i].guid, guid)) return &pads[i];
    return nullptr;
}

}  // namespace

// For each gamepad player among launcher_player_count, first fills a missing device, then brings
// its name and pad id in line with the connected pads and the stored entry.
void psx_pads_autoassign(launcher_model* m, const binds_pad* pads, int count) {
    if (!m || !profile_is(m, "psx") || (count > 0 && !pads)) return;
    const char* path = input_ini_path_psx();
    const int players = launcher_player_count(m);
    for (int p = 0; p < players && p < launcher_max_players; p++) {
        if (m->settings.input_source[p] != 2) continue;
        if (!m->settings.pad_guid[p][0]) {
            if (count > 0) {
                const binds_pad* chosen = nullptr;
                for (int i = 0; i < count && !chosen; i++)
                    if (pads[i].guid[0] && !guid_in_use(m, p, pads[i].guid, players)) chosen = &pads[i];
                // When every connected pad is in use or has no GUID, the first pad is shared.
                if (!chosen) chosen = &pads[0];
                launcher_set_player_device(m, p, 2, chosen->instance_id, chosen->name, chosen->guid);
            } else {
                char guid[40], name[64];
                // With nothing connected, the devices remembered in the psx input file are tried
                // in order, and the first not in use is taken with pad id 0.
                for (int n = 0; psx_map_device_at(path, n, guid, sizeof guid, name, sizeof name); n++) {
                    if (guid_in_use(m, p, guid, players)) continue;
                    const std::string shown = usable_name(name) ? name : device_display_fallback(guid);
                    launcher_set_player_device(m, p, 2, 0, shown.c_str(), guid);
                    break;
                }
            }
            // Still no device: nothing to name for this player.
            if (!m->settings.pad_guid[p][0]) continue;
        }
        const char* guid = m->settings.pad_guid[p];
        const bool custom = psx_map_has_flag(path, guid) != 0;
        const binds_pad* live = pad_with_guid(pads, count, guid);
        char stored[64];
        psx_map_device_name(path, guid, stored, sizeof stored);
        // Disconnected: the stored name if usable, else the current name if usable, else one made
        // from the GUID; the pad id is reset to 0.
        if (!live) {
            if (usable_name(stored)) text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], stored);
            else if (!usable_name(m->pad_device_name[p]))
                text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], device_display_fallback(guid).c_str());
            m->pad_index[p] = 0;
            continue;
        }
        m->pad_index[p] = live->instance_id;
        // A custom-flagged entry keeps its stored name; otherwise a usable live name that differs
        // is shown and written back, so the file is written only when the name changes.
        if (custom) {
            if (stored[0]) text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], stored);
        } else if (usable_name(live->name) && std::strcmp(m->pad_device_name[p], live->name) != 0) {
            text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], live->name);
            psx_map_set_device(path, guid, live->name, -1);
        }
    }
}

// Walks every player slot, not only launcher_player_count, giving a GUID-less gamepad player the
// first connected pad no lower-numbered player holds (else the first pad), then writes one entry
// per gamepad player.
void psx_pads_remember(launcher_model* m, const binds_pad* pads, int count) {
    if (!m || !profile_is(m, "psx") || (count > 0 && !pads)) return;
    const char* path = input_ini_path_psx();
    for (int p = 0; p < launcher_max_players; p++) {
        if (m->settings.input_source[p] != 2) continue;
        if (!m->settings.pad_guid[p][0] && count > 0) {
            const binds_pad* chosen = nullptr;
            for (int i = 0; i < count && !chosen; i++) {
                bool used = false;
                for (int earlier = 0; earlier < p; earlier++)
                    used |= m->settings.input_source[earlier] == 2 && !std::strcmp(m->settings.pad_guid[earlier], pads[i].guid);
                if (!used) chosen = &pads[i];
            }
            if (!chosen) chosen = &pads[0];
            launcher_set_player_device(m, p, 2, chosen->instance_id, chosen->name, chosen->guid);
        }
        if (!m->settings.pad_guid[p][0]) continue;
        const char* guid = m->settings.pad_guid[p];
        const int custom = psx_map_has_flag(path, guid);
        std::string name;
        if (custom) {
            char stored[64];
            psx_map_device_name(path, guid, stored, sizeof stored);
            // Custom entries keep their stored name, falling back to one made from the GUID when
            // it is empty.
            name = stored[0] ? stored : device_display_fallback(guid);
        } else {
            name = usable_name(m->pad_device_name[p]) ? m->pad_device_name[p] : device_display_fallback(guid);
            // A connected pad with a name overrides the current one and updates the model's name
            // and pad id too.
            if (const binds_pad* live = pad_with_guid(pads, count, guid); live && live->name[0]) {
                name = live->name;
                text_copy(m->pad_device_name[p], sizeof m->pad_device_name[p], live->name);
                m->pad_index[p] = live->instance_id;
            }
        }
        // The deadzone is clamped into 0..100 before writing: 130 writes 100, -5 writes 0.
        const int deadzone = m->settings.deadzone[p] < 0 ? 0 : m->settings.deadzone[p] > 100 ? 100 : m->settings.deadzone[p];
        psx_map_set_entry(path, guid, name.c_str(), custom, deadzone);
    }
}

// Only snes and psx assign pads, from one list of up to max_pads read per call.
void binds_pads_autoassign(launcher_model* m) {
    if (!m || !m->profile) return;
    const bool snes = profile_is(m, "snes"), psx = profile_is(m, "psx");
    if (!snes && !psx) return;
    binds_pad pads[max_pads];
    const int count = binds_pads().list(pads, max_pads);
    if (snes) snes_pads_autoassign(m, pads, count);
    else psx_pads_autoassign(m, pads, count);
}

void binds_pads_remember(launcher_model* m) {
    if (!m || !profile_is(m, "psx")) return;
    binds_pad pads[max_pads];
    const int count = binds_pads().list(pads, max_pads);
    psx_pads_remember(m, pads, count);
}
