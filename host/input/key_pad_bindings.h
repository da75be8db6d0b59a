// The key and gamepad binding tables that turn input into host commands.
#pragma once
#include <cstdint>

#include "host/config/host_config.h"

// Adds a key code -> command binding. A code already bound keeps its command
// (result 0), except that the state browser and rewind take a key from a
// slot command and are not displaced by one (result 1, silently).
int key_binding_add(uint16_t key_code, uint16_t command);
// Command for an SDL key code and SDL modifier state, or 0.
uint16_t key_binding_lookup(int32_t sdl_key, uint16_t sdl_modifiers);
// Key-table code of an SDL key code plus modifier bits; 0 when the key code
// cannot be represented.
uint16_t key_code_from_sdl(int32_t sdl_key, uint16_t modifier_bits);
void key_bindings_clear();

// Adds a chord binding to chain (player x 17 + button); chains stay sorted
// with the largest chords first.
void pad_binding_add(int chain, uint32_t chord, uint16_t command);
// Command of the largest chord of the chain whose buttons are all held, or 0.
uint16_t pad_binding_lookup(int chain, uint32_t held);
void pad_bindings_clear();

// True when the left stick (x, y) lies inside the dead zone: x² + y² < d²,
// worked out in 64 bits because a full diagonal overflows 32.
bool pad_stick_in_deadzone(int32_t x, int32_t y, int32_t deadzone);
