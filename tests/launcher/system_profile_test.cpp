/*
 * Tests the built-in console profiles: the eleven entries of system_profiles_all in their fixed
 * order, compared one by one against a table row, plus a few fields read only for particular
 * profiles. It also tests system_profile_for, which picks a profile from the launcher config's
 * console name, in any case, or, with no name, from the config's feature flags, and falls back to
 * snes for a null config, an unknown name or an empty one.
 */
#include "launcher/core/system_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/rom/launcher_records.h"

namespace {

// One expected row per profile; inputs is the button count, and first_input and last_input are the
// names of its first and last buttons.
struct profile_row {
    const char* id;
    const char* console_name;
    const char* media_noun;
    int inputs;
    int max_players;
    int key_slots;
    int gamepad_bindings;
    uint32_t pak_beyond_limit;
    uint32_t save_section;
    uint32_t memcard_count;
    uint32_t disc_system;
    int32_t hotkey_mask;
    uint32_t fixed_sample_rate;
    const char* first_input;
    const char* last_input;
    int file_patterns;
};

TEST(SystemProfiles, TheElevenRecords) {
    const profile_row rows[] = {
        {"snes", "SUPER NINTENDO", "ROM", 12, 2, 1, 1, 0, 1, 1, 0, 0xC7FF, 0, "Up", "Select", 4},
        {"psx", "PLAYSTATION", "Disc", 24, 8, 2, 0, 0, 2, 2, 1, 0x2C391, 1, "Up", "R-Stick Right", 5},
        {"gba", "GAME BOY ADVANCE", "ROM", 10, 1, 0, 0, 0, 1, 1, 0, 0x3F5, 0, "Up", "Select", 3},
        {"n64", "NINTENDO 64", "ROM", 18, 4, 1, 1, 1, 1, 1, 0, 0, 0, "A", "Stick Right", 3},
        {"nes", "NINTENDO ENTERTAINMENT SYSTEM", "ROM", 8, 4, 0, 0, 0, 1, 1, 0, 0, 1, "Up", "Select", 1},
        {"genesis", "SEGA GENESIS", "ROM", 12, 4, 1, 1, 0, 1, 1, 0, 0, 0, "Up", "Mode", 4},
        {"gb", "GAME BOY", "ROM", 8, 1, 2, 0, 0, 1, 1, 0, 0, 0, "Up", "Select", 3},
        {"gbc", "GAME BOY COLOR", "ROM", 8, 1, 2, 0, 0, 1, 1, 0, 0, 0, "Up", "Select", 3},
        {"nds", "NINTENDO DS", "ROM", 12, 1, 0, 0, 0, 0, 0, 0, 0, 1, "Up", "Select", 2},
        {"vb", "VIRTUAL BOY", "ROM", 14, 4, 1, 1, 0, 1, 1, 0, 0x7FF, 0, "Left Up", "Select", 3},
        {"smsgg", "MASTER SYSTEM", "ROM", 12, 2, 0, 0, 0, 0, 0, 0, 0x7FF, 0, "Up", "Select", 0},
    };
    // rows[i] is tied to system_profiles_all[i], so reordering either one breaks the comparison;
    // 11 is the number of rows.
    for (int i = 0; i < 11; i++) {
        const system_profile* p = system_profiles_all[i];
        const profile_row& r = rows[i];
        SCOPED_TRACE(r.id);
        EXPECT_STREQ(p->id, r.id);
        EXPECT_STREQ(p->console_name, r.console_name);
        EXPECT_STREQ(p->media_noun, r.media_noun);
        ASSERT_EQ(p->button_count, r.inputs);
        // Buttons are stored in index order: button b carries index b.
        for (int b = 0; b < p->button_count; b++) EXPECT_EQ(p->buttons[b].index, b);
        EXPECT_STREQ(p->buttons[0].name, r.first_input);
        EXPECT_STREQ(p->buttons[p->button_count - 1].name, r.last_input);
        EXPECT_EQ(p->max_players, r.max_players);
        EXPECT_EQ(p->key_slots, r.key_slots);
        EXPECT_EQ(p->gamepad_bindings, r.gamepad_bindings);
        EXPECT_EQ(p->pak_beyond_limit, r.pak_beyond_limit);
        EXPECT_EQ(p->save_section, r.save_section);
        EXPECT_EQ(p->memcard_count, r.memcard_count);
        EXPECT_EQ(p->disc_system, r.disc_system);
        EXPECT_EQ(p->hotkey_mask, r.hotkey_mask);
        EXPECT_EQ(p->fixed_sample_rate, r.fixed_sample_rate);
        EXPECT_EQ(p->file_pattern_count, r.file_patterns);
        EXPECT_EQ(p->memcard_probe_fn, nullptr);
        EXPECT_EQ(p->disc_info_fn, nullptr);
        // A button grid, when a profile has one, holds exactly one cell per button.
        if (p->button_grid) {
            EXPECT_EQ(p->button_grid_columns * p->button_grid_rows, p->button_count);
        }
        int sections = 0;
        // home_sections ends at a null entry; every profile lists at least two sections.
        for (const char* const* s = p->home_sections; *s; s++) sections++;
        EXPECT_GE(sections, 2);
        EXPECT_STREQ(p->controller_sections[0], "controller_config");
    }
    // Index 5 is genesis, with two pad variants whose first has 8 buttons; index 4 is nes and
    // index 6 is gb.
    EXPECT_EQ(system_profiles_all[5]->pad_variant_count, 2);
    EXPECT_EQ(system_profiles_all[5]->pad_variants[0].button_count, 8);
    EXPECT_STREQ(system_profiles_all[4]->renderer_names[1], "Software");
    EXPECT_EQ(system_profiles_all[6]->screen_model_count, 7);
}

TEST(SystemProfiles, ChoiceByConsoleName) {
    struct name_case {
        const char* name;
        const char* id;
    };
    // "NINTENDO" and "Famicom Disk System" both choose nes, "GAME BOY" chooses gb while "game boy
    // color" chooses gbc, and unknown or empty names fall back to snes.
    const name_case cases[] = {
        {"super nintendo", "snes"},  {"GeNeSiS", "genesis"},   {"SEGA GENESIS", "genesis"},
        {"Famicom Disk System", "nes"}, {"NINTENDO", "nes"},   {"game boy color", "gbc"},
        {"GAME BOY", "gb"},          {"PlayStation", "psx"},   {"unknown console", "snes"},
        {"", "snes"},
    };
    // One config is reused for every case; only console_name changes between them.
    auto config = std::make_unique<launcher_config>();
    for (const name_case& c : cases) {
        config->console_name = c.name;
        EXPECT_STREQ(system_profile_for(config.get())->id, c.id) << c.name;
    }
    EXPECT_STREQ(system_profile_for(nullptr)->id, "snes");
    config->console_name = nullptr;
    // With no name, either feature flag alone chooses psx; bios_feature is cleared before
    // pad_variant_feature is set, so each flag is checked alone.
    config->bios_feature = 1;
    EXPECT_STREQ(system_profile_for(config.get())->id, "psx");
    config->bios_feature = 0;
    config->pad_variant_feature = 1;
    EXPECT_STREQ(system_profile_for(config.get())->id, "psx");
}

}  // namespace
