// The launcher's central record: the game description copied from
// launcher_config, the working settings and factory defaults, the selected
// game file and its identity, the disc set, BIOS and job state, the view and
// the action that ends the launcher, the netplay pages' state, the binding
// capture and the binding labels. The model owns only its arrays; every
// pointer is borrowed from the host for one launcher run.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/rom/launcher_records.h"
#include "launcher/core/host_probe_records.h"
#include "launcher/core/system_profile.h"
#include "launcher/netplay/session/netplay_page_state.h"

enum launcher_view : int32_t {
    launcher_view_home = 0,
    launcher_view_settings = 1,
    launcher_view_controller = 2,
    launcher_view_lobby_browser = 3,
    launcher_view_mods = 4,
    launcher_view_assist_tools = 5,
    launcher_view_credits = 6,
    launcher_view_lobby_room = 7,
    launcher_view_netplay_hub = 8,
    launcher_view_netplay_sign_in = 9,
};

// The model's action field. (launcher_action names the window's result
// codes in launcher/shell, which differ.)
enum model_action : int32_t {
    model_action_none = 0,
    model_action_play = 1,     // start the game with the launch path
    model_action_quit = 2,     // quit without playing
    model_action_restart = 3,  // restart into the rebuilt program
};

enum identity_status : int32_t {
    identity_none = 0,
    identity_verified = 1,
    identity_not_verified = 2,
    identity_wrong_dump = 3,
    identity_not_recognised = 4,
    identity_archive = 5,
    identity_unreadable = 6,
};

constexpr int launcher_max_discs = 8;
constexpr int launcher_max_players = 8;
constexpr int launcher_pak_slots = 4;
constexpr int launcher_label_inputs = 24;
constexpr int launcher_camera_keys = 12;
constexpr int launcher_hotkeys = 18;

// Flags are bytes holding 0 or 1. Fields copied from launcher_config bear
// the config field's name.
struct launcher_model {
    // Game description.
    const char* title;         // "Unknown Game" when the config gives none
    const char* region_label;  // empty when none
    const char* console_name;
    const char* rom_cfg_name;
    uint8_t msu1_feature;
    const char* msu1_patch_text;
    const char* msu1_patch_path;
    uint8_t msu1_patch_offer;
    uint8_t msu1_patched;
    uint8_t has_save_path;
    const char* save_path;  // the selected game's battery file with battery_files ("" without one)
    const battery_file_ops* battery_files;
    char battery_file_path[512];  // where save_path points with battery_files
    char save_told[256];          // what the save row's last Import or Clear came to ("" before one)
    uint8_t save_told_warns;      // it was refused or failed, or changed nothing
    uint8_t solar_feature;
    uint8_t in_game;
    uint8_t ingame_launcher_hotkey;
    uint8_t integer_scaling_feature;
    uint8_t hd_textures_feature;
    const char* password_text_path;
    const char* password_label;
    const char* password_save_path;
    const char* password_hint;
    int32_t password_save_size;
    int32_t password_offset;
    char password_text[128];
    uint8_t zapper_feature;
    uint8_t zapper_mouse;
    uint8_t zapper_crosshair;
    uint16_t memcard_blocks[2];  // 15-bit block-use masks
    uint8_t memcard_created[2];
    uint8_t memcard_formatted[2];
    uint8_t memcard_probed[2];

    // Host callbacks and user data.
    disc_info_callback disc_info_fn;
    sbi_callback sbi_fn;
    memcard_probe_callback memcard_probe_fn;
    bios_verify_callback bios_verify_fn;
    bios_verify_game_callback bios_verify_game_fn;
    void* bios_user_data;
    uint8_t no_cfg_files;
    selection_changed_callback selection_changed_fn;
    disc_set_changed_callback disc_set_changed_fn;
    void* selection_user_data;

    // Background jobs: copied only with jobs_present, except the FMV fields.
    prepare_callback prepare_fn;
    job_callback prepare_progress_fn;
    bios_prepare_callback bios_prepare_fn;
    const char* bios_prepare_title;
    const char* bios_prepare_hint;
    const char* bios_prepare_label;
    const char* bios_prepare_progress_text;
    const char* bios_ready_text;
    job_callback rebuild_fn;
    job_callback fmv_optimize_fn;
    job_callback fmv_timing_fn;
    const char* generate_label;
    const char* generate_hint;
    const char* setup_generate_step_label;
    const char* prepare_progress_text;
    const char* sources_ready_text;
    const char* rebuild_progress_text;
    const char* build_complete_text;
    const char* fmv_optimize_progress_text;
    const char* fmv_optimize_done_text;
    const char* fmv_timing_progress_text;
    const char* fmv_timing_done_text;
    uint8_t setup_prepare_step;
    uint8_t chain_rebuild;
    uint8_t restart_after_build;
    uint8_t generation_required;
    uint8_t toolchain_feature;
    toolchain_ready_callback toolchain_ready_fn;
    toolchain_ensure_callback toolchain_ensure_fn;
    toolchain_update_callback toolchain_update_fn;
    const char* toolchain_download_blocker;  // why no download is offered; null: offered
    const char* rebuild_failure_text;        // the last rebuild's failure until the player dismisses it
    uint8_t sources_ready;
    char built_program_path[512];
    uint8_t disc_info_stop;
    const char* cover_image;

    // Cartridge slots and feature lists.
    int32_t pak_slot_limit;  // 0..4
    pak_probe_callback pak_probe_fn;
    struct pak_info pak_info[launcher_pak_slots];
    uint8_t pak_probed[launcher_pak_slots];
    const char* const* audio_device_names;
    int32_t audio_device_count;
    const char* const* renderer_names;
    int32_t renderer_count;
    const char* const* renderer_ids;
    const char* renderer_hint;
    const char* const* internal_res_names;
    const int32_t* internal_res_values;
    int32_t internal_res_count;
    const char* internal_res_hint;
    uint8_t render_thread_feature;
    uint8_t hide_linear_filter;
    uint8_t hide_binds_table;
    uint8_t mouse_feature;
    uint8_t gyro_feature;
    uint8_t sharp_scaling_feature;
    uint8_t affine_smoothing_feature;
    uint8_t frame_blend_feature;
    uint8_t run_ahead_feature;
    uint8_t shader_feature;
    uint8_t netplay_on;
    uint8_t netplay_view_active;
    netplay_view_callback netplay_view_fn;
    const char* const* netplay_display_sizes;
    int32_t netplay_display_size_count;  // 0..16
    uint8_t jobs_present;
    const netplay_provider* netplay;
    const mod_provider* mods;
    int32_t mods_selected_feature;
    int32_t mods_selected_package;
    uint8_t mods_show_packages;
    char mods_search[96];
    char mods_status[256];

    // ROM patch, video and input options.
    uint8_t patch_feature;
    const char* patch_hint;
    const char* patch_cache_dir;
    const char* patch_expected_sha1;
    char patch_status[256];
    char patched_rom_path[512];  // when set, the launch path
    char patched_sha1[41];
    const char* const* aspect_names;
    int32_t aspect_count;
    uint8_t aspect_experimental;
    const char* aspect_label;
    const char* aspect_hint;
    uint8_t aspect_lock_feature;
    const char* const* screen_layout_names;
    int32_t screen_layout_count;
    uint8_t assist_mode;
    const char* assist_mode_text;
    uint8_t stylus_feature;
    uint8_t settings_bindings;
    const char* const* shortcut_names;
    int32_t shortcut_count;  // 0..8
    int32_t chord_shortcut;  // -1 none
    const char* credits_text;
    int32_t fast_forward_min;
    int32_t fast_forward_max;
    int32_t fast_forward_step;
    int32_t default_shortcut_keys[8];
    int32_t default_shortcut_pads[8];
    int32_t player_count;  // 1..8
    uint32_t expected_crc32;
    uint32_t has_expected_crc32;
    const uint8_t* expected_sha256;  // expected_sha256_count digests of 32 bytes
    uint64_t expected_sha256_count;
    const char* const* expected_sha1;
    uint64_t expected_sha1_count;
    const known_dump* known_dumps;
    int32_t known_dump_count;
    const char* dump_note;
    identify_callback identify_fn;
    void* identify_user_data;
    uint8_t pad_variant_feature;
    uint8_t pad_variant_choice;
    int32_t default_pad_variant;  // 0..2
    uint8_t controller_paks;
    uint32_t aspect_mask;
    uint8_t window_size_feature;
    uint8_t renderer_feature;
    uint8_t supersampling_feature;
    uint8_t antialiasing_feature;
    uint8_t texture_filter_feature;
    const char* const* texture_filter_names;
    const int32_t* texture_filter_values;
    int32_t texture_filter_count;
    uint8_t fmv_filter_feature;
    uint8_t screen_model_feature;
    uint8_t scanlines_feature;
    const char* const* game_file_patterns;
    int32_t game_file_pattern_count;
    const char* game_file_description;
    uint8_t presentation_target_feature;
    uint8_t hq_spu_feature;
    uint8_t rewind_feature;
    uint8_t vsync_feature;
    uint8_t skip_fmv_feature;
    uint8_t bios_feature;
    const char* bios_required_name;
    const char* const* bios_file_patterns;
    int32_t bios_file_pattern_count;
    const char* bios_file_description;
    uint8_t shared_deadzone;
    uint8_t identity_section;
    const char* player_name_note;
    const char* media_noun;  // "ROM" by default
    const char* const* language_names;
    int32_t language_count;
    const system_profile* profile;  // never null after initialisation

    // Selected file and identity.
    uint8_t file_selected;
    char file_path[512];
    char file_sha1[41];
    char file_name[128];
    char file_size_text[48];
    uint8_t crc_match;
    uint8_t sha256_match;
    uint8_t sha1_match;
    int32_t identity;  // identity_status
    char file_sha256[65];
    char file_crc32[9];
    char identified_as[128];
    char identity_message[1024];

    // Disc set and disc information.
    const disc_set_entry* disc_rows;
    int32_t disc_count;   // 0..8
    int32_t active_disc;  // -1 without discs
    char disc_paths[launcher_max_discs][512];
    char disc_labels[launcher_max_discs][32];
    char disc_serial[16];
    char disc_region[8];
    int32_t disc_header_ok;
    int32_t disc_status;
    int32_t disc_tracks;
    int32_t disc_toc_ok;
    char disc_toc_id[65];
    char disc_toc_note[160];
    int32_t disc_sbi_status;
    uint8_t selection_fixed;
    const char* assets_dir;
    uint8_t quick_mods;

    // Settings.
    launcher_settings settings;  // the working copy every option changes
    launcher_settings defaults;  // factory defaults when has_defaults
    uint8_t has_defaults;
    uint8_t changes_note;  // settings page: 0 none, 1 changes are saved, 2 config.ini is not kept

    // View, prompts, setup wizard, build tools, BIOS and job progress.
    int32_t view;    // launcher_view
    int32_t action;  // model_action
    int32_t player;  // 0..7
    uint8_t skip_launcher_prompt;
    uint8_t fmv_optimize_prompt;
    uint8_t fmv_timing_prompt;
    uint8_t setup_open;
    uint8_t toolchain_settled;
    uint8_t toolchain_auto_download;
    uint8_t toolchain_ready;
    uint8_t toolchain_update_available;
    uint8_t toolchain_keep_current;
    char toolchain_installed_version[64];
    char toolchain_available_version[64];
    char toolchain_zip_path[512];
    uint8_t bios_usable;
    uint8_t bios_retail;
    uint8_t bios_needs_prepare;
    char bios_message[256];
    uint8_t bios_builtin;
    uint8_t bios_rejected;
    uint8_t bios_switch_prompt;
    char bios_pending_path[512];
    uint8_t play_waits_for_bios;
    uint8_t bios_revert_armed;
    char bios_revert_path[512];
    uint8_t bios_prepare_prompt;
    uint8_t job_busy;
    float job_pulse;     // 0..1
    float job_progress;  // -1: indeterminate
    char job_title[128];
    char job_status[256];
    char job_error[256];

    // The netplay pages' state.
    netplay_page_state netplay_page;

    uint8_t restore_defaults_prompt;
    int32_t pad_index[launcher_max_players];
    char pad_device_name[launcher_max_players][64];  // "Gamepad" when unnamed

    // Binding capture.
    uint8_t capture_armed;
    int32_t capture_input;  // input or shortcut being bound
    int32_t capture_slot;   // 0 primary, 1 alternate key
    uint8_t capture_pad;
    uint8_t capture_all;      // "Map All" runs
    uint8_t capture_all_pad;  // wait for the gamepad's release first
    int32_t capture_step;     // 0..23
    uint8_t capture_mouse;
    uint8_t capture_camera;
    int32_t capture_camera_key;  // 0..11
    uint8_t capture_shortcut;
    uint8_t capture_hotkey;
    int32_t capture_hotkey_index;  // 0..17

    // Binding labels.
    char key_labels[launcher_max_players][launcher_label_inputs][32];
    char alt_key_labels[launcher_max_players][launcher_label_inputs][32];
    char pad_labels[launcher_max_players][launcher_label_inputs][32];
    char camera_labels[launcher_camera_keys][32];
    char hotkey_labels[launcher_hotkeys][32];
};
