// The few SDL keyboard calls the host's settings need: names of keys and
// scancodes, and the modifier bits of a key event.
#pragma once
#include <cstdint>
#include <string>

// SDL key code for a key name ("Return", "Keypad +", "x"); 0 when unknown.
int32_t sdl_key_from_name(const char* name);
// SDL's name of a key code; "" when it has none.
std::string sdl_key_name(int32_t key);
// SDL scancode for a scancode name ("Right Shift", "Z"); 0 when unknown.
int sdl_scancode_from_name(const char* name);
// SDL's name of a scancode; "" when it has none.
std::string sdl_scancode_name(int scancode);
// Number of scancodes SDL knows (size of its keyboard state array).
int sdl_scancode_count();

// Key-table modifier bits (0x1000 Ctrl, 0x800 Shift, 0x400 Alt) of an SDL
// modifier state, leaving out the modifier that the key itself is.
uint16_t sdl_key_modifier_bits(int32_t key, uint16_t sdl_modifiers);
