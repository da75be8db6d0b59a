// The section table: which names a page's list shows, the memory-card and
// pak layouts, the Transfer Pak panel and the ONLINE name field.
#include "launcher/shell/sections/section_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/pages/settings/settings_page.h"
#include "launcher/shell/sections/home_sections.h"
#include "launcher/shell/sections/pak_panels.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pages/page_fixture.h"

namespace {

// The table is read by index in step with these rows, so this checks the order of entries as well
// as each entry's page, column and non-null draw callback. Reordering the table breaks this test
// even if every field stays the same.
TEST(SectionTable, RowsAndTheirPages) {
    const struct {
        const char* name;
        int page, column;
    } rows[] = {{"game", 0, 0},  {"controller", 0, 1}, {"identity", 0, 1}, {"save", 0, 2},
                {"tpak", 0, 1},  {"video", 1, 0},      {"audio", 1, 1},    {"input", 1, 1},
                {"system", 1, 1}, {"solar", 1, 1},     {"hotkeys", 1, 2},  {"controller_config", 2, 2}};
    // ASSERT_STREQ stops the test at the first name that differs, so the EXPECTs below never
    // compare fields of an entry that has shifted out of place.
    int i = 0;
    for (const auto& row : rows) {
        ASSERT_STREQ(launcher_section_table[i].name, row.name);
        EXPECT_EQ(launcher_section_table[i].page, row.page) << row.name;
        EXPECT_EQ(launcher_section_table[i].column, row.column) << row.name;
        EXPECT_NE(launcher_section_table[i].draw, nullptr) << row.name;
        ++i;
    }
    // Entry 12, just past the twelve rows, must have a null name, which ends the table.
    EXPECT_EQ(launcher_section_table[12].name, nullptr);
}

// section_find returns non-null only when the name is in the caller's nullptr-terminated list, has
// an entry in the table and passes that entry's visibility test for the model. Each EXPECT below
// breaks exactly one of these.
TEST(SectionTable, FindNeedsTheListTheTableAndTheVisibleTest) {
    auto model = make_test_model();
    system_profile profile = profile_copy("snes");
    model->profile = &profile;
    // "Game" and "bogus" are listed on purpose. The "GAME" lookup misses even though a differently
    // cased name is present, and "bogus" misses only because the table lacks it.
    const char* list[] = {"game", "save", "identity", "Game", "bogus", nullptr};
    EXPECT_NE(section_find(list, "game", model.get()), nullptr);
    EXPECT_EQ(section_find(list, "controller", model.get()), nullptr) << "not in the list";
    EXPECT_EQ(section_find(list, "bogus", model.get()), nullptr) << "not in the table";
    EXPECT_EQ(section_find(list, "GAME", model.get()), nullptr) << "names compare exactly";
    // "identity" is listed and in the table, but stays hidden until model->identity_section is
    // set.
    EXPECT_EQ(section_find(list, "identity", model.get()), nullptr);
    model->identity_section = 1;
    EXPECT_NE(section_find(list, "identity", model.get()), nullptr);
    EXPECT_EQ(section_find(nullptr, "game", model.get()), nullptr);

    // Visibility of "save" from the cases below. save_section 1 needs has_save_path. Section 2
    // shows without a path. Sections 0 and 3 stay hidden even with a path.
    const struct {
        uint32_t save_section;
        uint8_t has_save_path;
        bool shown;
    } saves[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}, {2, 0, true}, {3, 1, false}};
    for (const auto& c : saves) {
        // profile is this test's own copy and model->profile points at it, so these writes reach
        // section_find without touching the stored "snes" profile.
        profile.save_section = c.save_section;
        model->has_save_path = c.has_save_path;
        EXPECT_EQ(section_find(list, "save", model.get()) != nullptr, c.shown)
            << "save_section " << c.save_section << " has_save_path " << int(c.has_save_path);
    }
}

TEST(SectionTable, ANameListedTwiceDrawsTwiceAndHiddenOnesTakeNoSpace) {
    imgui_page_driver driver;
    auto model = make_test_model();
    system_profile profile = profile_copy("gba");
    // "solar" appears twice and "bogus" is not in the table. The page skips the unknown name and
    // draws the repeated one at both places.
    const char* twice[] = {"video", "audio", "solar", "bogus", "solar", nullptr};
    profile.settings_sections = twice;
    model->profile = &profile;
    // solar_feature makes the solar section visible. Its heading text "SOLAR SENSOR" is what gets
    // counted.
    model->solar_feature = 1;
    const auto draw = [&] { draw_settings_page(model.get(), &driver.theme); };
    driver.frames(3, draw);
    EXPECT_EQ(driver.count("SOLAR SENSOR"), 2) << driver.texts;

    model->solar_feature = 0;
    driver.frames(2, draw);
    EXPECT_EQ(driver.count("SOLAR SENSOR"), 0);
    // A hidden section also skips its child window, so it leaves no gap on the page.
    EXPECT_EQ(driver.window("set_r_solar"), nullptr) << "a hidden section opens no child";
}

TEST(SectionTable, MemoryCardColumnsAt700Units) {
    auto model = make_test_model();
    system_profile profile = profile_copy("psx");
    model->profile = &profile;
    model->quick_mods = 1;
    // With quick_mods set there are three columns. per_row is trunc((700 + 8) / (300 + 8)) = 2, so
    // each column is 300 wide and two fit in a row.
    const memcard_columns at700 = memcard_column_layout(model.get(), 700.0f, 8.0f);
    EXPECT_EQ(at700.columns, 3);
    EXPECT_EQ(at700.per_row, 2) << "trunc(708 / 308)";
    EXPECT_EQ(at700.width, 300.0f);
    // At 250 units not even one 300-wide column fits. The single column shrinks to the available
    // width instead.
    const memcard_columns narrow = memcard_column_layout(model.get(), 250.0f, 8.0f);
    EXPECT_EQ(narrow.width, 250.0f) << "one column narrower than 300 takes the width";
    EXPECT_EQ(narrow.per_row, 1);
    model->quick_mods = 0;
    // The column count here does not follow memcard_count directly: 7 cards give 2 columns and 1
    // card gives 1.
    profile.memcard_count = 7;
    EXPECT_EQ(memcard_column_layout(model.get(), 1000.0f, 8.0f).columns, 2) << "odd counts mean two cards";
    profile.memcard_count = 1;
    EXPECT_EQ(memcard_column_layout(model.get(), 1000.0f, 8.0f).columns, 1);

    imgui_page_driver driver;
    model->quick_mods = 1;
    profile.memcard_count = 2;
    // The save section is drawn inside a 700 by 700 body, so the layout uses the same per_row of 2
    // as at700 above.
    const auto draw = in_body(700.0f, 700.0f, [&] { draw_save_section(model.get(), &driver.theme); });
    driver.frames(3, draw);
    ImGuiWindow* first = driver.window("mcc0");
    ImGuiWindow* second = driver.window("mcc1");
    ImGuiWindow* mods = driver.window("mcc2");
    ASSERT_TRUE(first && second && mods);
    // Both cards share the first row's top edge. The third child, Quick Mods, wraps onto a new
    // row, and that row is 250 high.
    EXPECT_EQ(first->Pos.y, second->Pos.y);
    EXPECT_GT(mods->Pos.y, first->Pos.y + first->Size.y) << "Quick Mods starts a second row";
    EXPECT_EQ(mods->Size.y, 250.0f);
    EXPECT_TRUE(driver.shows("Quick Mods"));
    EXPECT_EQ(driver.count("Memory Card"), 2) << driver.texts;
}

TEST(SectionTable, PakPanelsPerRow) {
    // Arguments are panel count, width and spacing. Four panels at 1000 units still give 3 per
    // row, and a count of 0 yields 1 column rather than 0.
    EXPECT_EQ(pak_panel_columns(4, 1000.0f, 16.0f), 3);
    EXPECT_EQ(pak_panel_columns(2, 1000.0f, 16.0f), 2);
    EXPECT_EQ(pak_panel_columns(3, 200.0f, 16.0f), 1);
    EXPECT_EQ(pak_panel_columns(0, 1000.0f, 16.0f), 1);
}

TEST(SectionTable, TransferPakSlotWithAFileButNoProbe) {
    imgui_page_driver driver;
    auto model = make_test_model();
    system_profile profile = profile_copy("n64");
    model->profile = &profile;
    model->player_count = 2;
    model->pak_slot_limit = 2;
    model->controller_paks = 1;
    const char* list[] = {"tpak", nullptr};
    // Pak slots start out not inserted, so the "tpak" section stays hidden until a slot's
    // pak_state is set.
    EXPECT_EQ(section_find(list, "tpak", model.get()), nullptr) << "no slot inserted";
    model->settings.pak_state[1] = 1;
    // Slot 1 gets a cartridge path but no probe result, so its panel has only the file name to
    // show.
    std::strcpy(model->settings.pak_rom_path[1], "/games/gb/Pocket Quest.gbc");
    ASSERT_NE(section_find(list, "tpak", model.get()), nullptr);
    EXPECT_FALSE(pak_slot_drawn(model.get(), 0));
    EXPECT_TRUE(pak_slot_drawn(model.get(), 1));

    const auto draw = in_body(900.0f, 600.0f, [&] { draw_pak_panels(model.get(), &driver.theme); });
    driver.frames(3, draw);  // the panel's two auto-height children settle
    EXPECT_TRUE(driver.shows("Pocket Quest.gbc")) << driver.texts;
    EXPECT_TRUE(driver.shows("PLAYER 2 - TRANSFER PAK")) << "the panel's header";
    EXPECT_TRUE(driver.shows("No save data"));
    EXPECT_TRUE(driver.shows("Change cartridge..."));
    EXPECT_TRUE(driver.shows("Default (runtime chooses)"));
    // Without a probe the icon is 0, and slot 0, which is not drawn, creates no "pak0" child.
    EXPECT_EQ(transfer_pak_cart_icon(model.get(), 1), 0) << "the empty cartridge";
    EXPECT_EQ(driver.window("pak0"), nullptr);

    // A probe names the cartridge and its save and picks the coloured icon.
    model->pak_probed[1] = 1;
    // The probe's title replaces the file name. save_text and save_id are joined with a UTF-8
    // separator and the "ID" prefix.
    std::strcpy(model->pak_info[1].title, "POCKET QUEST");
    std::strcpy(model->pak_info[1].save_text, "3 files");
    std::strcpy(model->pak_info[1].save_id, "A1B2");
    model->pak_info[1].color = 3;
    driver.frame(draw);
    EXPECT_TRUE(driver.shows("POCKET QUEST"));
    EXPECT_TRUE(driver.shows("3 files \xC2\xB7 ID A1B2")) << driver.texts;
    EXPECT_EQ(transfer_pak_cart_icon(model.get(), 1), 3);
    // A colour of 9 falls back to icon 0, while colour 3 was passed through unchanged.
    model->pak_info[1].color = 9;
    EXPECT_EQ(transfer_pak_cart_icon(model.get(), 1), 0);

    // Remove empties the slot and keeps the pak inserted.
    ASSERT_TRUE(driver.click_in({"Remove"}, draw, "pak1"));
    // Remove clears the ROM path to an empty string but leaves the slot's pak state set. The panel
    // stays drawn, now showing the empty texts.
    EXPECT_EQ(model->settings.pak_rom_path[1][0], 0);
    EXPECT_TRUE(launcher_pak_state(model.get(), 1));
    driver.frame(draw);
    EXPECT_TRUE(driver.shows("Empty"));
    EXPECT_TRUE(driver.shows("No cartridge"));
    EXPECT_TRUE(driver.shows("Insert cartridge..."));
}

TEST(SectionTable, OnlineFieldEditsTheNickname) {
    imgui_page_driver driver;
    auto model = make_test_model();
    // identity_section makes the section visible, and player_name_note is printed under the field.
    model->identity_section = 1;
    model->player_name_note = "Shown in lobbies.";
    const auto draw = [&] { draw_identity_section(model.get(), &driver.theme); };
    driver.frames(2, draw);
    EXPECT_TRUE(driver.shows("ONLINE"));
    EXPECT_TRUE(driver.shows("console default")) << "the hint of an empty name";
    EXPECT_TRUE(driver.shows("Shown in lobbies."));
    // The field's label "##identity_name" is inside the "identity" window. Typing after the click
    // writes into settings.player_name on the same frames.
    ASSERT_TRUE(driver.click("##identity_name", draw, "identity"));
    driver.type("Mossy", draw);
    EXPECT_STREQ(model->settings.player_name, "Mossy");

    // A long name stops at the field's 63 bytes.
    driver.type(std::string(100, 'x').c_str(), draw);
    // After 100 typed bytes the stored name holds exactly 63, which is the field's limit.
    EXPECT_EQ(std::strlen(model->settings.player_name), 63u);
}

}  // namespace
