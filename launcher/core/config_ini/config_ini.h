// The part of the launcher's settings that the Super Nintendo host keeps in
// its own config.ini: one table maps INI keys to settings fields, read
// before the launcher opens and written back (changed keys only) when it
// closes.
#pragma once
#include <cstddef>
#include <cstdint>

struct launcher_config;
struct launcher_settings;

enum config_ini_kind : int32_t {
    config_ini_integer = 0,
    config_ini_boolean = 1,
    config_ini_text = 2,
    config_ini_output_method = 3,
    config_ini_vsync = 4,
    config_ini_display_aspect = 5,
};

struct config_ini_row {
    const char* section;
    const char* key;
    uint64_t settings_offset;  // of the field in launcher_settings
    uint64_t size;             // of the field, bytes
    int64_t gate;              // offset of an i32 flag in launcher_config that must be set; -1 always
    int32_t kind;              // config_ini_kind
    int32_t min;
    int32_t max;
};

constexpr int config_ini_row_count = 26;
extern const config_ini_row config_ini_map[config_ini_row_count];

// Reads config.ini (the config's path, else "config.ini") into the settings;
// only for the Super Nintendo. A missing file is no error. Another
// program's config.ini (config_ini_not_kept) is neither read nor written.
void config_ini_import(launcher_settings* settings, const launcher_config* config);
// Writes every mapped value that differs from the baseline with ini_set.
// False when a write failed, which is said on standard error (config.ini
// then keeps what it held before that key; later keys are not tried).
bool config_ini_export(const launcher_settings* current, const launcher_settings* baseline,
                       const launcher_config* config);
// Parses one value into its field; an unparsable value changes nothing.
void config_key_parse(const config_ini_row* row, const char* value, launcher_settings* settings);

bool launcher_is_snes(const launcher_config* config);
bool ascii_ieq(const char* a, const char* b);
// Skips leading white space and cuts trailing white space in place.
char* trim_ws(char* text);
