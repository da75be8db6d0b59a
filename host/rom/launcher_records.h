// The two fixed-layout records the host and the launcher exchange, and the
// launcher's row of known dumps. The launcher addresses launcher_settings
// fields by byte offset (its config.ini import table), so every offset below
// is part of the format. Bytes named reserved_* are unused gaps that keep the
// host's fixed offsets in place.
#pragma once
#include <cstddef>
#include <cstdint>

#include "launcher/netplay/netplay_provider.h"

struct mod_provider;

// The player's settings, filled by launcher_describe and read back by
// launcher_settings_apply. 11,184 bytes.
struct launcher_settings {
    int32_t output_method;                  // 0: 0 SDL, 1 SDL-Software, 2 OpenGL
    int32_t window_scale;                   // 4: 1..8
    int32_t fullscreen;                     // 8: 0 off, 1 borderless, 2 exclusive
    int32_t ignore_aspect_ratio;            // 12
    int32_t linear_filter;                  // 16
    uint8_t reserved_20[8];
    int32_t audio_enabled;                  // 28
    int32_t sample_rate;                    // 32: Hz
    int32_t volume;                         // 36: 0..100
    int32_t input_source[8];                // 40: 0 none, 1 keyboard, 2 gamepad
    int32_t deadzone[8];                    // 72: percent; the host writes all eight equal
    int32_t skip_launcher;                  // 104
    int32_t msu1_enabled;                   // 108: the host writes 0: MSU-1 comes from the mods
    char msu1_dir[512];                     // 112
    int32_t pad_variant_ids[8];             // 624: 1 analog, 2 digital by default
    int32_t aspect_index;                   // 656: the host's display aspect: 0 4:3, 1 8:7, 2 1:1
    int32_t window_width;                   // 660
    int32_t renderer_index;                 // 664: 0 = the first choice
    int32_t supersampling;                  // 668: 1..4
    int32_t antialiasing;                   // 672: 0, 2, 4, 8
    int32_t texture_filter;                 // 676
    int32_t screen_model;                   // 680
    int32_t frame_interpolation;            // 684
    int32_t presentation_target;            // 688: frames per second, 0 = display refresh
    int32_t hq_spu;                         // 692
    int32_t skip_fmvs;                      // 696
    int32_t language_index;                 // 700
    char bios_path[512];                    // 704: empty = none
    char memcard_path[2][512];              // 1216
    int32_t memcard_enabled[2];             // 2240
    char audio_device[128];                 // 2248: empty = system default
    char pak_rom_path[4][512];              // 2376
    char pak_save_path[4][512];             // 4424
    int32_t pak_state[4];                   // 6472: > 0 inserted, 0 inserted when a ROM is set, < 0 removed
    int32_t mouse_enabled;                  // 6488
    float mouse_sensitivity;                // 6492: 0.01..0.5
    int32_t mouse_invert_x;                 // 6496
    int32_t mouse_invert_y;                 // 6500
    int32_t mouse_buttons[3];               // 6504: action index or -1
    int32_t integer_scaling;                // 6516
    int32_t hd_textures;                    // 6520
    char hd_pack_dir[512];                  // 6524
    int32_t aspect_lock;                    // 7036
    char player_name[64];                   // 7040: UTF-8
    uint8_t reserved_7104[8];
    struct netplay_session netplay_session;        // 7112: the agreed match; the host reads its active word
    char pad_guid[8][40];                   // 7360: SDL joystick GUID text, empty when none
    float gyro_sensitivity;                 // 7680: 0.25..4
    int32_t sharp_scaling;                  // 7684
    int32_t affine_smoothing;               // 7688
    char solar_postal_code[16];             // 7692
    char solar_country[8];                  // 7708
    int32_t solar_fixed;                    // 7716: 0 live level, 1 fixed level
    int32_t solar_level;                    // 7720: 0..8
    int32_t solar_irradiance;               // 7724: W/m^2, 300..1200; 0 unset
    int32_t screen_layout;                  // 7728
    int32_t psx_multitap;                   // 7732
    int32_t psx_multitap_analog;            // 7736
    int32_t assist_tools_enabled;           // 7740
    int32_t key_codes[8][24];               // 7744: SDL scancodes, 0 unbound
    int32_t pad_codes[8][24];               // 8512: pad_code values
    int32_t fast_forward_speed;             // 9280: in steps
    int32_t shortcut_keys[8];               // 9284
    int32_t shortcut_pads[8];               // 9316
    uint8_t reserved_9348[8];
    int32_t rewind_depth;                   // 9356
    int32_t rewind_interval;                // 9360
    uint8_t reserved_9364[64];
    char shader_path[512];                  // 9428: empty = none
    int32_t fmv_filter;                     // 9940: 1..4
    int32_t vsync_mode;                     // 9944: 1 on, 2 off, 3 adaptive
    int32_t patch_enabled;                  // 9948
    char patch_path[512];                   // 9952
    char patch_source_path[512];            // 10464: the file the launch path was made from
    char patched_sha1_text[41];             // 10976
    char patched_crc_text[9];               // 11017
    uint8_t reserved_11026[2];
    int32_t rewind_enabled;                 // 11028
    int32_t disc_number;                    // 11032: 1-based, 0 none
    int32_t stylus;                         // 11036: negative off
    int32_t frame_blend;                    // 11040
    int32_t run_ahead;                      // 11044: 0..4 frames
    char renderer_id[64];                   // 11048
    int32_t pad_index_plus1[8];             // 11112: the connected gamepad's index + 1, 0 = not set
    int32_t scanlines;                      // 11144
    int32_t scanline_strength;              // 11148: 1..100
    int32_t netplay_display_size;           // 11152
    int32_t internal_res;                   // 11156
    int32_t zapper_mouse_setting;           // 11160: 1 on, -1 off
    int32_t zapper_crosshair_setting;       // 11164: 1 on, -1 off
    int32_t render_thread;                  // 11168
    int32_t present_thread;                 // 11172
    int32_t smooth_motion;                  // 11176
    int32_t ff_toggle_mode;                 // 11180: 0 hold, 1 toggle
};

static_assert(sizeof(launcher_settings) == 11184, "launcher_settings is 11,184 bytes");
static_assert(offsetof(launcher_settings, output_method) == 0);
static_assert(offsetof(launcher_settings, window_scale) == 4);
static_assert(offsetof(launcher_settings, fullscreen) == 8);
static_assert(offsetof(launcher_settings, ignore_aspect_ratio) == 12);
static_assert(offsetof(launcher_settings, linear_filter) == 16);
static_assert(offsetof(launcher_settings, audio_enabled) == 28);
static_assert(offsetof(launcher_settings, sample_rate) == 32);
static_assert(offsetof(launcher_settings, volume) == 36);
static_assert(offsetof(launcher_settings, input_source) == 40);
static_assert(offsetof(launcher_settings, deadzone) == 72);
static_assert(offsetof(launcher_settings, skip_launcher) == 104);
static_assert(offsetof(launcher_settings, msu1_enabled) == 108);
static_assert(offsetof(launcher_settings, msu1_dir) == 112);
static_assert(offsetof(launcher_settings, pad_variant_ids) == 624);
static_assert(offsetof(launcher_settings, aspect_index) == 656);
static_assert(offsetof(launcher_settings, window_width) == 660);
static_assert(offsetof(launcher_settings, renderer_index) == 664);
static_assert(offsetof(launcher_settings, supersampling) == 668);
static_assert(offsetof(launcher_settings, antialiasing) == 672);
static_assert(offsetof(launcher_settings, texture_filter) == 676);
static_assert(offsetof(launcher_settings, screen_model) == 680);
static_assert(offsetof(launcher_settings, frame_interpolation) == 684);
static_assert(offsetof(launcher_settings, presentation_target) == 688);
static_assert(offsetof(launcher_settings, hq_spu) == 692);
static_assert(offsetof(launcher_settings, skip_fmvs) == 696);
static_assert(offsetof(launcher_settings, language_index) == 700);
static_assert(offsetof(launcher_settings, bios_path) == 704);
static_assert(offsetof(launcher_settings, memcard_path) == 1216);
static_assert(offsetof(launcher_settings, memcard_enabled) == 2240);
static_assert(offsetof(launcher_settings, audio_device) == 2248);
static_assert(offsetof(launcher_settings, pak_rom_path) == 2376);
static_assert(offsetof(launcher_settings, pak_save_path) == 4424);
static_assert(offsetof(launcher_settings, pak_state) == 6472);
static_assert(offsetof(launcher_settings, mouse_enabled) == 6488);
static_assert(offsetof(launcher_settings, mouse_sensitivity) == 6492);
static_assert(offsetof(launcher_settings, mouse_invert_x) == 6496);
static_assert(offsetof(launcher_settings, mouse_invert_y) == 6500);
static_assert(offsetof(launcher_settings, mouse_buttons) == 6504);
static_assert(offsetof(launcher_settings, integer_scaling) == 6516);
static_assert(offsetof(launcher_settings, hd_textures) == 6520);
static_assert(offsetof(launcher_settings, hd_pack_dir) == 6524);
static_assert(offsetof(launcher_settings, aspect_lock) == 7036);
static_assert(offsetof(launcher_settings, player_name) == 7040);
static_assert(offsetof(launcher_settings, netplay_session) == 7112);
static_assert(offsetof(launcher_settings, pad_guid) == 7360);
static_assert(offsetof(launcher_settings, gyro_sensitivity) == 7680);
static_assert(offsetof(launcher_settings, sharp_scaling) == 7684);
static_assert(offsetof(launcher_settings, affine_smoothing) == 7688);
static_assert(offsetof(launcher_settings, solar_postal_code) == 7692);
static_assert(offsetof(launcher_settings, solar_country) == 7708);
static_assert(offsetof(launcher_settings, solar_fixed) == 7716);
static_assert(offsetof(launcher_settings, solar_level) == 7720);
static_assert(offsetof(launcher_settings, solar_irradiance) == 7724);
static_assert(offsetof(launcher_settings, screen_layout) == 7728);
static_assert(offsetof(launcher_settings, psx_multitap) == 7732);
static_assert(offsetof(launcher_settings, psx_multitap_analog) == 7736);
static_assert(offsetof(launcher_settings, assist_tools_enabled) == 7740);
static_assert(offsetof(launcher_settings, key_codes) == 7744);
static_assert(offsetof(launcher_settings, pad_codes) == 8512);
static_assert(offsetof(launcher_settings, fast_forward_speed) == 9280);
static_assert(offsetof(launcher_settings, shortcut_keys) == 9284);
static_assert(offsetof(launcher_settings, shortcut_pads) == 9316);
static_assert(offsetof(launcher_settings, rewind_depth) == 9356);
static_assert(offsetof(launcher_settings, rewind_interval) == 9360);
static_assert(offsetof(launcher_settings, shader_path) == 9428);
static_assert(offsetof(launcher_settings, fmv_filter) == 9940);
static_assert(offsetof(launcher_settings, vsync_mode) == 9944);
static_assert(offsetof(launcher_settings, patch_enabled) == 9948);
static_assert(offsetof(launcher_settings, patch_path) == 9952);
static_assert(offsetof(launcher_settings, patch_source_path) == 10464);
static_assert(offsetof(launcher_settings, patched_sha1_text) == 10976);
static_assert(offsetof(launcher_settings, patched_crc_text) == 11017);
static_assert(offsetof(launcher_settings, rewind_enabled) == 11028);
static_assert(offsetof(launcher_settings, disc_number) == 11032);
static_assert(offsetof(launcher_settings, stylus) == 11036);
static_assert(offsetof(launcher_settings, frame_blend) == 11040);
static_assert(offsetof(launcher_settings, run_ahead) == 11044);
static_assert(offsetof(launcher_settings, renderer_id) == 11048);
static_assert(offsetof(launcher_settings, pad_index_plus1) == 11112);
static_assert(offsetof(launcher_settings, scanlines) == 11144);
static_assert(offsetof(launcher_settings, scanline_strength) == 11148);
static_assert(offsetof(launcher_settings, netplay_display_size) == 11152);
static_assert(offsetof(launcher_settings, internal_res) == 11156);
static_assert(offsetof(launcher_settings, zapper_mouse_setting) == 11160);
static_assert(offsetof(launcher_settings, zapper_crosshair_setting) == 11164);
static_assert(offsetof(launcher_settings, render_thread) == 11168);
static_assert(offsetof(launcher_settings, present_thread) == 11172);
static_assert(offsetof(launcher_settings, smooth_motion) == 11176);
static_assert(offsetof(launcher_settings, ff_toggle_mode) == 11180);

// A known dump as the launcher lists it.
struct known_dump {
    const char* name;
    const char* sha256_text;  // hex, or null or empty
    const char* sha1_text;
    const char* crc32_text;
    int32_t accepted;         // nonzero: this dump plays the game
    const char* note;         // appended when identified as this dump but not accepted
};
static_assert(sizeof(known_dump) == 48);
static_assert(offsetof(known_dump, accepted) == 32);
static_assert(offsetof(known_dump, note) == 40);

using launcher_close_fn = void (*)(int reason);
using launcher_header_describe_fn = int (*)(void* user, const uint8_t* image, size_t length,
                                            char* buffer, size_t size);

// What the game offers, written by launcher_describe and the console
// profile. 1,200 bytes. The profile also sets i32 flags inside the reserved
// ranges by offset (launcher_config_set_i32).
struct launcher_config {
    const char* title;                           // 0
    const char* region;                          // 8: "(%s)", null without a region
    uint32_t expected_crc32;                     // 16
    int32_t digests_valid;                       // 20
    const uint8_t* expected_sha256;              // 24: 32 bytes, null when not valid
    uint64_t expected_sha256_count;              // 32
    const char* const* alias_sha1;               // 40
    int64_t alias_sha1_count;                    // 48
    int32_t shared_deadzone;                     // 56: the descriptor's launcher_u32_a; 1 on SNES and Genesis
    int32_t player_count;                        // 60: 1 on handhelds
    int32_t launcher_u32_b;                      // 64
    uint8_t reserved_68[20];
    const char* sram_path_text;                  // 88: null in game
    const char* console_name;                    // 96
    const char* theme_key;                       // 104
    const char* config_path;                     // 112: null for "config.ini"
    const char* keybinds_path;                   // 120
    int32_t pad_variant_feature;                 // 128
    int32_t pad_variant_choice;                  // 132
    int32_t default_pad_variant;                 // 136: 0..2
    int32_t controller_paks;                     // 140
    uint32_t aspect_mask;                        // 144
    int32_t window_size_feature;                 // 148
    int32_t renderer_feature;                    // 152: 1
    int32_t supersampling_feature;               // 156
    int32_t antialiasing_feature;                // 160
    int32_t texture_filter_feature;              // 164
    int32_t screen_model_feature;                // 168
    int32_t presentation_target_feature;         // 172
    uint8_t reserved_176[8];
    int32_t hq_spu_feature;                      // 184
    uint8_t reserved_188[4];
    int32_t bios_feature;                        // 192
    int32_t skip_fmv_feature;                    // 196
    const char* media_word;                      // 200
    uint8_t reserved_208[40];
    const char* const* aspect_choices;           // 248
    int32_t aspect_choice_count;                 // 256
    uint8_t reserved_260[20];
    const char* const* renderer_names;           // 280
    int32_t renderer_count;                      // 288
    uint8_t reserved_292[196];
    const mod_provider* mod_provider_table;      // 488
    uint8_t reserved_496[172];
    int32_t rewind_offered;                      // 668
    int32_t flag_672;                            // 672: 1
    uint8_t reserved_676[20];
    const char* aspect_title;                    // 696
    const char* aspect_help;                     // 704
    uint8_t reserved_712[64];
    int32_t shader_option;                       // 776
    uint8_t reserved_780[108];
    int32_t flag_888;                            // 888: 1
    int32_t flag_892;                            // 892: 1
    int32_t builtin_aspect_offered;              // 896
    int32_t in_game;                             // 900
    int32_t ingame_launcher_offered;             // 904
    uint8_t reserved_908[140];
    launcher_close_fn close_callback;            // 1048: set by the launcher
    uint8_t reserved_1056[80];
    const known_dump* known_dumps;               // 1136
    int32_t known_dump_count;                    // 1144
    uint8_t reserved_1148[4];
    const char* rom_help_text;                   // 1152
    launcher_header_describe_fn header_describe; // 1160
    void* header_describe_user;                  // 1168
    const char* rom_cfg_name;                    // 1176: null or empty for "rom.cfg"
    uint8_t reserved_1184[16];
};

static_assert(sizeof(launcher_config) == 1200, "launcher_config is 1,200 bytes");
static_assert(offsetof(launcher_config, title) == 0);
static_assert(offsetof(launcher_config, region) == 8);
static_assert(offsetof(launcher_config, expected_crc32) == 16);
static_assert(offsetof(launcher_config, digests_valid) == 20);
static_assert(offsetof(launcher_config, expected_sha256) == 24);
static_assert(offsetof(launcher_config, expected_sha256_count) == 32);
static_assert(offsetof(launcher_config, alias_sha1) == 40);
static_assert(offsetof(launcher_config, alias_sha1_count) == 48);
static_assert(offsetof(launcher_config, shared_deadzone) == 56);
static_assert(offsetof(launcher_config, player_count) == 60);
static_assert(offsetof(launcher_config, launcher_u32_b) == 64);
static_assert(offsetof(launcher_config, sram_path_text) == 88);
static_assert(offsetof(launcher_config, console_name) == 96);
static_assert(offsetof(launcher_config, theme_key) == 104);
static_assert(offsetof(launcher_config, config_path) == 112);
static_assert(offsetof(launcher_config, pad_variant_feature) == 128);
static_assert(offsetof(launcher_config, pad_variant_choice) == 132);
static_assert(offsetof(launcher_config, window_size_feature) == 148);
static_assert(offsetof(launcher_config, renderer_feature) == 152);
static_assert(offsetof(launcher_config, supersampling_feature) == 156);
static_assert(offsetof(launcher_config, bios_feature) == 192);
static_assert(offsetof(launcher_config, keybinds_path) == 120);
static_assert(offsetof(launcher_config, antialiasing_feature) == 160);
static_assert(offsetof(launcher_config, screen_model_feature) == 168);
static_assert(offsetof(launcher_config, hq_spu_feature) == 184);
static_assert(offsetof(launcher_config, skip_fmv_feature) == 196);
static_assert(offsetof(launcher_config, media_word) == 200);
static_assert(offsetof(launcher_config, aspect_choices) == 248);
static_assert(offsetof(launcher_config, aspect_choice_count) == 256);
static_assert(offsetof(launcher_config, renderer_names) == 280);
static_assert(offsetof(launcher_config, renderer_count) == 288);
static_assert(offsetof(launcher_config, mod_provider_table) == 488);
static_assert(offsetof(launcher_config, rewind_offered) == 668);
static_assert(offsetof(launcher_config, flag_672) == 672);
static_assert(offsetof(launcher_config, aspect_title) == 696);
static_assert(offsetof(launcher_config, aspect_help) == 704);
static_assert(offsetof(launcher_config, shader_option) == 776);
static_assert(offsetof(launcher_config, flag_888) == 888);
static_assert(offsetof(launcher_config, flag_892) == 892);
static_assert(offsetof(launcher_config, builtin_aspect_offered) == 896);
static_assert(offsetof(launcher_config, in_game) == 900);
static_assert(offsetof(launcher_config, ingame_launcher_offered) == 904);
static_assert(offsetof(launcher_config, close_callback) == 1048);
static_assert(offsetof(launcher_config, known_dumps) == 1136);
static_assert(offsetof(launcher_config, known_dump_count) == 1144);
static_assert(offsetof(launcher_config, rom_help_text) == 1152);
static_assert(offsetof(launcher_config, header_describe) == 1160);
static_assert(offsetof(launcher_config, header_describe_user) == 1168);
static_assert(offsetof(launcher_config, rom_cfg_name) == 1176);

// Flags and pointers a console profile places by offset; the offset must lie
// inside the record.
void launcher_config_set_i32(launcher_config* config, size_t offset, int32_t value);
int32_t launcher_config_get_i32(const launcher_config* config, size_t offset);
void launcher_config_set_pointer(launcher_config* config, size_t offset, const void* value);
