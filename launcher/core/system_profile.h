// One read-only record per console the launcher serves: which sections the
// pages show, the controller's inputs, players, saves, discs and hotkeys.
#pragma once
#include <cstdint>

struct launcher_config;
struct launcher_model;
struct disc_info;

struct system_profile_button {
    const char* name;
    int32_t index;  // position in the console's binding order
};

struct pad_variant {
    int32_t id;
    const char* name;
    int32_t button_count;  // replaces the profile's input count while selected
};

struct system_profile {
    const char* id;
    const char* console_name;
    const char* media_noun;
    const system_profile_button* buttons;
    int32_t button_count;
    const char* pad_image;
    const char* pad_image_analog;
    const char* pad_image_digital;
    int32_t max_players;
    int32_t key_slots;
    const pad_variant* pad_variants;
    int32_t pad_variant_count;
    int32_t gamepad_bindings;
    const int32_t* button_grid;
    int32_t button_grid_columns;
    int32_t button_grid_rows;
    uint32_t pak_beyond_limit;
    uint32_t save_section;  // 0 none, 1 battery save, 2 memory cards
    uint32_t memcard_count;
    bool (*memcard_probe_fn)(launcher_model* model, int card);
    uint32_t disc_system;
    bool (*disc_info_fn)(launcher_model* model, disc_info* info);
    int32_t hotkey_mask;
    const char* const* home_sections;  // NULL-terminated
    const char* const* settings_sections;
    const char* const* controller_sections;
    const char* const* screen_models;
    int32_t screen_model_count;
    const char* const* file_patterns;
    int32_t file_pattern_count;
    const char* file_description;
    const char* const* renderer_names;  // two names, or null
    uint32_t fixed_sample_rate;
    const char* brand_image;
    const char* wordmark_image;
};

// The eleven profiles, in the order of system_profiles_all.
extern const system_profile* const system_profiles_all[11];

// Chooses by the config's console name (ASCII case ignored); never null.
const system_profile* system_profile_for(const launcher_config* config);
