/*
 * Keeps SDL game controllers open across frames and answers button and idle queries by instance
 * id. pads_open_all is the per-call sync: it lists controllers into the caller's array, opens new
 * ones into the fixed slot table, closes slots no longer listed, and switches gyro reading on or
 * off. The query functions read only what is open in that table.
 */
#include "launcher/shell/pads/launcher_pads.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

launcher_pad_list launcher_pads = {};

namespace {

// A slot is free when handle is null; instance_id alone proves nothing, since free slots hold
// zero.
struct pad_slot {
    uint32_t instance_id;
    SDL_GameController* handle;
    int32_t gyro_enabled;
};

pad_slot slots[launcher_pad_slots];

// Axis values from -7999 to 7999 count as resting, out of SDL's range of -32768 to 32767.
constexpr int idle_axis_limit = 7999;

pad_slot* slot_of(uint32_t instance_id) {
    for (pad_slot& slot : slots)
        if (slot.handle && slot.instance_id == instance_id) return &slot;
    return nullptr;
}

void close_slot(pad_slot& slot) {
    // The gyro is switched off before the handle is closed, then the slot is zeroed to mark it
    // free.
    if (slot.gyro_enabled) SDL_GameControllerSetSensorEnabled(slot.handle, SDL_SENSOR_GYRO, SDL_FALSE);
    SDL_GameControllerClose(slot.handle);
    slot = pad_slot{};
}

void open_into_free_slot(int device_index, const pad_info& entry) {
    for (pad_slot& slot : slots) {
        if (slot.handle) continue;
        SDL_GameController* handle = SDL_GameControllerOpen(device_index);
        // A failed open leaves the pad listed but unopened, and the next pads_open_all tries
        // again.
        if (!handle) return;
        slot = pad_slot{entry.instance_id, handle, 0};
        char* mapping = SDL_GameControllerMapping(handle);
        std::fprintf(stderr, "[launcher] gamepad opened: id=%u name=\"%s\" guid=%s mapping=\"%s\"\n",
                     entry.instance_id, entry.name, entry.guid[0] ? entry.guid : "unknown", mapping ? mapping : "");
        SDL_free(mapping);
        return;
    }
}

void update_gyro(pad_slot& slot, pad_info& entry, bool wanted) {
    if (!wanted) {
        if (slot.gyro_enabled) SDL_GameControllerSetSensorEnabled(slot.handle, SDL_SENSOR_GYRO, SDL_FALSE);
        slot.gyro_enabled = 0;
        return;
    }
    // Enabling takes one call and reading starts on the next, so gyro_valid stays zero from the
    // memset on the call that enables it.
    if (!slot.gyro_enabled) {
        if (SDL_GameControllerHasSensor(slot.handle, SDL_SENSOR_GYRO) &&
            SDL_GameControllerSetSensorEnabled(slot.handle, SDL_SENSOR_GYRO, SDL_TRUE) == 0)
            slot.gyro_enabled = 1;
        return;
    }
    float values[3];
    if (SDL_GameControllerGetSensorData(slot.handle, SDL_SENSOR_GYRO, values, 3) == 0) {
        // Only the third of the three readings is kept.
        entry.gyro = values[2];
        entry.gyro_valid = 1;
    }
}

}  // namespace

int pads_open_all(pad_info* info, int capacity, int gyro_wanted) {
    if (!info || capacity < 1) return 0;
    if (capacity > launcher_pad_slots) capacity = launcher_pad_slots;
    std::memset(info, 0, sizeof(pad_info) * size_t(capacity));
    int listed = 0;
    const int joysticks = SDL_NumJoysticks();
    for (int device = 0; device < joysticks && listed < capacity; ++device) {
        if (!SDL_IsGameController(device)) continue;
        pad_info& entry = info[listed++];
        entry.instance_id = uint32_t(SDL_JoystickGetDeviceInstanceID(device));
        const char* name = SDL_GameControllerNameForIndex(device);
        std::snprintf(entry.name, sizeof entry.name, "%s", name && name[0] ? name : "Gamepad");
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), entry.guid, sizeof entry.guid);
        // A pad already open keeps its slot; a new one takes the first free slot, or stays
        // unopened if none is free.
        if (!slot_of(entry.instance_id)) open_into_free_slot(device, entry);
    }
    for (pad_slot& slot : slots) {
        if (!slot.handle) continue;
        pad_info* entry = nullptr;
        for (int i = 0; i < listed; ++i)
            if (info[i].instance_id == slot.instance_id) entry = &info[i];
        // A slot whose pad is no longer listed, whether unplugged or past capacity, is closed.
        if (!entry) {
            close_slot(slot);
            continue;
        }
        update_gyro(slot, *entry, gyro_wanted != 0);
    }
    return listed;
}

void pads_close_all() {
    for (pad_slot& slot : slots)
        if (slot.handle) close_slot(slot);
}

uint32_t pads_buttons_down(uint32_t instance_id) {
    const pad_slot* slot = slot_of(instance_id);
    if (!slot) return 0;
    uint32_t mask = 0;
    // SDL2 knows buttons 0..SDL_CONTROLLER_BUTTON_MAX-1; the rest of the 26
    // are never down.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < launcher_pad_buttons; ++b)
        if (SDL_GameControllerGetButton(slot->handle, SDL_GameControllerButton(b))) mask |= 1u << b;
    return mask;
}

bool pads_idle(uint32_t instance_id) {
    const pad_slot* slot = slot_of(instance_id);
    // An unknown instance counts as idle.
    if (!slot) return true;
    if (pads_buttons_down(instance_id)) return false;
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        const int value = SDL_GameControllerGetAxis(slot->handle, SDL_GameControllerAxis(a));
        if (value < -idle_axis_limit || value > idle_axis_limit) return false;
    }
    return true;
}
