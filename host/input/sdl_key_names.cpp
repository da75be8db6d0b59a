/*
 * Thin wrappers over SDL's key and scancode name lookups, plus the conversion of an SDL modifier
 * state into the key table's modifier bits.
 */
#include "host/input/sdl_key_names.h"

#include <SDL_keyboard.h>

int32_t sdl_key_from_name(const char* name) {
    // A null or empty name returns 0 without calling SDL.
    return name && name[0] ? (int32_t)SDL_GetKeyFromName(name) : 0;
}

std::string sdl_key_name(int32_t key) { return SDL_GetKeyName((SDL_Keycode)key); }

int sdl_scancode_from_name(const char* name) {
    return name && name[0] ? (int)SDL_GetScancodeFromName(name) : 0;
}

std::string sdl_scancode_name(int scancode) {
    // Scancode 0 and out-of-range values return "" without reaching SDL.
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return "";
    return SDL_GetScancodeName((SDL_Scancode)scancode);
}

int sdl_scancode_count() { return SDL_NUM_SCANCODES; }

uint16_t sdl_key_modifier_bits(int32_t key, uint16_t mods) {
    uint16_t bits = 0;
    // For example, pressing Left Ctrl on its own yields 0, not 0x1000, because the key is its own
    // modifier.
    if ((mods & KMOD_CTRL) && key != SDLK_LCTRL && key != SDLK_RCTRL) bits |= 0x1000;
    if ((mods & KMOD_SHIFT) && key != SDLK_LSHIFT && key != SDLK_RSHIFT) bits |= 0x800;
    if ((mods & KMOD_ALT) && key != SDLK_LALT && key != SDLK_RALT) bits |= 0x400;
    return bits;
}
