#include "launcher/input/capture/pad_list.h"

#include <SDL.h>

#include <cstdlib>

#include "launcher/input/store/text_file.h"

namespace {

int sdl_list(binds_pad* pads, int max) {
    int count = 0;
    const int joysticks = SDL_NumJoysticks();
    for (int i = 0; i < joysticks && count < max; i++) {
        if (!SDL_IsGameController(i)) continue;
        binds_pad& pad = pads[count++];
        pad.instance_id = SDL_JoystickGetDeviceInstanceID(i);
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), pad.guid, sizeof pad.guid);
        const char* name = SDL_GameControllerNameForIndex(i);
        text_copy(pad.name, sizeof pad.name, name ? name : "");
    }
    return count;
}

uint32_t sdl_buttons_down(int32_t instance_id) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(instance_id);
    uint32_t mask = 0;
    if (!pad) return 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; b++)
        if (SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b))) mask |= 1u << b;
    return mask;
}

bool sdl_idle(int32_t instance_id) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(instance_id);
    if (!pad) return true;
    if (sdl_buttons_down(instance_id)) return false;
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; a++)
        if (std::abs(int(SDL_GameControllerGetAxis(pad, SDL_GameControllerAxis(a)))) >= 20000) return false;
    return true;
}

int sdl_gyro(int32_t instance_id, float* reading) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(instance_id);
    if (!pad || !SDL_GameControllerHasSensor(pad, SDL_SENSOR_GYRO)) return 0;
    if (!SDL_GameControllerIsSensorEnabled(pad, SDL_SENSOR_GYRO)) SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_GYRO, SDL_TRUE);
    float data[3] = {0, 0, 0};
    if (SDL_GameControllerGetSensorData(pad, SDL_SENSOR_GYRO, data, 3) != 0) return 0;
    if (reading) *reading = data[1];
    return 1;
}

const binds_pad_source sdl_source = {sdl_list, sdl_buttons_down, sdl_idle, sdl_gyro};
const binds_pad_source* current = &sdl_source;

}  // namespace

void binds_set_pad_source(const binds_pad_source* source) { current = source ? source : &sdl_source; }

const binds_pad_source& binds_pads() { return *current; }
