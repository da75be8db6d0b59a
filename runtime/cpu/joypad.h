// The controller ports: two ports, each with a standard controller or a
// four-seat multitap. Button words use bit 0 B, 1 Y, 2 Select, 3 Start,
// 4 Up, 5 Down, 6 Left, 7 Right, 8 A, 9 X, 10 L, 11 R.
#pragma once
#include <cstddef>
#include <cstdint>

struct snes_system;
struct state_stream;

// Process-wide controller record (58 bytes, stored byte for byte in states).
struct joypad_state {
    uint16_t seat_buttons[8];
    uint8_t seat_connected[8];
    uint8_t multitap[2];
    uint8_t io_select[2];  // WRIO bit 6 (port 1), bit 7 (port 2)
    uint16_t latched[8];
    uint8_t serial_pos[4];  // port * 2 + (multitap port with io_select 0)
    uint16_t auto_regs[4];  // JOY1..JOY4
    uint8_t auto_valid;
    uint8_t reserved;
};
static_assert(sizeof(joypad_state) == 58);
static_assert(offsetof(joypad_state, seat_connected) == 16);
static_assert(offsetof(joypad_state, multitap) == 24);
static_assert(offsetof(joypad_state, io_select) == 26);
static_assert(offsetof(joypad_state, latched) == 28);
static_assert(offsetof(joypad_state, serial_pos) == 44);
static_assert(offsetof(joypad_state, auto_regs) == 48);
static_assert(offsetof(joypad_state, auto_valid) == 56);

extern joypad_state joypad;

void joypad_set_port(int seat, uint16_t bits);
void joypad_set_seat(int seat, uint16_t bits);
int joypad_seat_count();
// Seat on a port's data line, or -1.
int joypad_seat_index(int port, int line);
bool joypad_multitap_on(int port);
void joypad_set_multitap(int port, bool on);
void joypad_reset();
// Register form: the 16 bits reversed (even register low byte, odd high).
uint16_t joypad_word_to_reg(uint16_t word);

void joypad_auto_read(snes_system* sys);
void joypad_strobe_write(snes_system* sys, uint8_t value);
uint8_t joypad_serial_read(snes_system* sys, int port);
uint8_t joypad_reg_read(snes_system* sys, uint16_t address);
void joypad_wrio_write(snes_system* sys, uint8_t value);
uint8_t joypad_rdio_bits();
void joypad_serialize(state_stream* s);

// SNES_MULTITAP: parses a value into the two ports' multitap choice.
// 1 recognised, 0 empty or missing (nothing changes), -1 not understood.
int joypad_parse_multitap(const char* text, bool* port1, bool* port2);
// Applies an SNES_MULTITAP value to both ports and reports on stderr; an
// empty or missing value changes nothing.
void joypad_apply_multitap(const char* text);
// Reads SNES_MULTITAP once per process and applies it.
void joypad_multitap_from_env();
