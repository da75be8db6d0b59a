// Reading config.ini and config.local.ini into g_config and the binding
// tables.
#pragma once
#include <cstdint>

#include "host/config/host_config.h"

// A [KeyMap] / [GamepadMap] row: a name for a run of host commands.
struct keymap_row {
    const char* name;
    uint16_t first_command;
    uint16_t count;
};
constexpr int keymap_row_count = 30;
extern const keymap_row keymap_rows[keymap_row_count];

// Pad buttons: Back 4, Guide 5, Start 6, L3 7, R3 8, L1/Lb 9, R1/Rb 10,
// DpadUp..DpadRight 11..14, L2 15, R2 16, A 0, B 1, X 2, Y 3.
extern const uint8_t pad_default_buttons[12];

// Defaults, then path (null: "config.ini"), then "config.local.ini" when it
// opens, then the default bindings of what neither file bound. Returns 1
// when the main file could be read. While the settings are not kept
// (config_owner.h) neither file is read. The binding loads below skip them
// then too.
int config_load(const char* path);
// Sets every setting to its default value (the bindings are untouched).
void config_set_defaults();
// Parses one file at an include depth; 1 when it could be read.
int config_parse_file(const char* path, int depth);
// One key of a section (numbered as config_parse_file numbers them);
// 1 accepted, 0 refused.
int config_parse_key(int section, const char* key, const char* value);

// Re-reads only the [KeyMap] or the [GamepadMap] tables of the file and of
// config.local.ini, then adds that table's defaults.
void key_bindings_load(const char* path);
void pad_bindings_load(const char* path);
// Binds each player's default pad buttons unless it has bindings of its own.
void pad_bindings_defaults();

// Key-table code of a key text such as "Shift+F1" or "Keypad +"; 0 when the
// name is unknown.
uint16_t key_code_parse(const char* text);
