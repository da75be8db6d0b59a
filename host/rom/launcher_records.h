// The two fixed-layout records the host and the launcher exchange, and the
// launcher's row of known dumps. The launcher addresses launcher_settings
// fields by byte offset (its config.ini import table), so every offset below
// is part of the format. Bytes named reserved_* are unused gaps that keep the
// host's fixed offsets in place.
#pragma once
#include <cstddef>
#include <cstdint>

#include "launcher/core/host_probe_records.h"
#include "launcher/netplay/provider/netplay_provider.h"

// Fixes the byte layout of the two records the host and the launcher share, launcher_settings and
// launcher_config. A static_assert checks the size and every named field's offset, so any change
// that moves a field stops the build. launcher_describe fills both records, the launcher reads the
// config and edits the settings, and launcher_settings_apply reads the settings back. The config
// also carries the known_dump rows, the host's callbacks, the battery_file_ops table that returns
// battery_action_code values, and the mod provider table. Console profiles set flags by offset
// through the accessors at the end, which drop writes past the record's end.
struct mod_provider;

// The player's settings, filled by launcher_describe and read back by
// launcher_settings_apply. 11,184 bytes.
struct launcher_settings {
    // Copied back to g_config.output_method, narrowed to 8 bits.
    int32_t output_method;                  // 0: 0 SDL, 1 SDL-Software, 2 OpenGL
    // describe_settings shows an unset scale of 0 as 2; the value is narrowed to 8 bits on the way
    // back.
    int32_t window_scale;                   // 4: 1..8
    int32_t fullscreen;                     // 8: 0 off, 1 borderless, 2 exclusive
    // Any nonzero value is read back as true, here and in the other on/off fields.
    int32_t ignore_aspect_ratio;            // 12
    int32_t linear_filter;                  // 16
    // Pads bytes 20..27 so audio_enabled starts at 28.
    uint8_t reserved_20[8];
    int32_t audio_enabled;                  // 28
    // Narrowed to 16 bits when copied back to g_config.audio_freq, so 48000 fits but nothing above
    // 65535 does.
    int32_t sample_rate;                    // 32: Hz
    // launcher_settings_apply clamps it to 0..100 before use.
    int32_t volume;                         // 36: 0..100
    // launcher_settings_apply skips any value outside 0..2, and players 2 and up at or beyond the
    // configured player count.
    int32_t input_source[8];                // 40: 0 none, 1 keyboard, 2 gamepad
    // Only deadzone[0] is read back; the percent is converted from and to the host's value with
    // 32767 as 100 percent.
    int32_t deadzone[8];                    // 72: percent; the host writes all eight equal
    int32_t skip_launcher;                  // 104
    // launcher_settings_apply does not read it back.
    int32_t msu1_enabled;                   // 108: the host writes 0: MSU-1 comes from the mods
    char msu1_dir[512];                     // 112
    int32_t pad_variant_ids[8];             // 624: 1 analog, 2 digital by default
    // Values outside 0..2 are shown and applied as 0; the value is applied only when the
    // descriptor offers the aspect option.
    int32_t aspect_index;                   // 656: the host's display aspect: 0 4:3, 1 8:7, 2 1:1
    int32_t window_width;                   // 660
    // Filled from renderer_config_index and handed back to renderer_request_apply.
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
    // 512 bytes, like every path field here: 511 characters plus the terminator.
    char bios_path[512];                    // 704: empty = none
    // Two cards of 512 bytes: 1216 + 1024 = 2240, where memcard_enabled starts.
    char memcard_path[2][512];              // 1216
    int32_t memcard_enabled[2];             // 2240
    char audio_device[128];                 // 2248: empty = system default
    // Four paths of 512 bytes: 2376 + 2048 = 4424.
    char pak_rom_path[4][512];              // 2376
    // The same shape again: 4424 + 2048 = 6472, the start of pak_state.
    char pak_save_path[4][512];             // 4424
    int32_t pak_state[4];                   // 6472: > 0 inserted, 0 inserted when a ROM is set, < 0 removed
    int32_t mouse_enabled;                  // 6488
    float mouse_sensitivity;                // 6492: 0.01..0.5
    int32_t mouse_invert_x;                 // 6496
    int32_t mouse_invert_y;                 // 6500
    // Three entries: 6504 + 12 = 6516.
    int32_t mouse_buttons[3];               // 6504: action index or -1
    int32_t integer_scaling;                // 6516
    int32_t hd_textures;                    // 6520
    char hd_pack_dir[512];                  // 6524
    int32_t aspect_lock;                    // 7036
    // 64 bytes: 7040 + 64 = 7104, followed by eight reserved bytes.
    char player_name[64];                   // 7040: UTF-8
    // Keeps netplay_session at 7112.
    uint8_t reserved_7104[8];
    // Its size comes from the netplay provider header; the assert that pad_guid starts at 7360
    // holds it to 248 bytes.
    struct netplay_session netplay_session;        // 7112: the agreed match; the host reads its active word
    // Eight texts of 40 bytes: 7360 + 320 = 7680.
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
    // Eight players by 24 codes of 4 bytes: 7744 + 768 = 8512.
    int32_t key_codes[8][24];               // 7744: SDL scancodes, 0 unbound
    // The same shape: 8512 + 768 = 9280.
    int32_t pad_codes[8][24];               // 8512: pad_code values
    int32_t fast_forward_speed;             // 9280: in steps
    int32_t shortcut_keys[8];               // 9284
    // 9316 + 32 = 9348, where eight reserved bytes begin.
    int32_t shortcut_pads[8];               // 9316
    uint8_t reserved_9348[8];
    // Written only when the descriptor offers rewind; launcher_settings_apply ignores values of 0
    // or below, as it does for rewind_interval.
    int32_t rewind_depth;                   // 9356
    int32_t rewind_interval;                // 9360
    // 64 bytes keep shader_path at 9428.
    uint8_t reserved_9364[64];
    // Filled from g_config.shader. It is read back as at most 511 bytes with a terminator added,
    // and an empty path clears the shader.
    char shader_path[512];                  // 9428: empty = none
    int32_t fmv_filter;                     // 9940: 1..4
    // describe_settings maps g_config.vsync 1, 0 and any other value to 1, 2 and 3; apply maps 2
    // to 0, 3 to 2 and everything else to 1.
    int32_t vsync_mode;                     // 9944: 1 on, 2 off, 3 adaptive
    int32_t patch_enabled;                  // 9948
    char patch_path[512];                   // 9952
    char patch_source_path[512];            // 10464: the file the launch path was made from
    // 40 hex digits plus a terminator: 10976 + 41 = 11017.
    char patched_sha1_text[41];             // 10976
    // 8 hex digits plus a terminator: 11017 + 9 = 11026; the two reserved bytes after it realign
    // rewind_enabled at 11028.
    char patched_crc_text[9];               // 11017
    uint8_t reserved_11026[2];
    // Read and written only when the descriptor offers rewind.
    int32_t rewind_enabled;                 // 11028
    int32_t disc_number;                    // 11032: 1-based, 0 none
    int32_t stylus;                         // 11036: negative off
    int32_t frame_blend;                    // 11040
    // Copied back to g_config.run_ahead as given.
    int32_t run_ahead;                      // 11044: 0..4 frames
    char renderer_id[64];                   // 11048
    // Read only for players whose source is 2 (gamepad); the host's pad_source_ids entry is 0 for
    // every other player.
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
    // Ends at 11180 + 4 = 11184, the record's size, so there is no tail padding.
    int32_t ff_toggle_mode;                 // 11180: 0 hold, 1 toggle
};

// The total is pinned too, so a field added at the end fails the build until this number changes.
static_assert(sizeof(launcher_settings) == 11184, "launcher_settings is 11,184 bytes");
// Each assert below pins one field to the offset in its comment; changing a field's size or order
// moves every later field and trips the next field's assert.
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
// A char array needs no alignment, so the odd offset 11017 is valid.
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
    // The catalog row's label, borrowed.
    const char* name;
    // From the catalog row; the host's matcher treats null and empty alike as no digest.
    const char* sha256_text;  // hex, or null or empty
    const char* sha1_text;
    const char* crc32_text;
    // Filled by known_dump_matches against the bound game.
    int32_t accepted;         // nonzero: this dump plays the game
    // The catalog row's note, borrowed, not copied.
    const char* note;         // appended when identified as this dump but not accepted
};
// Four 8-byte pointers fill 0..31, accepted sits at 32, and four padding bytes put note at 40: 48
// bytes in all.
static_assert(sizeof(known_dump) == 48);
static_assert(offsetof(known_dump, accepted) == 32);
static_assert(offsetof(known_dump, note) == 40);

// The host's callbacks. Every one is optional; the launcher tests each
// before calling it. Buffers come with their sizes.
using launcher_close_fn = void (*)(int reason);
using disc_info_callback = int (*)(const char* game_path, disc_info* info);
using sbi_callback = int (*)(const char* disc_path, const char* sbi_path, char* out_path, int out_size,
                             char* error, int error_size);
using memcard_probe_callback = int (*)(const char* card_path, memcard_probe_result* result);
using pak_probe_callback = int (*)(const char* rom_path, const char* save_path, pak_info* info);
using bios_verify_callback = int (*)(const char* bios_path, bios_check_result* result);
using bios_verify_game_callback = int (*)(void* user, const char* bios_path, const char* game_path,
                                          bios_check_result* result);
using selection_changed_callback = void (*)(void* user, const char* rom_path, const char* bios_path);
using disc_set_changed_callback = void (*)(void* user, const char* const* disc_paths, int count,
                                           const char* bios_path);
// Describes a file the launcher did not recognise: the data after the
// copier header; nonzero with a text.
using identify_callback = int (*)(void* user, const uint8_t* data, size_t size, char* text, size_t text_size);

// Job callbacks run on the launcher's worker thread and report progress
// through the given function with the job block.
struct launcher_job;
using job_progress_fn = void (*)(launcher_job* job, float fraction, const char* text);
using prepare_callback = int (*)(const char* input_path, char* output_path, int output_size, char* error,
                                 int error_size);
using job_callback = int (*)(const char* input_path, char* output_path, int output_size, char* error,
                             int error_size, job_progress_fn progress, launcher_job* job);
using bios_prepare_callback = int (*)(const char* bios_path, char* error, int error_size,
                                      job_progress_fn progress, launcher_job* job);
using toolchain_ready_callback = int (*)();
using toolchain_ensure_callback = int (*)(int mode, const char* zip_path, char* error, int error_size,
                                          job_progress_fn progress, launcher_job* job);
using toolchain_update_callback = int (*)(char* installed, int installed_size, char* available,
                                          int available_size);
using toolchain_missing_text_callback = const char* (*)();
using netplay_view_callback = void (*)(int active);

// What an action on a battery file came to.
enum battery_action_code : int32_t {
    // action_code also returns this for any outcome it does not name.
    battery_action_failed = 0,   // the save is unchanged
    battery_action_done = 1,
    // The bridge returns this itself when the game file has no battery file: an image it cannot
    // plan, or one without battery RAM.
    battery_action_refused = 2,  // nothing touched: the file brought, or the battery file, is not one to act on
    battery_action_changed = 3,  // nothing touched: the game's battery file is no longer the one shown
};

// The host's battery files, for the save row of a game whose battery save
// file depends on the game file (the SNES host's shared save.srm and the
// images' own files). All run on the launcher's UI thread.
struct battery_file_ops {
    // The battery file the game at rom_path loads and saves: nonzero with
    // its path; 0 when the file cannot be started or has no battery RAM.
    int (*file_of)(const char* rom_path, char* path, int path_size);
    // Import and clear choose the battery file again and act only while it
    // is shown_path; both return a battery_action_code with a sentence for
    // the player in told. Import writes source as the game writes a save
    // when it is a file the game would load (its battery RAM's size);
    // clear keeps the save as .bak first.
    int (*import)(const char* rom_path, const char* shown_path, const char* source_path, char* told,
                  int told_size);
    // The bridge's clear hands over to battery_file_clear once the battery file is known.
    int (*clear)(const char* rom_path, const char* shown_path, char* told, int told_size);
};

// What the game offers, written by launcher_describe and the console
// profile; the launcher only reads it (the job installation fills the job
// fields). Every pointer is borrowed for the launcher's run. Flags are i32,
// nonzero when set. The host's fields keep their fixed offsets; the console
// profiles set the flags at 56..196, 336, 340, 668, 672, 744..792, 872, 908
// and 1196 by offset. 1,280 bytes.
struct launcher_config {
    // The bound descriptor's display_name.
    const char* title;                              // 0: null: "Unknown Game"
    // Points into the bridge's 64-byte static buffer, which stays valid until the next describe
    // rewrites it.
    const char* region_label;                       // 8: "(%s)", null without a region
    // Together with has_expected_crc32, this comes from the parsed descriptor digests; the flag is
    // the parse's valid bit.
    uint32_t expected_crc32;                        // 16
    int32_t has_expected_crc32;                     // 20
    // Points into the bridge's static digests; the count is 1 only when the parse succeeded, and
    // otherwise 0 with a null pointer.
    const uint8_t* expected_sha256;                 // 24: expected_sha256_count digests of 32 bytes
    uint64_t expected_sha256_count;                 // 32
    // The descriptor's alias list; its count is 0 whenever the list is null.
    const char* const* expected_sha1;               // 40: hex texts
    uint64_t expected_sha1_count;                   // 48
    // The SNES and Genesis profiles set it to 1; launcher_describe then overwrites it with the
    // descriptor's own value.
    int32_t shared_deadzone;                        // 56: SNES, Genesis
    // The descriptor's player count, raised to 1 when below; the GBA, Game Boy and DS profiles
    // write 1 at this offset.
    int32_t player_count;                           // 60: 1 on handhelds
    int32_t msu1_feature;                           // 64
    // Pads bytes 68..71 so the pointer at 72 stays 8-byte aligned.
    uint8_t reserved_68[4];
    const char* msu1_patch_text;                    // 72
    const char* msu1_patch_path;                    // 80
    // The descriptor's save path, given only outside the game.
    const char* save_path;                          // 88: null in game
    const char* console_name;                       // 96
    // Null for the SNES, Master System and Virtual Boy profiles and for an unknown id.
    const char* theme_key;                          // 104
    // The bridge always names a path, "config.ini" when none is given.
    const char* config_ini_path;                    // 112: null for "config.ini"
    const char* keybinds_path;                      // 120
    int32_t pad_variant_feature;                    // 128: PlayStation, Genesis
    int32_t pad_variant_choice;                     // 132: PlayStation, Genesis
    int32_t default_pad_variant;                    // 136: 0..2
    int32_t controller_paks;                        // 140
    // The PlayStation profile writes 0 at this offset, which clears every bit of the mask.
    uint32_t aspect_mask;                           // 144
    int32_t window_size_feature;                    // 148
    // Also among the offsets the PlayStation, Nintendo 64 and NES profiles set to 1.
    int32_t renderer_feature;                       // 152: always 1
    int32_t supersampling_feature;                  // 156
    int32_t antialiasing_feature;                   // 160
    int32_t texture_filter_feature;                 // 164
    // Set to 1 by the GBA, Game Boy Color and Game Boy profiles, and to 0 by the PlayStation
    // profile.
    int32_t screen_model_feature;                   // 168: the Game Boys
    int32_t presentation_target_feature;            // 172
    uint8_t reserved_176[8];                        // the PlayStation profile clears 176
    int32_t hq_spu_feature;                         // 184
    uint8_t reserved_188[4];
    // Set to 1 by the PlayStation, GBA and DS profiles.
    int32_t bios_feature;                           // 192
    int32_t skip_fmv_feature;                       // 196
    // "Disc" for PlayStation, "ROM" for every other profile and for an unknown id.
    const char* media_noun;                         // 200
    const char* rom_cfg_name;                       // 208: null or empty: "rom.cfg"
    const char* cover_image;                        // 216
    const char* icon;                               // 224
    const char* assets_dir;                         // 232
    const char* const* language_names;              // 240
    // Either the descriptor's own list or the bridge's three built-in names, with aspect_count to
    // match.
    const char* const* aspect_names;                // 248
    int32_t aspect_count;                           // 256
    int32_t language_count;                         // 260
    int32_t aspect_experimental;                    // 264
    uint8_t reserved_268[4];
    const char* const* audio_device_names;          // 272
    // From the renderer list initialised during describe, with renderer_count.
    const char* const* renderer_names;              // 280
    int32_t renderer_count;                         // 288: names and ids
    int32_t audio_device_count;                     // 292
    const char* const* renderer_ids;                // 296
    const char* renderer_hint;                      // 304
    int32_t pak_slot_limit;                         // 312
    int32_t mouse_feature;                          // 316
    int32_t integer_scaling_feature;                // 320
    uint8_t reserved_324[4];
    const char* password_text_path;                 // 328
    int32_t hd_textures_feature;                    // 336: NES
    int32_t zapper_feature;                         // 340: NES
    const char* password_label;                     // 344
    const char* password_save_path;                 // 352
    const char* password_hint;                      // 360
    int32_t password_save_size;                     // 368
    int32_t password_offset;                        // 372
    int32_t solar_feature;                          // 376
    int32_t aspect_lock_feature;                    // 380
    int32_t gyro_feature;                           // 384
    int32_t sharp_scaling_feature;                  // 388
    int32_t affine_smoothing_feature;               // 392
    uint8_t reserved_396[4];
    const char* const* screen_layout_names;         // 400
    int32_t screen_layout_count;                    // 408
    int32_t assist_mode;                            // 412
    const char* assist_mode_text;                   // 416
    const char* credits_text;                       // 424
    int32_t identity_section;                       // 432
    uint8_t reserved_436[4];
    const char* player_name_note;                   // 440
    int32_t default_shortcut_keys[8];               // 448
    // Null in game. Outside it, this is the bridge's table, whose functions look the battery file
    // up again on every call.
    const battery_file_ops* battery_files;          // 480: null: save_path is the file
    // The copy from hd_mode7_wrap_provider, valid until the next wrap.
    const mod_provider* mods;                       // 488: the wrapped provider table
    int32_t default_shortcut_pads[8];               // 496
    int32_t fast_forward_min;                       // 528
    int32_t fast_forward_max;                       // 532
    int32_t fast_forward_step;                      // 536
    int32_t patch_feature;                          // 540
    const char* patch_hint;                         // 544
    const char* patch_cache_dir;                    // 552
    const char* patch_expected_sha1;                // 560: hex; empty means any
    const disc_set_entry* disc_rows;                // 568
    int32_t disc_row_count;                         // 576
    uint8_t reserved_580[4];
    const char* const* netplay_display_sizes;       // 584
    int32_t netplay_display_size_count;             // 592: 0..16
    uint8_t reserved_596[4];
    const char* const* game_file_patterns;          // 600
    int32_t game_file_pattern_count;                // 608
    uint8_t reserved_612[4];
    const char* game_file_description;              // 616
    const char* bios_required_name;                 // 624
    const char* const* bios_file_patterns;          // 632
    int32_t bios_file_pattern_count;                // 640
    uint8_t reserved_644[4];
    const char* bios_file_description;              // 648
    int32_t no_cfg_files;                           // 656
    // 656 + 4 = 660; these eight bytes keep rewind_feature at 668.
    uint8_t reserved_660[8];
    // The descriptor's rewind_offered, assigned after the console profile runs.
    int32_t rewind_feature;                         // 668
    int32_t vsync_feature;                          // 672: always 1
    uint8_t reserved_676[4];
    const char* const* internal_res_names;          // 680
    const int32_t* internal_res_values;             // 688
    const char* aspect_label;                       // 696
    const char* aspect_hint;                        // 704
    int32_t internal_res_count;                     // 712
    uint8_t reserved_716[4];
    const char* internal_res_hint;                  // 720
    int32_t render_thread_feature;                  // 728
    uint8_t reserved_732[4];
    const char* const* texture_filter_names;        // 736
    int32_t settings_bindings;                      // 744: DS
    uint8_t reserved_748[4];
    // The DS profile points this at two binding names and sets shortcut_count to 2.
    const char* const* shortcut_names;              // 752: DS: the two stylus bindings
    int32_t shortcut_count;                         // 760: 0..8
    uint8_t reserved_764[4];
    const int32_t* texture_filter_values;           // 768
    // The descriptor's shader_option; while it is 0, launcher_settings_apply leaves the shader
    // unchanged.
    int32_t shader_feature;                         // 776
    int32_t fmv_filter_feature;                     // 780
    // Offsets 784 and 792 each take one 8-byte pointer to a two-field text list.
    uint8_t reserved_784[16];                       // the DS profile's two record pointers
    int32_t texture_filter_count;                   // 800
    int32_t selection_fixed;                        // 804
    int32_t quick_mods;                             // 808
    int32_t chord_shortcut;                         // 812: 1-based, 0 none
    int32_t netplay_feature;                        // 816
    uint8_t reserved_820[4];
    const netplay_provider* netplay;                // 824
    int32_t open_netplay_at_start;                  // 832
    uint8_t reserved_836[4];
    const char* room_address;                       // 840: at most 95 bytes used
    int32_t jobs_present;                           // 848
    int32_t toolchain_feature;                      // 852
    int32_t setup_prepare_step;                     // 856
    int32_t chain_rebuild;                          // 860
    int32_t restart_after_build;                    // 864
    int32_t force_setup;                            // 868
    int32_t stylus_feature;                         // 872: DS
    int32_t generation_required;                    // 876
    const char* generate_label;                     // 880
    int32_t frame_blend_feature;                    // 888: always 1
    int32_t run_ahead_feature;                      // 892: always 1
    // Set to 1 only when the built-in aspect choices are used.
    int32_t display_aspect_feature;                 // 896: gate of the DisplayAspect key
    // Nonzero when describe ran during play; that also withholds the save fields and the code
    // generation setup.
    int32_t in_game;                                // 900
    int32_t ingame_launcher_hotkey;                 // 904
    // The PlayStation profile writes 0 here.
    int32_t scanlines_feature;                      // 908
    const char* generate_hint;                      // 912
    const char* setup_generate_step_label;          // 920
    const char* prepare_progress_text;              // 928
    const char* sources_ready_text;                 // 936
    const char* rebuild_progress_text;              // 944
    const char* build_complete_text;                // 952
    const char* fmv_optimize_progress_text;         // 960
    const char* fmv_optimize_done_text;             // 968
    const char* fmv_timing_progress_text;           // 976
    const char* fmv_timing_done_text;               // 984
    const char* bios_prepare_title;                 // 992
    const char* bios_prepare_hint;                  // 1000
    const char* bios_prepare_label;                 // 1008
    const char* bios_prepare_progress_text;         // 1016
    const char* bios_ready_text;                    // 1024
    disc_info_callback disc_info_fn;                // 1032
    sbi_callback sbi_fn;                            // 1040
    launcher_close_fn close_callback;               // 1048: set by the launcher
    memcard_probe_callback memcard_probe_fn;        // 1056
    pak_probe_callback pak_probe_fn;                // 1064
    bios_verify_callback bios_verify_fn;            // 1072
    bios_verify_game_callback bios_verify_game_fn;  // 1080
    void* bios_user_data;                           // 1088
    selection_changed_callback selection_changed_fn;// 1096
    disc_set_changed_callback disc_set_changed_fn;  // 1104
    void* selection_user_data;                      // 1112
    prepare_callback prepare_fn;                    // 1120
    job_callback prepare_progress_fn;               // 1128
    // Rows the bridge allocates on each describe and frees on the next; the count equals the bound
    // catalog's.
    const known_dump* known_dumps;                  // 1136
    int32_t known_dump_count;                       // 1144
    // From config_settings_kept; when set, launcher_settings_apply prints that the settings hold
    // for this run only before calling WriteConfigFile.
    int32_t config_ini_not_kept;                    // 1148: config.ini is another program's: neither read nor written
    // The descriptor's ROM help text, or the default text when it has none.
    const char* dump_note;                          // 1152: the ROM help text
    // The bridge sets launcher_header_describe here, with null user data.
    identify_callback identify_fn;                  // 1160
    void* identify_user_data;                       // 1168
    job_callback rebuild_fn;                        // 1176
    bios_prepare_callback bios_prepare_fn;          // 1184
    // 1184 + 8 = 1192; these four bytes keep hide_linear_filter at 1196.
    uint8_t reserved_1192[4];
    int32_t hide_linear_filter;                     // 1196: PlayStation
    job_callback fmv_optimize_fn;                   // 1200
    job_callback fmv_timing_fn;                     // 1208
    toolchain_ready_callback toolchain_ready_fn;    // 1216
    toolchain_ensure_callback toolchain_ensure_fn;  // 1224
    toolchain_update_callback toolchain_update_fn;  // 1232
    toolchain_missing_text_callback toolchain_missing_text_fn;// 1240
    netplay_view_callback netplay_view_fn;          // 1248
    const launcher_settings* defaults;              // 1256: factory defaults, null when none
    const char* toolchain_download_blocker;         // 1264: why no download is offered; null: offered
    // Ends at 1272 + 8 = 1280, the record's size.
    const char* rebuild_failure_text;               // 1272: the last deferred rebuild's failure; null: none
};

// The last pointer ends exactly at 1280, so the record has no tail padding.
static_assert(sizeof(launcher_config) == 1280, "launcher_config is 1,280 bytes");
// These asserts also pin the offsets that console profiles write by number; a moved field would
// otherwise take a profile's flag without notice.
static_assert(offsetof(launcher_config, title) == 0);
static_assert(offsetof(launcher_config, region_label) == 8);
static_assert(offsetof(launcher_config, expected_crc32) == 16);
static_assert(offsetof(launcher_config, has_expected_crc32) == 20);
static_assert(offsetof(launcher_config, expected_sha256) == 24);
static_assert(offsetof(launcher_config, expected_sha256_count) == 32);
static_assert(offsetof(launcher_config, expected_sha1) == 40);
static_assert(offsetof(launcher_config, expected_sha1_count) == 48);
static_assert(offsetof(launcher_config, shared_deadzone) == 56);
static_assert(offsetof(launcher_config, player_count) == 60);
static_assert(offsetof(launcher_config, msu1_feature) == 64);
static_assert(offsetof(launcher_config, msu1_patch_text) == 72);
static_assert(offsetof(launcher_config, msu1_patch_path) == 80);
static_assert(offsetof(launcher_config, save_path) == 88);
static_assert(offsetof(launcher_config, console_name) == 96);
static_assert(offsetof(launcher_config, theme_key) == 104);
static_assert(offsetof(launcher_config, config_ini_path) == 112);
static_assert(offsetof(launcher_config, keybinds_path) == 120);
static_assert(offsetof(launcher_config, pad_variant_feature) == 128);
static_assert(offsetof(launcher_config, pad_variant_choice) == 132);
static_assert(offsetof(launcher_config, default_pad_variant) == 136);
static_assert(offsetof(launcher_config, controller_paks) == 140);
static_assert(offsetof(launcher_config, aspect_mask) == 144);
static_assert(offsetof(launcher_config, window_size_feature) == 148);
static_assert(offsetof(launcher_config, renderer_feature) == 152);
static_assert(offsetof(launcher_config, supersampling_feature) == 156);
static_assert(offsetof(launcher_config, antialiasing_feature) == 160);
static_assert(offsetof(launcher_config, texture_filter_feature) == 164);
static_assert(offsetof(launcher_config, screen_model_feature) == 168);
static_assert(offsetof(launcher_config, presentation_target_feature) == 172);
static_assert(offsetof(launcher_config, hq_spu_feature) == 184);
static_assert(offsetof(launcher_config, bios_feature) == 192);
static_assert(offsetof(launcher_config, skip_fmv_feature) == 196);
static_assert(offsetof(launcher_config, media_noun) == 200);
static_assert(offsetof(launcher_config, rom_cfg_name) == 208);
static_assert(offsetof(launcher_config, cover_image) == 216);
static_assert(offsetof(launcher_config, icon) == 224);
static_assert(offsetof(launcher_config, assets_dir) == 232);
static_assert(offsetof(launcher_config, language_names) == 240);
static_assert(offsetof(launcher_config, aspect_names) == 248);
static_assert(offsetof(launcher_config, aspect_count) == 256);
static_assert(offsetof(launcher_config, language_count) == 260);
static_assert(offsetof(launcher_config, aspect_experimental) == 264);
static_assert(offsetof(launcher_config, audio_device_names) == 272);
static_assert(offsetof(launcher_config, renderer_names) == 280);
static_assert(offsetof(launcher_config, renderer_count) == 288);
static_assert(offsetof(launcher_config, audio_device_count) == 292);
static_assert(offsetof(launcher_config, renderer_ids) == 296);
static_assert(offsetof(launcher_config, renderer_hint) == 304);
static_assert(offsetof(launcher_config, pak_slot_limit) == 312);
static_assert(offsetof(launcher_config, mouse_feature) == 316);
static_assert(offsetof(launcher_config, integer_scaling_feature) == 320);
static_assert(offsetof(launcher_config, password_text_path) == 328);
static_assert(offsetof(launcher_config, hd_textures_feature) == 336);
static_assert(offsetof(launcher_config, zapper_feature) == 340);
static_assert(offsetof(launcher_config, password_label) == 344);
static_assert(offsetof(launcher_config, password_save_path) == 352);
static_assert(offsetof(launcher_config, password_hint) == 360);
static_assert(offsetof(launcher_config, password_save_size) == 368);
static_assert(offsetof(launcher_config, password_offset) == 372);
static_assert(offsetof(launcher_config, solar_feature) == 376);
static_assert(offsetof(launcher_config, aspect_lock_feature) == 380);
static_assert(offsetof(launcher_config, gyro_feature) == 384);
static_assert(offsetof(launcher_config, sharp_scaling_feature) == 388);
static_assert(offsetof(launcher_config, affine_smoothing_feature) == 392);
static_assert(offsetof(launcher_config, screen_layout_names) == 400);
static_assert(offsetof(launcher_config, screen_layout_count) == 408);
static_assert(offsetof(launcher_config, assist_mode) == 412);
static_assert(offsetof(launcher_config, assist_mode_text) == 416);
static_assert(offsetof(launcher_config, credits_text) == 424);
static_assert(offsetof(launcher_config, identity_section) == 432);
static_assert(offsetof(launcher_config, player_name_note) == 440);
static_assert(offsetof(launcher_config, default_shortcut_keys) == 448);
// Sits right after the shortcut keys: 448 + 32 = 480.
static_assert(offsetof(launcher_config, battery_files) == 480);
static_assert(offsetof(launcher_config, mods) == 488);
static_assert(offsetof(launcher_config, default_shortcut_pads) == 496);
static_assert(offsetof(launcher_config, fast_forward_min) == 528);
static_assert(offsetof(launcher_config, fast_forward_max) == 532);
static_assert(offsetof(launcher_config, fast_forward_step) == 536);
static_assert(offsetof(launcher_config, patch_feature) == 540);
static_assert(offsetof(launcher_config, patch_hint) == 544);
static_assert(offsetof(launcher_config, patch_cache_dir) == 552);
static_assert(offsetof(launcher_config, patch_expected_sha1) == 560);
static_assert(offsetof(launcher_config, disc_rows) == 568);
static_assert(offsetof(launcher_config, disc_row_count) == 576);
static_assert(offsetof(launcher_config, netplay_display_sizes) == 584);
static_assert(offsetof(launcher_config, netplay_display_size_count) == 592);
static_assert(offsetof(launcher_config, game_file_patterns) == 600);
static_assert(offsetof(launcher_config, game_file_pattern_count) == 608);
static_assert(offsetof(launcher_config, game_file_description) == 616);
static_assert(offsetof(launcher_config, bios_required_name) == 624);
static_assert(offsetof(launcher_config, bios_file_patterns) == 632);
static_assert(offsetof(launcher_config, bios_file_pattern_count) == 640);
static_assert(offsetof(launcher_config, bios_file_description) == 648);
static_assert(offsetof(launcher_config, no_cfg_files) == 656);
static_assert(offsetof(launcher_config, rewind_feature) == 668);
static_assert(offsetof(launcher_config, vsync_feature) == 672);
static_assert(offsetof(launcher_config, internal_res_names) == 680);
static_assert(offsetof(launcher_config, internal_res_values) == 688);
static_assert(offsetof(launcher_config, aspect_label) == 696);
static_assert(offsetof(launcher_config, aspect_hint) == 704);
static_assert(offsetof(launcher_config, internal_res_count) == 712);
static_assert(offsetof(launcher_config, internal_res_hint) == 720);
static_assert(offsetof(launcher_config, render_thread_feature) == 728);
static_assert(offsetof(launcher_config, texture_filter_names) == 736);
static_assert(offsetof(launcher_config, settings_bindings) == 744);
static_assert(offsetof(launcher_config, shortcut_names) == 752);
static_assert(offsetof(launcher_config, shortcut_count) == 760);
static_assert(offsetof(launcher_config, texture_filter_values) == 768);
static_assert(offsetof(launcher_config, shader_feature) == 776);
static_assert(offsetof(launcher_config, fmv_filter_feature) == 780);
static_assert(offsetof(launcher_config, texture_filter_count) == 800);
static_assert(offsetof(launcher_config, selection_fixed) == 804);
static_assert(offsetof(launcher_config, quick_mods) == 808);
static_assert(offsetof(launcher_config, chord_shortcut) == 812);
static_assert(offsetof(launcher_config, netplay_feature) == 816);
static_assert(offsetof(launcher_config, netplay) == 824);
static_assert(offsetof(launcher_config, open_netplay_at_start) == 832);
static_assert(offsetof(launcher_config, room_address) == 840);
static_assert(offsetof(launcher_config, jobs_present) == 848);
static_assert(offsetof(launcher_config, toolchain_feature) == 852);
static_assert(offsetof(launcher_config, setup_prepare_step) == 856);
static_assert(offsetof(launcher_config, chain_rebuild) == 860);
static_assert(offsetof(launcher_config, restart_after_build) == 864);
static_assert(offsetof(launcher_config, force_setup) == 868);
static_assert(offsetof(launcher_config, stylus_feature) == 872);
static_assert(offsetof(launcher_config, generation_required) == 876);
static_assert(offsetof(launcher_config, generate_label) == 880);
static_assert(offsetof(launcher_config, frame_blend_feature) == 888);
static_assert(offsetof(launcher_config, run_ahead_feature) == 892);
static_assert(offsetof(launcher_config, display_aspect_feature) == 896);
static_assert(offsetof(launcher_config, in_game) == 900);
static_assert(offsetof(launcher_config, ingame_launcher_hotkey) == 904);
static_assert(offsetof(launcher_config, scanlines_feature) == 908);
static_assert(offsetof(launcher_config, generate_hint) == 912);
static_assert(offsetof(launcher_config, setup_generate_step_label) == 920);
static_assert(offsetof(launcher_config, prepare_progress_text) == 928);
static_assert(offsetof(launcher_config, sources_ready_text) == 936);
static_assert(offsetof(launcher_config, rebuild_progress_text) == 944);
static_assert(offsetof(launcher_config, build_complete_text) == 952);
static_assert(offsetof(launcher_config, fmv_optimize_progress_text) == 960);
static_assert(offsetof(launcher_config, fmv_optimize_done_text) == 968);
static_assert(offsetof(launcher_config, fmv_timing_progress_text) == 976);
static_assert(offsetof(launcher_config, fmv_timing_done_text) == 984);
static_assert(offsetof(launcher_config, bios_prepare_title) == 992);
static_assert(offsetof(launcher_config, bios_prepare_hint) == 1000);
static_assert(offsetof(launcher_config, bios_prepare_label) == 1008);
static_assert(offsetof(launcher_config, bios_prepare_progress_text) == 1016);
static_assert(offsetof(launcher_config, bios_ready_text) == 1024);
static_assert(offsetof(launcher_config, disc_info_fn) == 1032);
static_assert(offsetof(launcher_config, sbi_fn) == 1040);
static_assert(offsetof(launcher_config, close_callback) == 1048);
static_assert(offsetof(launcher_config, memcard_probe_fn) == 1056);
static_assert(offsetof(launcher_config, pak_probe_fn) == 1064);
static_assert(offsetof(launcher_config, bios_verify_fn) == 1072);
static_assert(offsetof(launcher_config, bios_verify_game_fn) == 1080);
static_assert(offsetof(launcher_config, bios_user_data) == 1088);
static_assert(offsetof(launcher_config, selection_changed_fn) == 1096);
static_assert(offsetof(launcher_config, disc_set_changed_fn) == 1104);
static_assert(offsetof(launcher_config, selection_user_data) == 1112);
static_assert(offsetof(launcher_config, prepare_fn) == 1120);
static_assert(offsetof(launcher_config, prepare_progress_fn) == 1128);
static_assert(offsetof(launcher_config, known_dumps) == 1136);
static_assert(offsetof(launcher_config, known_dump_count) == 1144);
static_assert(offsetof(launcher_config, config_ini_not_kept) == 1148);
static_assert(offsetof(launcher_config, dump_note) == 1152);
static_assert(offsetof(launcher_config, identify_fn) == 1160);
static_assert(offsetof(launcher_config, identify_user_data) == 1168);
static_assert(offsetof(launcher_config, rebuild_fn) == 1176);
static_assert(offsetof(launcher_config, bios_prepare_fn) == 1184);
static_assert(offsetof(launcher_config, hide_linear_filter) == 1196);
static_assert(offsetof(launcher_config, fmv_optimize_fn) == 1200);
static_assert(offsetof(launcher_config, fmv_timing_fn) == 1208);
static_assert(offsetof(launcher_config, toolchain_ready_fn) == 1216);
static_assert(offsetof(launcher_config, toolchain_ensure_fn) == 1224);
static_assert(offsetof(launcher_config, toolchain_update_fn) == 1232);
static_assert(offsetof(launcher_config, toolchain_missing_text_fn) == 1240);
static_assert(offsetof(launcher_config, netplay_view_fn) == 1248);
static_assert(offsetof(launcher_config, defaults) == 1256);
static_assert(offsetof(launcher_config, toolchain_download_blocker) == 1264);
static_assert(offsetof(launcher_config, rebuild_failure_text) == 1272);

// Flags and pointers a console profile places by offset; the offset must lie
// inside the record.
void launcher_config_set_i32(launcher_config* config, size_t offset, int32_t value);
// Reads 0 for an offset past the record, the same as a stored 0.
int32_t launcher_config_get_i32(const launcher_config* config, size_t offset);
// Writes 8 bytes, so the largest offset accepted is 1272.
void launcher_config_set_pointer(launcher_config* config, size_t offset, const void* value);
