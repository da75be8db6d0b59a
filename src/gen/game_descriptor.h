// The game's static record handed by main to the desktop host, and the rows
// of its known-dump list. Texts and pointers may be null; a hook is called
// only when set.
#pragma once
#include <cstddef>
#include <cstdint>

struct game_info;
struct mod_provider;
struct ppu_capture_set;
struct launcher_config;

// One row of the known-dump list. A row names a hash when that text is
// non-empty; hexadecimal texts compare ignoring ASCII case.
struct known_rom {
    const char* label;
    const char* sha256_hex;
    const char* sha1_hex;
    const char* crc32_hex;
    const char* note;
};
static_assert(sizeof(known_rom) == 40, "known_rom is five text pointers");

// Destination rectangle a viewport hook may change.
struct game_viewport_rect {
    int x, y, w, h;
};

using game_spc_player_factory_fn = void* (*)();
using game_mod_provider_factory_fn = const mod_provider* (*)();
using game_hd_capture_fn = ppu_capture_set* (*)();
using game_void_hook_fn = void (*)();
using game_rom_loaded_fn = void (*)(const uint8_t* rom, size_t size);
using game_post_frame_fn = void (*)(uint32_t frame, double seconds_since_start,
                                    double step_seconds, uint32_t audio_rate);
using game_catch_up_fn = int (*)();
using game_raster_size_fn = void (*)(int output_width, int output_height, int* width,
                                     int* height);
using game_frame_fn = void (*)(uint32_t frame);
using game_frame_buffer_fn = void (*)(uint32_t* host_frame_buffer, uint32_t frame);
using game_rasterizer_fn = int (*)(uint32_t* pixels, int pitch_bytes, const uint32_t* ppu_output,
                                   int width, int height, double alpha);
using game_present_rate_fn = double (*)(double display_refresh_hz);
using game_window_width_fn = int (*)(int raster_width);
using game_window_height_fn = int (*)();
using game_viewport_fn = void (*)(int source_width, int source_height, int output_width,
                                  int output_height, game_viewport_rect* destination);
using game_launcher_model_fn = void (*)(launcher_config* config);

struct game_descriptor {
    const char* display_name;          // required
    const char* window_title;          // empty: "%s (Recompiled)"
    const char* launcher_title;        // empty: "%s — Launcher"
    const char* region;
    const char* default_rom;           // a file name
    const char* expected_sha256;       // 64 hexadecimal digits
    const char* expected_crc32;        // 8 hexadecimal digits
    const char* mods_id;               // empty: no mods
    const char* version;               // null: "dev"
    const char* env_prefix;            // second prefix of environment switches
    const char* sram_path_text;        // shown by the launcher
    const char* default_config_text_override;
    const struct game_info* game_info; // required
    int32_t players;                   // 2..8
    int32_t launcher_u32_a;
    int32_t launcher_u32_b;
    double simulation_rate;            // <= 0: 60.098811862
    int32_t native_width;              // < 1: 256
    int32_t native_height;             // < 1: 224
    int32_t widescreen;
    int32_t alternative_keys;
    int32_t aspect_option;
    int32_t shader_option;
    game_spc_player_factory_fn spc_player_factory;
    game_mod_provider_factory_fn mod_provider_factory;
    game_hd_capture_fn hd_capture_hook;
    game_void_hook_fn after_config_hook;
    game_rom_loaded_fn rom_loaded_hook;
    game_void_hook_fn resync_hook;
    game_void_hook_fn pre_frame_hook;
    game_post_frame_fn post_frame_hook;
    game_catch_up_fn catch_up_hook;
    game_raster_size_fn raster_size_hook;
    game_frame_fn frame_hook;
    game_frame_buffer_fn frame_buffer_hook;
    game_rasterizer_fn rasterizer_hook;
    game_present_rate_fn present_rate_hook;
    game_window_width_fn window_width_hook;
    game_window_height_fn window_height_hook;
    game_viewport_fn viewport_hook;
    const char* const* aspect_choices;
    int32_t aspect_choice_count;
    const char* aspect_title;
    const char* aspect_help;
    const char* const* alias_sha1;
    int32_t alias_sha1_count;
    int32_t rewind_offered;
    int32_t ingame_launcher;
    game_launcher_model_fn launcher_model_hook;
    game_void_hook_fn shutdown_hook;
    const known_rom* known_roms;
    int32_t known_rom_count;
    const char* rom_help_text;
    game_frame_buffer_fn frame_buffer_hook2;
};
