// Gamepads and raw joysticks in eight player slots, their buttons, stick and
// triggers turned into host commands, and the two pad gestures.
#pragma once
#include <cstdint>

#include "host/config/host_config.h"

union SDL_Event;
struct _SDL_Joystick;

struct host_pad_slot {
    uint32_t held;        // logical buttons down (bits 0-16)
    int32_t instance;     // SDL joystick instance id, -1 free
    _SDL_Joystick* joystick;  // raw joysticks only
    uint8_t raw;
    uint8_t player;
    uint8_t stick;        // SNES direction bits 0x10 up, 0x20 down, 0x40 left, 0x80 right
    uint16_t latched[pad_button_count];
    int16_t axis_x, axis_y;
};

extern host_pad_slot host_pad_slots[host_max_players];
// Players 1 and 2 in bits 0-11 and 12-23 (SNES order B Y Select Start Up
// Down Left Right A X L R), and one word per player for players 3-8.
extern uint32_t host_padbutton_word;
extern uint16_t host_padbutton_pad_words[host_max_players];
// Set while the rewind filmstrip or the in-game launcher runs.
extern uint8_t pad_commands_suppressed;
// The self-test pad's instance id while it exists, else -1.
extern int32_t pad_selftest_instance;

constexpr int pad_button_l2 = 15;
constexpr int pad_button_r2 = 16;
constexpr int16_t pad_trigger_press = 16000;
constexpr int16_t pad_trigger_release = 12000;

// Slots free, words clear (no SDL calls).
void pads_clear();
void gamepads_enumerate();
void gamepad_open(int device_index);
void raw_joystick_open(int device_index);
// Closes raw joysticks, clears slots and words, enumerates again.
void pads_reset();
// True when the event was a joystick or gamepad event.
bool pad_handle_event(const SDL_Event& event);
host_pad_slot* pad_slot_find(int32_t instance);
void pad_axis_update(host_pad_slot* slot, int axis, int16_t value);
void pad_button_update(host_pad_slot* slot, int button, bool down);
bool pad_slot_reserved(int player, int32_t instance);
// Direction bits of the stick (x, y) for a dead zone (SNES bit values).
uint8_t pad_stick_bits(int32_t x, int32_t y, int32_t deadzone);

struct pad_gesture {
    uint32_t buttons;      // SNES bit order
    uint32_t clicks;       // 128 L3, 256 R3
    uint8_t valid;
    uint8_t was_down;      // fires again only after a release
};
void pad_gesture_parse(pad_gesture* gesture, const char* text, const char* default_text,
                       const char* tag, const char* key);
// Player 1's combined word (keyboard, stick of slot 0, pad buttons) in the
// SNES order; true on the frame the gesture becomes fully held.
bool pad_gesture_fired(pad_gesture* gesture, uint32_t player1_word);
// Player 1's gamepad side: stick bits of slot 0 in SNES order (Up 16 ...).
uint32_t pad_player1_word();
