// The eleven console profiles and the choice by console name.
#include "launcher/core/system_profile.h"

#include "host/rom/launcher_records.h"
#include "launcher/core/launcher_text.h"

namespace {

// Each index equals its position; snes_grid lays the same twelve out 3 columns by 4 rows. The nds
// and smsgg profiles reuse this table.
constexpr system_profile_button snes_buttons[] = {
    {"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3}, {"A", 4}, {"B", 5},
    {"X", 6},  {"Y", 7},    {"L", 8},    {"R", 9},     {"Start", 10}, {"Select", 11},
};
// Twenty-four inputs: sixteen pad buttons, then four directions for each analog stick.
constexpr system_profile_button psx_buttons[] = {
    {"Up", 0},           {"Down", 1},           {"Left", 2},           {"Right", 3},
    {"Triangle", 4},     {"Circle", 5},         {"Cross", 6},          {"Square", 7},
    {"L1", 8},           {"L2", 9},             {"R1", 10},            {"R2", 11},
    {"L3", 12},          {"R3", 13},            {"Start", 14},         {"Select", 15},
    {"L-Stick Up", 16},  {"L-Stick Down", 17},  {"L-Stick Left", 18},  {"L-Stick Right", 19},
    {"R-Stick Up", 20},  {"R-Stick Down", 21},  {"R-Stick Left", 22},  {"R-Stick Right", 23},
};
// Ten inputs; the gba profile gives no grid, so button_grid stays null there.
constexpr system_profile_button gba_buttons[] = {
    {"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3}, {"A", 4},
    {"B", 5},  {"L", 6},    {"R", 7},    {"Start", 8}, {"Select", 9},
};
// Face buttons and Start come first here, with the D-pad at 4 to 7.
constexpr system_profile_button n64_buttons[] = {
    {"A", 0},         {"B", 1},          {"Z", 2},          {"Start", 3},       {"D-Pad Up", 4},
    {"D-Pad Down", 5}, {"D-Pad Left", 6}, {"D-Pad Right", 7}, {"L", 8},           {"R", 9},
    {"C-Up", 10},     {"C-Down", 11},    {"C-Left", 12},    {"C-Right", 13},    {"Stick Up", 14},
    {"Stick Down", 15}, {"Stick Left", 16}, {"Stick Right", 17},
};
// Shared by the nes, gb and gbc profiles.
constexpr system_profile_button eight_buttons[] = {
    {"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3}, {"A", 4}, {"B", 5}, {"Start", 6}, {"Select", 7},
};
// The first eight entries run Up through Start, then X, Y, Z and Mode at 8 to 11, so a count of 8
// covers the three-button pad and 12 the six-button pad.
constexpr system_profile_button genesis_buttons[] = {
    {"Up", 0}, {"Down", 1}, {"Left", 2}, {"Right", 3}, {"A", 4},  {"B", 5},
    {"C", 6},  {"Start", 7}, {"X", 8},   {"Y", 9},     {"Z", 10}, {"Mode", 11},
};
// Two four-way pads, named Left and Right, then the buttons: fourteen inputs.
constexpr system_profile_button vb_buttons[] = {
    {"Left Up", 0},   {"Left Down", 1},  {"Left Left", 2},  {"Left Right", 3}, {"Right Up", 4},
    {"Right Down", 5}, {"Right Left", 6}, {"Right Right", 7}, {"A", 8},          {"B", 9},
    {"L", 10},        {"R", 11},         {"Start", 12},     {"Select", 13},
};

// Binding indices in grid order, read with the profile's column and row counts: 3 by 4 gives these
// 12 entries.
constexpr int32_t snes_grid[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Eighteen indices for 3 columns by 6 rows: D-pad, then A, B, Z and Start, the stick, the C
// buttons, and L and R last.
constexpr int32_t n64_grid[] = {4, 5, 6, 7, 0, 1, 2, 3, 14, 15, 16, 17, 10, 11, 12, 13, 8, 9};
// button_count replaces the profile's 12 inputs while a variant is selected: 8 for 3-Button, 12
// for 6-Button.
constexpr pad_variant genesis_variants[] = {{0, "3-Button", 8}, {1, "6-Button", 12}};

// Section lists end in nullptr because the profile stores them without counts.
constexpr const char* home_game_controller[] = {"game", "controller", nullptr};
constexpr const char* home_psx[] = {"game", "controller", "save", nullptr};
constexpr const char* home_n64[] = {"game", "controller", "tpak", nullptr};
constexpr const char* home_nds[] = {"game", "controller", "identity", nullptr};
constexpr const char* settings_video_audio_hotkeys[] = {"video", "audio", "hotkeys", nullptr};
constexpr const char* settings_psx[] = {"video", "audio", "input", "system", "hotkeys", nullptr};
constexpr const char* settings_gba[] = {"video", "audio", "system", "solar", "hotkeys", nullptr};
constexpr const char* settings_video_audio[] = {"video", "audio", nullptr};
constexpr const char* settings_video_audio_system[] = {"video", "audio", "system", nullptr};
constexpr const char* settings_nds[] = {"video", "audio", "input", nullptr};
constexpr const char* controller_sections[] = {"controller_config", nullptr};

// Screen models have a count field in the profile, so these arrays need no terminator.
constexpr const char* gba_screens[] = {"Raw", "Unlit", "Frontlit", "Backlit", "Classic"};
constexpr const char* gb_screens[] = {"DMG",          "Game Boy Pocket", "Game Boy Light",
                                      "Black & White", "Amber (Phosphor)", "Super Game Boy",
                                      "Super Game Boy (No Border)"};
// Exactly two names, as renderer_names expects; only the nes profile sets it.
constexpr const char* nes_renderers[] = {"Accelerated", "Software"};

// Each pattern list is paired with count_of in its profile, so adding a pattern also updates the
// count.
constexpr const char* snes_files[] = {"*.sfc", "*.smc", "*.fig", "*.swc"};
constexpr const char* psx_files[] = {"*.cue", "*.bin", "*.car", "*.sbi", "*.chd"};
constexpr const char* gba_files[] = {"*.gba", "*.agb", "*.bin"};
constexpr const char* n64_files[] = {"*.z64", "*.n64", "*.v64"};
constexpr const char* nes_files[] = {"*.nes"};
constexpr const char* genesis_files[] = {"*.bin", "*.md", "*.gen", "*.smd"};
constexpr const char* gb_files[] = {"*.gb", "*.gbc", "*.sgb"};
constexpr const char* nds_files[] = {"*.nds", "*.srl"};
constexpr const char* vb_files[] = {"*.vb", "*.vboy", "*.bin"};

// Takes the element count from the array's type at compile time, keeping each count field equal to
// its table.
template <typename T, int N>
constexpr int32_t count_of(const T (&)[N]) {
    return N;
}

// Fields: id, console, noun, buttons, count, pad images, players, key slots,
// variants, gamepad bindings, grid, pak limit, save section, cards, probe,
// disc system, disc info, hotkeys, sections, screens, files, renderers,
// fixed rate, brand, wordmark.
constexpr system_profile snes_profile = {
    "snes", "SUPER NINTENDO", "ROM", snes_buttons, count_of(snes_buttons), "pad.tga", nullptr, nullptr, 2, 1,
    nullptr, 0, 1, snes_grid, 3, 4, 0, 1, 1, nullptr, 0, nullptr, 0xC7FF, home_game_controller,
    settings_video_audio_hotkeys, controller_sections, nullptr, 0, snes_files, count_of(snes_files),
    "SNES ROM (.sfc .smc .fig .swc)", nullptr, 0, nullptr, nullptr};
// The only profile with save_section 2, two memory cards, disc_system 1 and analog and digital pad
// images; it allows eight players.
constexpr system_profile psx_profile = {
    "psx", "PLAYSTATION", "Disc", psx_buttons, count_of(psx_buttons), "pad.tga", "pad_analog.tga",
    "pad_digital.tga", 8, 2, nullptr, 0, 0, nullptr, 0, 0, 0, 2, 2, nullptr, 1, nullptr, 0x2C391, home_psx,
    settings_psx, controller_sections, nullptr, 0, psx_files, count_of(psx_files),
    "PlayStation disc / SBI (.cue/.bin/.car/.sbi/.chd)", nullptr, 1, "brand_psx.tga", nullptr};
// One player, no key slots, five screen models, and a solar section in settings.
constexpr system_profile gba_profile = {
    "gba", "GAME BOY ADVANCE", "ROM", gba_buttons, count_of(gba_buttons), "pad_gba.tga", nullptr, nullptr, 1, 0,
    nullptr, 0, 0, nullptr, 0, 0, 0, 1, 1, nullptr, 0, nullptr, 0x3F5, home_game_controller, settings_gba,
    controller_sections, gba_screens, count_of(gba_screens), gba_files, count_of(gba_files),
    "Game Boy Advance ROM (.gba)", nullptr, 0, nullptr, nullptr};
// The only profile with pak_beyond_limit set and a tpak home section; its grid is n64_grid.
constexpr system_profile n64_profile = {
    "n64", "NINTENDO 64", "ROM", n64_buttons, count_of(n64_buttons), "pad_n64.tga", nullptr, nullptr, 4, 1,
    nullptr, 0, 1, n64_grid, 3, 6, 1, 1, 1, nullptr, 0, nullptr, 0, home_n64, settings_video_audio,
    controller_sections, nullptr, 0, n64_files, count_of(n64_files), "N64 ROM (.z64 .n64 .v64)", nullptr, 0, "",
    "wordmark_n64.tga"};
// Also reached through the names NINTENDO, FAMICOM and FAMICOM DISK SYSTEM.
constexpr system_profile nes_profile = {
    "nes", "NINTENDO ENTERTAINMENT SYSTEM", "ROM", eight_buttons, count_of(eight_buttons), "pad_nes.tga", nullptr,
    nullptr, 4, 0, nullptr, 0, 0, nullptr, 0, 0, 0, 1, 1, nullptr, 0, nullptr, 0, home_game_controller,
    settings_video_audio_system, controller_sections, nullptr, 0, nes_files, count_of(nes_files),
    "NES ROM (.nes)", nes_renderers, 1, "brand_nes.tga", nullptr};
// The only profile with pad variants; it has no grid even though gamepad_bindings is 1.
constexpr system_profile genesis_profile = {
    "genesis", "SEGA GENESIS", "ROM", genesis_buttons, count_of(genesis_buttons), "pad_genesis.tga", nullptr,
    nullptr, 4, 1, genesis_variants, count_of(genesis_variants), 1, nullptr, 0, 0, 0, 1, 1, nullptr, 0, nullptr,
    0, home_game_controller, settings_video_audio, controller_sections, nullptr, 0, genesis_files,
    count_of(genesis_files), "Sega Genesis ROM (.bin/.md/.gen/.smd)", nullptr, 0, "brand_genesis.tga",
    "brand_genesis.tga"};
// gb and gbc share the eight-button table, the seven screen models and the file patterns; they
// differ in id, names, pad image, description and brand image.
constexpr system_profile gb_profile = {
    "gb", "GAME BOY", "ROM", eight_buttons, count_of(eight_buttons), "pad_gb.tga", nullptr, nullptr, 1, 2, nullptr,
    0, 0, nullptr, 0, 0, 0, 1, 1, nullptr, 0, nullptr, 0, home_game_controller, settings_video_audio_system,
    controller_sections, gb_screens, count_of(gb_screens), gb_files, count_of(gb_files), "Game Boy ROM (.gb/.gbc)",
    nullptr, 0, "brand_gb.tga", nullptr};
constexpr system_profile gbc_profile = {
    "gbc", "GAME BOY COLOR", "ROM", eight_buttons, count_of(eight_buttons), "pad_gbc.tga", nullptr, nullptr, 1, 2,
    nullptr, 0, 0, nullptr, 0, 0, 0, 1, 1, nullptr, 0, nullptr, 0, home_game_controller,
    settings_video_audio_system, controller_sections, gb_screens, count_of(gb_screens), gb_files,
    count_of(gb_files), "Game Boy Color ROM (.gbc/.gb)", nullptr, 0, "brand_gbc.tga", nullptr};
// save_section 0 and no memory cards: no save section; it borrows the snes button table and shows
// an identity section on the home page.
constexpr system_profile nds_profile = {
    "nds", "NINTENDO DS", "ROM", snes_buttons, count_of(snes_buttons), "pad_nds.tga", nullptr, nullptr, 1, 0,
    nullptr, 0, 0, nullptr, 0, 0, 0, 0, 0, nullptr, 0, nullptr, 0, home_nds, settings_nds, controller_sections,
    nullptr, 0, nds_files, count_of(nds_files), "Nintendo DS ROM (.nds .srl)", nullptr, 1, "brand_nds.tga",
    "brand_nds.tga"};
// Four players on the fourteen-input table, with a hotkeys section in settings.
constexpr system_profile vb_profile = {
    "vb", "VIRTUAL BOY", "ROM", vb_buttons, count_of(vb_buttons), "pad.tga", nullptr, nullptr, 4, 1, nullptr, 0, 1,
    nullptr, 0, 0, 0, 1, 1, nullptr, 0, nullptr, 0x7FF, home_game_controller, settings_video_audio_hotkeys,
    controller_sections, nullptr, 0, vb_files, count_of(vb_files), "Virtual Boy ROM (.vb .vboy .bin)", nullptr, 0,
    nullptr, nullptr};
// No file patterns and no description: file_patterns is null with a count of 0.
constexpr system_profile smsgg_profile = {
    "smsgg", "MASTER SYSTEM", "ROM", snes_buttons, count_of(snes_buttons), "pad.tga", nullptr, nullptr, 2, 0,
    nullptr, 0, 0, nullptr, 0, 0, 0, 0, 0, nullptr, 0, nullptr, 0x7FF, home_game_controller,
    settings_video_audio_hotkeys, controller_sections, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, nullptr,
    nullptr};

// One accepted console name and its profile; several names can share a profile.
struct console_name_choice {
    const char* name;
    const system_profile* profile;
};

// Checked in this order; the first equal name wins.
constexpr console_name_choice console_names[] = {
    {"PLAYSTATION", &psx_profile},
    {"SUPER NINTENDO", &snes_profile},
    {"NINTENDO 64", &n64_profile},
    {"SEGA GENESIS", &genesis_profile},
    {"GENESIS", &genesis_profile},
    {"GAME BOY ADVANCE", &gba_profile},
    {"NINTENDO ENTERTAINMENT SYSTEM", &nes_profile},
    {"NINTENDO", &nes_profile},
    {"FAMICOM", &nes_profile},
    {"FAMICOM DISK SYSTEM", &nes_profile},
    {"GAME BOY COLOR", &gbc_profile},
    {"GAME BOY", &gb_profile},
    {"NINTENDO DS", &nds_profile},
    {"MASTER SYSTEM", &smsgg_profile},
    {"VIRTUAL BOY", &vb_profile},
};

}  // namespace

// Each of the eleven profiles appears exactly once.
const system_profile* const system_profiles_all[11] = {
    &snes_profile, &psx_profile, &gba_profile, &n64_profile,  &nes_profile,   &genesis_profile,
    &gb_profile,   &gbc_profile, &nds_profile, &vb_profile,   &smsgg_profile,
};

// A null config gets the snes profile. An empty name or one not in console_names falls back on
// features: with bios_feature set it yields psx, and with none of the five features it yields
// snes.
const system_profile* system_profile_for(const launcher_config* config) {
    if (!config) return &snes_profile;
    if (config->console_name && config->console_name[0]) {
        for (const console_name_choice& choice : console_names)
            if (text_equal_ignore_case(config->console_name, choice.name)) return choice.profile;
    }
    // A console the launcher does not name: disc-era capabilities suggest
    // the PlayStation pages.
    bool disc_era = config->pad_variant_feature || config->window_size_feature || config->renderer_feature ||
                    config->supersampling_feature || config->bios_feature;
    return disc_era ? &psx_profile : &snes_profile;
}
