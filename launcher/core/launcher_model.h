// The launcher's central record: the game description copied from
// launcher_config, the working settings, the selected game file and its
// identity, the disc set, patching state and the job texts the launcher
// core's operations report through. Every pointer is borrowed from the host.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/rom/launcher_records.h"
#include "launcher/core/system_profile.h"
#include "launcher/netplay/netplay_page_state.h"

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

// A row of the config's disc set.
struct disc_set_entry {
    int32_t number;     // 0 or less: position + 1
    const char* label;  // null or empty: "Disc %d"
    const char* file;   // expected or default file
};

// Filled by the host's disc-information callback.
struct disc_info {
    char serial[16];
    char region[8];
    int32_t header_ok;
    int32_t status;  // 1 verified, 2 with warnings, 3 failed, other not recognised
    int32_t tracks;
    int32_t toc_ok;
    char toc_id[65];
    char toc_note[160];
    int32_t sbi_status;  // 0 not applicable, 1 missing, 2 present
    int32_t stop;        // nonzero: the launcher must close
};
static_assert(sizeof(disc_info) == 276);
static_assert(offsetof(disc_info, sbi_status) == 268);

using disc_info_callback = int (*)(const char* game_path, disc_info* info);
using sbi_callback = int (*)(const char* disc_path, const char* sbi_path, char* out_path, int out_size,
                             char* error, int error_size);
using identify_callback = int (*)(void* user, const uint8_t* data, size_t size, char* text, int text_size);

constexpr int launcher_max_discs = 8;

struct launcher_model {
    // Game description.
    const char* title;
    const char* region_label;
    const char* console_name;
    uint8_t msu1_feature;
    const char* msu1_patch_path;
    uint8_t msu1_patch_offer;
    uint8_t msu1_patched;

    // Host callbacks.
    disc_info_callback disc_info_fn;
    sbi_callback sbi_fn;
    uint8_t disc_info_stop;

    // ROM patch and identity expectations.
    uint8_t patch_feature;
    const char* patch_cache_dir;
    const char* patch_expected_sha1;
    char patch_status[256];
    char patched_rom_path[512];
    char patched_sha1[41];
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
    uint8_t bios_feature;
    const char* media_noun;
    const system_profile* profile;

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
    int32_t disc_count;
    int32_t active_disc;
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

    launcher_settings settings;

    int32_t view;    // launcher_view
    int32_t action;  // model_action
    uint8_t job_busy;
    char job_error[256];

    // Netplay provider and the netplay pages' state.
    const netplay_provider* netplay;
    netplay_page_state netplay_page;

    // Read by the launcher shell (window, frame loop, header and footer).
    uint8_t in_game;                // opened from a running game
    const mod_provider* mods;       // null when none
    const char* credits_text;       // non-empty: the "Credits" view exists
    uint8_t assist_mode;            // the "Assist Tools" view exists
    uint8_t netplay_on;             // netplay offered with a provider
    uint8_t changes_note;           // the settings page says changes save on Play or close
    char built_program_path[512];   // left by a finished rebuild job
    const char* cover_image;        // empty: the default cover picture
    char mods_status[256];          // mods pages' and PLAY failures' status line
    int32_t player;                 // player whose controls are shown, 0..7
    uint8_t capture_armed;          // a binding capture waits for input
    uint8_t capture_camera;
    uint8_t capture_hotkey;
};
