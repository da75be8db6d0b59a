// The audio, input, hotkeys, system and solar sections.
#include "launcher/pages/settings/settings_sections.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "launcher/core/launcher_model.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pages/page_fixture.h"

namespace {

struct section_fixture {
    imgui_page_driver driver;
    std::unique_ptr<launcher_model> model = make_test_model();
    system_profile profile = profile_copy("snes");
    std::function<void()> draw;
    // The section drawer runs inside a body of the given width and 800 high, and draw captures
    // this, so the fixture must not be copied.
    explicit section_fixture(void (*section)(launcher_model*, const launcher_theme*), float width = 600.0f) {
        model->profile = &profile;
        draw = in_body(width, 800.0f, [this, section] { section(model.get(), &driver.theme); });
    }
    void show(int frames = 2) { driver.frames(frames, draw); }
};

TEST(AudioSection, VolumeStepsAndClamps) {
    section_fixture f(draw_audio_section);
    // Volume moves in steps of 5 and is clamped to 0..100: 98 + 5 stops at 100. The last case
    // leaves 100, which the final frame prints as "100%".
    const struct {
        int start;
        const char* button;
        int expected;
    } cases[] = {{50, "+", 55}, {50, "-", 45}, {100, "+", 100}, {0, "-", 0}, {98, "+", 100}};
    for (const auto& c : cases) {
        f.model->settings.volume = c.start;
        f.show();
        ASSERT_TRUE(f.driver.click_in({"vol", c.button}, f.draw, "body"));
        EXPECT_EQ(f.model->settings.volume, c.expected) << c.start << " " << c.button;
    }
    f.show(1);
    EXPECT_TRUE(f.driver.shows("100%"));
}

TEST(AudioSection, OptionalRows) {
    section_fixture f(draw_audio_section);
    f.show();
    EXPECT_TRUE(f.driver.shows("Sample rate"));
    EXPECT_FALSE(f.driver.shows("Output device"));
    EXPECT_FALSE(f.driver.shows("LOCALIZATION"));

    // A device count with no names draws no row. With names, the list also gets a "(system
    // default)" entry.
    f.model->audio_device_count = 2;
    f.show();
    EXPECT_FALSE(f.driver.shows("Output device")) << "no names: no row";
    static const char* devices[] = {"Speakers", "Headphones"};
    f.model->audio_device_names = devices;
    // fixed_sample_rate hides "Sample rate". language_names with a count adds the LOCALIZATION
    // block, and the MSU-1 toggle writes msu1_enabled.
    f.profile.fixed_sample_rate = 1;
    f.model->hq_spu_feature = 1;
    f.model->msu1_feature = 1;
    static const char* languages[] = {"English", "Deutsch"};
    f.model->language_names = languages;
    f.model->language_count = 2;
    f.show();
    EXPECT_TRUE(f.driver.shows("Output device"));
    EXPECT_TRUE(f.driver.shows("(system default)"));
    EXPECT_FALSE(f.driver.shows("Sample rate")) << "fixed by the console";
    EXPECT_TRUE(f.driver.shows("High-quality SPU"));
    EXPECT_TRUE(f.driver.shows("Enable MSU-1 music"));
    EXPECT_TRUE(f.driver.shows("(not set)"));
    EXPECT_TRUE(f.driver.shows("LOCALIZATION"));
    EXPECT_TRUE(f.driver.shows("Language"));
    ASSERT_TRUE(f.driver.click("Enable MSU-1 music", f.draw, "body"));
    EXPECT_EQ(f.model->settings.msu1_enabled, 1);
}

TEST(InputSection, RowsOfTheOfferedSwitches) {
    section_fixture f(draw_input_section);
    f.profile = profile_copy("psx");
    // The "psx" profile with 4 players shows the Multitap toggle. Clicking flips
    // settings.psx_multitap from whatever it started as.
    f.model->player_count = 4;
    f.show();
    EXPECT_TRUE(f.driver.shows("INPUT"));
    EXPECT_TRUE(f.driver.shows("Multitap")) << f.driver.texts;
    const int32_t before = f.model->settings.psx_multitap;
    ASSERT_TRUE(f.driver.click("Multitap", f.draw, "body"));
    EXPECT_NE(f.model->settings.psx_multitap, before);
}

TEST(HotkeysSection, ColumnsByWidth) {
    // Widths below 560 give 1 column, 560 up to 839 give 2, and 840 or more give 3. A width of 0
    // still gives 1.
    EXPECT_EQ(hotkey_table_columns(500.0f), 1);
    EXPECT_EQ(hotkey_table_columns(560.0f), 2);
    EXPECT_EQ(hotkey_table_columns(839.0f), 2);
    EXPECT_EQ(hotkey_table_columns(840.0f), 3);
    EXPECT_EQ(hotkey_table_columns(2000.0f), 3);
    EXPECT_EQ(hotkey_table_columns(0.0f), 1);
}

TEST(HotkeysSection, ShownHotkeys) {
    auto model = make_test_model();
    model->profile = nullptr;
    // 2047 sets bits 0 to 10. solar_feature adds bits 11 to 13, and ingame_launcher_hotkey adds
    // bit 16.
    EXPECT_EQ(hotkeys_shown_mask(model.get()), 2047u) << "hotkeys 0-10 without a profile";
    model->solar_feature = 1;
    model->ingame_launcher_hotkey = 1;
    EXPECT_EQ(hotkeys_shown_mask(model.get()), 2047u | (7u << 11) | (1u << 16));
    system_profile profile = profile_copy("snes");
    profile.hotkey_mask = (1 << 17) | 1;
    model->profile = &profile;
    model->solar_feature = 0;
    model->ingame_launcher_hotkey = 0;
    // With a profile, its hotkey_mask is used as is, and bit 17 appears only this way.
    EXPECT_EQ(hotkeys_shown_mask(model.get()), (1u << 17) | 1u) << "fast-forward toggle through a mask only";
}

TEST(HotkeysSection, LabelsAndCapture) {
    section_fixture f(draw_hotkeys_section, 900.0f);
    std::strcpy(f.model->hotkey_labels[0], "F11");
    f.show();
    EXPECT_TRUE(f.driver.shows("Fullscreen"));
    EXPECT_TRUE(f.driver.shows("F11"));
    // At 900 units every shown hotkey is drawn. Only hotkey 0 has a label, so all the others read
    // "(unbound)". Bit 16 is off, so "Open launcher" is absent.
    const int shown = __builtin_popcount(hotkeys_shown_mask(f.model.get()));
    EXPECT_EQ(f.driver.count("(unbound)"), shown - 1) << "every button of the three columns is drawn\n"
                                                       << f.driver.texts;
    EXPECT_FALSE(f.driver.shows("Open launcher"));
    // Capturing hotkey 0 replaces its label with the "press..." prompt.
    f.model->capture_hotkey = 1;
    f.model->capture_hotkey_index = 0;
    f.show();
    EXPECT_TRUE(f.driver.shows("press...")) << f.driver.texts;
    EXPECT_FALSE(f.driver.shows("F11"));
}

TEST(SystemSection, OpenBiosDisabledWithoutABios) {
    section_fixture f(draw_system_section);
    f.profile = profile_copy("psx");
    f.show();
    EXPECT_TRUE(f.driver.shows("SYSTEM"));
    EXPECT_TRUE(f.driver.shows("OpenBIOS"));
    EXPECT_TRUE(f.driver.shows("Use OpenBIOS"));
    ASSERT_TRUE(f.driver.hover("Use OpenBIOS", f.draw));
    // Without a bios_path the OpenBIOS button is disabled, and its tooltip says OpenBIOS is
    // already in use.
    EXPECT_TRUE(f.driver.shows("OpenBIOS is already selected.")) << f.driver.texts;

    std::strcpy(f.model->settings.bios_path, "/bios/scph1001.bin");
    // The mouse is moved off screen so the old hover ends before the redraw. The next hover then
    // shows the tooltip for the new state.
    ImGui::GetIO().MousePos = ImVec2(-100, -100);
    f.show();
    EXPECT_TRUE(f.driver.shows("/bios/scph1001.bin"));
    ASSERT_TRUE(f.driver.hover("Use OpenBIOS", f.draw));
    EXPECT_TRUE(f.driver.shows("Switch to bundled OpenBIOS (no rebuild)."));
}

TEST(SystemSection, GameThatNamesItsBios) {
    section_fixture f(draw_system_section);
    f.profile = profile_copy("gba");
    f.show();
    // Without bios_required_name a generic GBA message shows. Naming the file, then setting
    // bios_usable, changes both status texts, and a bios_message is printed as given.
    EXPECT_TRUE(f.driver.shows("Retail GBA BIOS required"));
    f.model->bios_required_name = "gba_bios.bin";
    f.show();
    EXPECT_TRUE(f.driver.shows("Not selected"));
    EXPECT_TRUE(f.driver.shows("gba_bios.bin required"));
    f.model->bios_usable = 1;
    f.show();
    EXPECT_TRUE(f.driver.shows("Found automatically"));
    EXPECT_TRUE(f.driver.shows("gba_bios.bin OK"));
    std::strcpy(f.model->bios_message, "Checksum does not match.");
    f.show();
    EXPECT_TRUE(f.driver.shows("Checksum does not match."));
}

TEST(SolarSection, FixedHidesTheLiveRowsAtOnce) {
    section_fixture f(draw_solar_section);
    f.model->solar_feature = 1;
    f.show();
    EXPECT_TRUE(f.driver.shows("Postal code"));
    EXPECT_TRUE(f.driver.shows("sensor stays dark)")) << "(the test font has no dash)";
    EXPECT_TRUE(f.driver.shows("Full sun"));
    // With no irradiance set, the full-sun reading shows 900.
    EXPECT_TRUE(f.driver.shows("900 W/m")) << "unset irradiance reads 900";
    ASSERT_TRUE(f.driver.click("Fixed", f.draw, "body"));
    // Setting solar_fixed hides the postal code, country and full-sun rows on the very next single
    // frame, leaving the Level row.
    EXPECT_EQ(f.model->settings.solar_fixed, 1);
    f.show(1);
    EXPECT_FALSE(f.driver.shows("Postal code"));
    EXPECT_FALSE(f.driver.shows("Country"));
    EXPECT_FALSE(f.driver.shows("Full sun"));
    EXPECT_TRUE(f.driver.shows("Level"));
}

TEST(SolarSection, PostalCodeEditSaveEnterAndCancel) {
    section_fixture f(draw_solar_section);
    f.model->solar_feature = 1;
    f.show();
    // Edit opens the postal-code field and Save commits the typed text to solar_postal_code.
    ASSERT_TRUE(f.driver.click("Edit", f.draw, "body"));
    f.show(1);
    ASSERT_TRUE(f.driver.click("##solarzip", f.draw, "body"));
    f.driver.type("10115", f.draw);
    ASSERT_TRUE(f.driver.click("Save", f.draw, "body"));
    EXPECT_STREQ(f.model->settings.solar_postal_code, "10115");
    f.show(1);
    EXPECT_TRUE(f.driver.shows("10115"));

    // Cancel keeps the stored code.
    ASSERT_TRUE(f.driver.click("Edit", f.draw, "body"));
    // Cancel drops the typed "99", so neither the stored nor the displayed code gains it.
    f.show(1);
    ASSERT_TRUE(f.driver.click("##solarzip", f.draw, "body"));
    f.driver.type("99", f.draw);
    ASSERT_TRUE(f.driver.click("Cancel", f.draw, "body"));
    EXPECT_STREQ(f.model->settings.solar_postal_code, "10115");
    f.show(1);
    EXPECT_FALSE(f.driver.shows("1011599"));

    // Enter confirms the country.
    ASSERT_TRUE(f.driver.click("Edit##cc", f.draw, "body"));
    // "Edit##cc" opens the country field, where Enter alone commits the typed "de".
    f.show(1);
    ASSERT_TRUE(f.driver.click("##solarcc", f.draw, "body"));
    f.driver.type("de", f.draw);
    f.driver.key(ImGuiKey_Enter, f.draw);
    EXPECT_STREQ(f.model->settings.solar_country, "de");
}

}  // namespace
