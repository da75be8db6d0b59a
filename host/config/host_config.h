// The host's settings as read from config.ini / config.local.ini, and the two
// tables that turn keyboard keys and gamepad chords into host commands.
#pragma once
#include <cstdint>
#include <vector>

constexpr int host_max_players = 8;

struct host_config {
    uint32_t window_width, window_height;  // 0 x 0: automatic
    uint8_t new_renderer;
    uint8_t ignore_aspect_ratio;
    uint8_t display_aspect;     // 0 4:3, 1 8:7, 2 1:1
    uint8_t fullscreen;
    uint8_t window_scale;
    uint8_t enable_audio;
    uint8_t linear_filtering;
    uint8_t mode7_enabled;
    uint32_t mode7_scale;       // 1..64
    uint8_t output_method;      // 0 SDL renderer, 1 SDL software, 2 OpenGL
    uint16_t audio_freq;
    uint8_t audio_channels;
    uint16_t audio_samples;
    uint8_t autosave;
    uint8_t no_sprite_limits;
    uint8_t widescreen;
    uint8_t display_perf_in_title;
    uint8_t disable_frame_delay;
    uint8_t skip_launcher;
    uint8_t expose_coverage_mod;
    int32_t coverage_capture;   // -1 not set, 0 off, 1 on
    char player_name[64];
    char rewind_gesture[64];
    char launcher_gesture[64];
    uint8_t frame_blend;
    uint8_t vsync;              // 0 off, 1 on, 2 adaptive
    uint8_t rewind_enabled;
    int32_t rewind_depth, rewind_interval;
    int32_t run_ahead;
    char renderer[32];
    uint32_t volume;            // 0..100
    uint8_t reference_oracle;
    const char* shader;         // null when none; set through config_set_shader
    uint8_t enable_gamepad[host_max_players];
    int32_t source[host_max_players];  // 0 none, 1 keyboard, 2 gamepad
    int32_t gamepad_deadzone;
};

// The one settings record of the program.
extern host_config g_config;
// Set by host commands that change a setting; the file is rewritten at exit.
extern uint8_t config_dirty;

// Replaces the Shader value with a copy of the text (null or "" clears it).
void config_set_shader(const char* path);

// Values set from the game descriptor before config_load.
void config_set_player_count(int count);  // clamped to 2..8
int config_player_count();
void config_use_alternative_keys(int on);
int config_alternative_keys();
void config_offer_launcher_key(int on);
void config_rewind_offered_set(int on);
int config_rewind_offered();

// What the last load found: SourceP<n> given (player index 0..7), and the
// migrations that ask for the file to be rewritten.
int config_source_explicit(int player);
// A source the program wrote to config.ini counts as given from then on.
void config_source_mark_given(int player);
int config_volume_keys_migrated();
int config_deadzone_migrated();

// Keyboard table: key code = SDL key code's low 9 bits, 0x200 for SDL's
// scancode-derived keys, 0x400 Alt, 0x800 Shift, 0x1000 Ctrl.
constexpr uint16_t key_code_scancode_bit = 0x200;
constexpr uint16_t key_code_alt = 0x400;
constexpr uint16_t key_code_shift = 0x800;
constexpr uint16_t key_code_ctrl = 0x1000;
constexpr int key_binding_bucket_count = 255;

struct key_binding_entry {
    uint16_t key_code;
    uint16_t command;
    uint16_t next;  // 1-based, 0 ends the chain
};

struct key_binding {
    std::vector<key_binding_entry> entries;
    uint16_t heads[key_binding_bucket_count];  // 1-based entry index, 0 empty
};

// Gamepad table: one chain per (player x 17 + button), most buttons first.
constexpr int pad_button_count = 17;
constexpr int pad_chain_count = host_max_players * pad_button_count;

struct pad_binding_entry {
    uint32_t chord;  // bit n: pad button n must be held as well
    uint16_t command;
    uint16_t next;
};

struct pad_binding {
    std::vector<pad_binding_entry> entries;
    uint16_t heads[pad_chain_count];
};

extern key_binding g_key_bindings;
extern pad_binding g_pad_bindings;
