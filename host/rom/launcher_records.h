// The two fixed-layout records the host and the launcher exchange, and the
// launcher's row of known dumps. The launcher addresses launcher_settings
// fields by byte offset (its config.ini import table), so every offset below
// is part of the format. Bytes named reserved_* belong to the launcher.
#pragma once
#include <cstddef>
#include <cstdint>

struct mod_provider;

// The player's settings, filled by launcher_describe and read back by
// launcher_settings_apply. 11,184 bytes.
struct launcher_settings {
    int32_t output_method;            // 0
    int32_t window_scale;             // 4
    int32_t fullscreen;               // 8
    int32_t ignore_aspect_ratio;      // 12
    int32_t linear_filtering;         // 16
    uint8_t reserved_20[8];
    int32_t audio_on;                 // 28
    int32_t audio_rate;               // 32
    int32_t volume;                   // 36
    int32_t input_source[8];          // 40: 0 none, 1 keyboard, 2 gamepad
    int32_t deadzone_percent[8];      // 72: all eight equal
    int32_t skip_launcher;            // 104
    int32_t zero_108;                 // 108: always 0
    uint8_t reserved_112[544];
    int32_t display_aspect;           // 656: 0 4:3, 1 8:7, 2 1:1
    uint8_t reserved_660[4];
    int32_t renderer_index;           // 664
    uint8_t reserved_668[6444];
    int32_t netplay_match;            // 7112: non-zero when a match is recorded
    uint8_t reserved_7116[2240];
    int32_t rewind_depth;             // 9356
    int32_t rewind_interval;          // 9360
    uint8_t reserved_9364[64];
    char shader_path[512];            // 9428
    int32_t fmv_filter;               // 9940: 1..4
    int32_t vsync_mode;               // 9944: 1 on, 2 off, 3 adaptive
    int32_t patch_enabled;            // 9948
    char patch_path[512];             // 9952
    char patch_source_path[512];      // 10464: the file the launch path was made from
    char patched_sha1_text[41];       // 10976
    char patched_crc_text[9];         // 11017
    uint8_t reserved_11026[2];
    int32_t rewind_on;                // 11028
    int32_t disc_number;              // 11032: 1-based, 0 none
    int32_t stylus;                   // 11036: negative off
    int32_t frame_blend;              // 11040
    int32_t run_ahead;                // 11044
    uint8_t reserved_11048[64];
    int32_t pad_device[8];            // 11112: instance id + 1, 0 any
    uint8_t reserved_11144[40];
};

static_assert(sizeof(launcher_settings) == 11184, "launcher_settings is 11,184 bytes");
static_assert(offsetof(launcher_settings, output_method) == 0);
static_assert(offsetof(launcher_settings, window_scale) == 4);
static_assert(offsetof(launcher_settings, fullscreen) == 8);
static_assert(offsetof(launcher_settings, ignore_aspect_ratio) == 12);
static_assert(offsetof(launcher_settings, linear_filtering) == 16);
static_assert(offsetof(launcher_settings, audio_on) == 28);
static_assert(offsetof(launcher_settings, audio_rate) == 32);
static_assert(offsetof(launcher_settings, volume) == 36);
static_assert(offsetof(launcher_settings, input_source) == 40);
static_assert(offsetof(launcher_settings, deadzone_percent) == 72);
static_assert(offsetof(launcher_settings, skip_launcher) == 104);
static_assert(offsetof(launcher_settings, zero_108) == 108);
static_assert(offsetof(launcher_settings, display_aspect) == 656);
static_assert(offsetof(launcher_settings, renderer_index) == 664);
static_assert(offsetof(launcher_settings, netplay_match) == 7112);
static_assert(offsetof(launcher_settings, rewind_depth) == 9356);
static_assert(offsetof(launcher_settings, rewind_interval) == 9360);
static_assert(offsetof(launcher_settings, shader_path) == 9428);
static_assert(offsetof(launcher_settings, vsync_mode) == 9944);
static_assert(offsetof(launcher_settings, patch_enabled) == 9948);
static_assert(offsetof(launcher_settings, patched_crc_text) == 11017);
static_assert(offsetof(launcher_settings, rewind_on) == 11028);
static_assert(offsetof(launcher_settings, frame_blend) == 11040);
static_assert(offsetof(launcher_settings, run_ahead) == 11044);
static_assert(offsetof(launcher_settings, pad_device) == 11112);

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
    int32_t launcher_u32_a;                      // 56
    int32_t players;                             // 60
    int32_t launcher_u32_b;                      // 64
    uint8_t reserved_68[20];
    const char* sram_path_text;                  // 88: null in game
    const char* console_name;                    // 96
    const char* theme_key;                       // 104
    const char* config_path;                     // 112: null for "config.ini"
    uint8_t reserved_120[8];
    int32_t pad_variant_feature;                 // 128
    int32_t pad_variant_choice;                  // 132
    uint8_t reserved_136[12];
    int32_t window_size_feature;                 // 148
    int32_t renderer_feature;                    // 152: 1
    int32_t supersampling_feature;               // 156
    uint8_t reserved_160[32];
    int32_t bios_feature;                        // 192
    uint8_t reserved_196[4];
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
    uint8_t reserved_1176[24];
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
static_assert(offsetof(launcher_config, launcher_u32_a) == 56);
static_assert(offsetof(launcher_config, players) == 60);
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

// Flags and pointers a console profile places by offset; the offset must lie
// inside the record.
void launcher_config_set_i32(launcher_config* config, size_t offset, int32_t value);
int32_t launcher_config_get_i32(const launcher_config* config, size_t offset);
void launcher_config_set_pointer(launcher_config* config, size_t offset, const void* value);
