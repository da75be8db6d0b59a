/*
 * Drives the features tab of the mods page frame by frame through a page driver and a fake mod
 * provider, then checks the drawn text runs, their colours and the provider's call log. The
 * fixture's page callback draws the tab in each frame, and clicks or typed keys take effect on the
 * frames that follow, so many checks draw once more before reading. The tests cover sorting and
 * selection clamping, empty-list texts, enabling and its resource pickers, the conditions for a
 * single toggle, the rollback of disable-all, the detail badges and each kind of option editor.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "launcher/pages/mods/mod_features_tab.h"
#include "tests/launcher/mods/mods_page_fixture.h"

namespace {

using ModsFeatures = mods_page_test;

// The texts of the drawn runs that name one of the features, in order.
std::vector<std::string> features_tab_rows(const imgui_page_driver& driver, const std::vector<std::string>& names) {
    // Walks the runs in draw order and keeps each match, so a name drawn twice, once in the list
    // and once in the detail, appears twice.
    std::vector<std::string> rows;
    for (const auto& run : driver.runs)
        for (const auto& name : names)
            if (run.text == name) rows.push_back(name);
    return rows;
}

TEST_F(ModsFeatures, GroupsSortedAndSelectionMovesToTheFirstShownEntry) {
    feature_catalog();
    model->mods_selected_feature = 40;
    driver.frame(page);
    // With four catalog features the last index is 3; the next frame clamps -2 up to 0.
    EXPECT_EQ(model->mods_selected_feature, 3) << "clamped to the last index, which is listed";
    model->mods_selected_feature = -2;
    driver.frame(page);
    EXPECT_EQ(model->mods_selected_feature, 0);
    EXPECT_TRUE(driver.shows("General"));
    EXPECT_TRUE(driver.shows("Interface"));
    // Clock appears twice because it is the selection, index 0, and so is drawn again in the
    // detail pane.
    EXPECT_EQ(features_tab_rows(driver, {"Clock", "Widescreen", "Sharp pixels", "Tidy menus"}),
              (std::vector<std::string>{"Tidy menus", "Clock", "Sharp pixels", "Widescreen", "Clock"}))
        << "General first, then Interface, Video; then the selected one's detail";

    // An unlisted selection moves to the first entry of the sorted list.
    fake.features[0].info.engine_feature = 1;
    // Marking feature 0 an engine feature drops it from the list, so the selection moves to index
    // 3, the first sorted entry.
    driver.frame(page);
    EXPECT_EQ(model->mods_selected_feature, 3) << "Tidy menus sorts first";
    std::snprintf(model->mods_search, sizeof model->mods_search, "%s", "video");
    // Once Tidy menus is also hidden and the search keeps only the video rows, Sharp pixels, index
    // 2, is the first shown entry.
    fake.features[3].info.engine_feature = 1;
    driver.frame(page);
    EXPECT_EQ(model->mods_selected_feature, 2) << "Sharp pixels: first of the shown entries";
}

TEST_F(ModsFeatures, EmptyTexts) {
    // Starts from an empty catalog, so both empty-state texts show.
    fake.fill_catalog(true);
    driver.frame(page);
    EXPECT_TRUE(driver.shows("No mod features installed."));
    EXPECT_TRUE(driver.shows("Install or select a feature to configure it."));
    fake.add_package("p", "P");
    fake.add_feature("p", "f", "Feature");
    // A search that matches nothing gets its own text, while the selected feature's detail stays
    // drawn.
    std::snprintf(model->mods_search, sizeof model->mods_search, "%s", "zzz");
    driver.frame(page);
    EXPECT_TRUE(driver.shows("No matching features."));
    EXPECT_TRUE(driver.shows("Feature")) << "the selection's detail stays";
}

TEST_F(ModsFeatures, EnablingOpensTheMissingResourcePickers) {
    feature_catalog();
    driver.frames(2, page);
    ASSERT_TRUE(driver.click_in({0, "##enabled"}, page, "##mod_feature_list"));
    // Enabling the clock calls the provider and then opens a picker for its missing resource,
    // recorded as hud clock 0.
    EXPECT_EQ(fake.calls.back(), "feature_enable hud clock 1");
    EXPECT_EQ(missing_picks, std::vector<std::string>{"hud clock 0"});
    ASSERT_TRUE(driver.click_in({1, "##enabled"}, page, "##mod_feature_list"));
    // The second box was enabled, so this click disables wide and opens no picker.
    EXPECT_EQ(fake.calls.back(), "feature_enable gfx wide 0");
    EXPECT_EQ(missing_picks.size(), 1u) << "disabling opens no picker";

    // A refused enable opens nothing and shows the provider's error.
    fake.refusing.insert("sharp");
    // The refused enable leaves the provider's error as the status, drawn in the theme's warn
    // colour on the next frame.
    ASSERT_TRUE(driver.click_in({2, "##enabled"}, page, "##mod_feature_list"));
    EXPECT_STREQ(model->mods_status, "sharp cannot change now");
    EXPECT_EQ(missing_picks.size(), 1u);
    driver.frame(page);
    EXPECT_EQ(driver.colour_of("sharp cannot change now"), colour(driver.theme.warn));
}

TEST_F(ModsFeatures, ToggleRefusesWhileTheDiscIsNotReadyOrTheRecordIsNotListed) {
    feature_catalog();
    mod_feature_info record = fake.features[0].info;
    // A busy job blocks the toggle. Since the provider reported nothing, the generic failure text
    // is shown.
    model->job_busy = 1;
    EXPECT_FALSE(toggle_mod_feature(model.get(), &record, true));
    EXPECT_STREQ(model->mods_status, "The mod operation failed.") << "the provider had no error to tell";
    model->job_busy = 0;
    record.engine_feature = 1;
    EXPECT_FALSE(toggle_mod_feature(model.get(), &record, true));
    // An engine feature or a null record is refused before any provider call, which the empty call
    // log confirms.
    EXPECT_FALSE(toggle_mod_feature(model.get(), nullptr, true));
    EXPECT_TRUE(fake.calls.empty());
    record.engine_feature = 0;
    EXPECT_TRUE(toggle_mod_feature(model.get(), &record, true));
}

TEST_F(ModsFeatures, DisableAllRestoresEveryFeatureInReverseWhenOneRefuses) {
    feature_catalog();
    // Every catalog feature starts enabled, plus a hidden engine feature at index 4.
    for (auto& f : fake.features) f.info.enabled = 1;
    fake.add_feature("gfx", "core", "Core").info.engine_feature = 1;
    fake.features[4].info.enabled = 1;
    fake.table.hide_engine_features = 1;
    fake.refusing.insert("sharp");
    EXPECT_FALSE(disable_all_mod_features(model.get()));
    // Disabling goes in catalog order and stops at the refused sharp. It re-enables wide, then
    // clock, in reverse; tidy is never reached, so every feature ends as it started.
    EXPECT_EQ(fake.call_log(),
              "feature_enable hud clock 0|feature_enable gfx wide 0|feature_enable gfx sharp 0|"
              "feature_enable gfx wide 1|feature_enable hud clock 1");
    EXPECT_STREQ(model->mods_status, "sharp cannot change now");
    for (const auto& f : fake.features) EXPECT_EQ(f.info.enabled, 1) << f.info.feature_id;

    fake.refusing.clear();
    fake.calls.clear();
    // With no refusals, every visible feature is disabled, and the hidden engine feature keeps its
    // state.
    EXPECT_TRUE(disable_all_mod_features(model.get()));
    EXPECT_STREQ(model->mods_status, "All mod features disabled. Changes apply on PLAY.");
    EXPECT_EQ(fake.features[4].info.enabled, 1) << "the hidden engine feature is left alone";

    // A failed catalog fetch reports the slot and makes no call at all.
    fake.failing.insert(15);
    fake.calls.clear();
    EXPECT_FALSE(disable_all_mod_features(model.get()));
    EXPECT_STREQ(model->mods_status, "slot 15 failed");
    EXPECT_TRUE(fake.calls.empty()) << "a failed fetch changes nothing";

    fake.failing.clear();
    fake.features.clear();
    // An empty catalog counts as success.
    EXPECT_TRUE(disable_all_mod_features(model.get())) << "no features at all";
}

TEST_F(ModsFeatures, DetailBadgesOriginAndQuickPin) {
    feature_catalog();
    mod_feature_info& f = fake.features[0].info;
    // Tag 1 shows the experimental badge in the warn colour, together with its explanation.
    f.tag = 1;
    fake_text(f.description, "Shows the time.");
    model->quick_mods = 1;
    driver.frames(2, page);
    EXPECT_TRUE(driver.shows("EXP"));
    EXPECT_EQ(driver.colour_of("EXPERIMENTAL"), colour(driver.theme.warn));
    EXPECT_TRUE(driver.shows("From HUD Tweaks 1.2"));
    EXPECT_TRUE(driver.shows("Works, but has not been validated on this game."));
    EXPECT_TRUE(driver.shows("Shows the time."));
    // The pin button calls the provider; once slot 33 is removed, the button is no longer drawn.
    ASSERT_TRUE(driver.click("Show in Quick Mods", page, "##mod_feature_detail"));
    EXPECT_EQ(fake.calls.back(), "set_quick hud clock 1");
    fake.remove_slot(33);
    driver.frame(page);
    EXPECT_FALSE(driver.shows("Show in Quick Mods"));

    // Tag 2 is the developer badge in the highlight colour. Camera controls first show a hint, and
    // only an enabled feature offers the bindings button, which opens player 0's controller view.
    f.tag = 2;
    f.camera_controls = 1;
    driver.frame(page);
    EXPECT_EQ(driver.colour_of("DEVELOPER"), colour(driver.theme.highlight));
    EXPECT_TRUE(driver.shows("Enable this feature to expose"));
    f.enabled = 1;
    driver.frame(page);
    ASSERT_TRUE(driver.click("Review Camera Bindings", page, "##mod_feature_detail"));
    EXPECT_EQ(model->view, launcher_view_controller);
    EXPECT_EQ(model->player, 0);
}

TEST_F(ModsFeatures, OptionsOfEveryKind) {
    feature_catalog();
    fake_mod_feature& f = fake.features[0];
    // One option of each kind: a boolean, a grouped choice, a read-only boolean in the same group,
    // a text, and an integer whose stored value is not a number.
    f.options.push_back(fake_mod_provider::make_option(mod_option_info_boolean, "tick", "Ticking", "true"));
    fake_mod_option mode = fake_mod_provider::make_option(mod_option_info_choice, "mode", "Mode", "b");
    fake_text(mode.info.group, "Look");
    mod_choice_info a{}, b{};
    fake_text(a.value, "a");
    fake_text(a.label, "Analogue");
    fake_text(b.value, "b");
    mode.choices = {a, b};
    mode.info.choice_count = 2;
    f.options.push_back(mode);
    fake_mod_option locked = fake_mod_provider::make_option(mod_option_info_boolean, "lock", "Locked", "false");
    locked.info.read_only = 1;
    fake_text(locked.info.group, "Look");
    f.options.push_back(locked);
    f.options.push_back(fake_mod_provider::make_option(mod_option_info_text, "fmt", "Format", "%H:%M"));
    f.options.push_back(fake_mod_provider::make_option(mod_option_info_integer, "size", "Size", "junk"));
    f.options.back().info.min = 3;
    driver.frames(2, page);
    EXPECT_TRUE(driver.shows("Ticking"));
    EXPECT_TRUE(driver.shows("Look"));
    EXPECT_LT(driver.texts.find("Ticking"), driver.texts.find("Look")) << "leading options without a group get no heading";
    EXPECT_LT(driver.texts.find("Look"), driver.texts.find("Configuration")) << "a later empty group is headed";
    EXPECT_TRUE(driver.shows("b")) << "a choice with an empty label previews its value";
    EXPECT_TRUE(driver.shows("%H:%M"));
    EXPECT_TRUE(driver.shows("3")) << "a stored value that is not a number shows min";

    // Widgets are addressed by option index, so 0 is Ticking and 2 is the read-only Locked;
    // clicking Locked stores nothing new.
    ASSERT_TRUE(driver.click_in({0, "##check"}, page, "##mod_feature_detail"));
    EXPECT_EQ(fake.calls.back(), "feature_set_option hud clock tick false");
    ASSERT_TRUE(driver.click_in({2, "##check"}, page, "##mod_feature_detail"));
    EXPECT_EQ(fake.calls.back(), "feature_set_option hud clock tick false") << "read-only is never stored";

    // The opened combo draws its labels on the next frame. Picking row 0 stores the value a, not
    // its label.
    ASSERT_TRUE(driver.click_in({1, "##choice"}, page, "##mod_feature_detail"));
    driver.frame(page);
    EXPECT_TRUE(driver.shows("Analogue"));
    ASSERT_TRUE(driver.click_in({0, "##row"}, page, "##Combo_00"));
    EXPECT_EQ(fake.calls.back(), "feature_set_option hud clock mode a");
    driver.frame(page);
    EXPECT_TRUE(driver.shows("Analogue")) << "the preview is the chosen label";

    // A failing set call puts the slot's error in the status.
    fake.failing.insert(19);
    ASSERT_TRUE(driver.click_in({0, "##check"}, page, "##mod_feature_detail"));
    EXPECT_STREQ(model->mods_status, "slot 19 failed");
}

TEST_F(ModsFeatures, IntegerStepButtonsStoreOnTheGrid) {
    feature_catalog();
    fake_mod_option size = fake_mod_provider::make_option(mod_option_info_integer, "size", "Size", "9");
    size.info.min = 0;
    size.info.max = 10;
    // Values sit on a grid from min in steps of 4: 0, 4 and 8 fit under the maximum of 10.
    size.info.step = 4;
    fake.features[0].options.push_back(size);
    driver.frames(2, page);
    EXPECT_TRUE(driver.shows("9"));
    // 9 + 4 = 13, clamped to 10 and brought down onto the grid at 8; "-" then gives 8 - 4 = 4.
    ASSERT_TRUE(driver.click_in({0, "##integer", "+"}, page, "##mod_feature_detail"));
    EXPECT_EQ(fake.calls.back(), "feature_set_option hud clock size 8") << "13 clamps to 10, then 8 on the grid";
    driver.frame(page);
    ASSERT_TRUE(driver.click_in({0, "##integer", "-"}, page, "##mod_feature_detail"));
    EXPECT_EQ(fake.calls.back(), "feature_set_option hud clock size 4");

    // A step of 0 and the widest bounds step by one, without a fault.
    fake_mod_option& wide = fake.features[0].options[0];
    // A zero step counts as 1, and with the widest bounds the int64 maximum minus 1 is stored
    // without overflow.
    wide.info.step = 0;
    wide.info.min = std::numeric_limits<int64_t>::min();
    wide.info.max = std::numeric_limits<int64_t>::max();
    fake_text(wide.info.value, "9223372036854775807");
    driver.frame(page);
    ASSERT_TRUE(driver.click_in({0, "##integer", "-"}, page, "##mod_feature_detail"));
    EXPECT_EQ(fake.calls.back(), "feature_set_option hud clock size 9223372036854775806");
}

TEST_F(ModsFeatures, TypedNumbersAreStoredWhenTheFieldIsLeft) {
    feature_catalog();
    fake_mod_option size = fake_mod_provider::make_option(mod_option_info_integer, "size", "Size", "0");
    size.info.min = 0;
    size.info.max = 10;
    size.info.step = 4;
    fake.features[0].options.push_back(size);
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"9", "8"}, {"11", "8"}, {"3", "0"}};
    for (const auto& c : cases) {
        // Each case starts again from a stored 0 and redraws before looking for the field.
        fake_text(fake.features[0].options[0].info.value, "0");
        driver.frames(2, page);
        // A mouse click into the field (the last run reading "0") starts typing.
        ImVec2 field(-1, -1);
        // The last run reading "0" is taken as the field, and the click point sits just inside its
        // left edge and halfway down a line.
        for (const auto& run : driver.runs)
            if (run.text == "0") field = ImVec2(run.pos.x + 2, run.pos.y + ImGui::GetFontSize() * 0.5f);
        ASSERT_GE(field.x, 0.0f);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = field;
        // Press and release come on separate frames, so the widget sees a full click and takes
        // focus.
        io.MouseDown[0] = true;
        driver.frame(page);
        io.MouseDown[0] = false;
        driver.frame(page);
        const size_t calls = fake.calls.size();
        io.AddInputCharactersUTF8(c.typed);
        driver.frame(page);
        EXPECT_EQ(fake.calls.size(), calls) << "nothing is stored while typing";
        io.KeysDown[ImGuiKey_Enter] = true;
        driver.frame(page);
        io.KeysDown[ImGuiKey_Enter] = false;
        // Enter ends the edit, and the single store is checked two frames later.
        driver.frames(2, page);
        ASSERT_EQ(fake.calls.size(), calls + 1) << c.typed;
        EXPECT_EQ(fake.calls.back(), std::string("feature_set_option hud clock size ") + c.stored) << c.typed;
    }
}

TEST_F(ModsFeatures, TextBoxesShareOneBufferWithoutMixingValues) {
    feature_catalog();
    auto& options = fake.features[0].options;
    options.push_back(fake_mod_provider::make_option(mod_option_info_text, "first", "First", "alpha"));
    options.push_back(fake_mod_provider::make_option(mod_option_info_text, "second", "Second", "omega"));
    driver.frames(2, page);
    ImGuiIO& io = ImGui::GetIO();
    // Clicks just inside the start of the first box, before "alpha".
    io.MousePos = ImVec2(driver.run_of("alpha")->pos.x + 2, driver.run_of("alpha")->pos.y + ImGui::GetFontSize() * 0.5f);
    io.MouseDown[0] = true;
    driver.frame(page);
    io.MouseDown[0] = false;
    driver.frame(page);
    io.AddInputCharactersUTF8("beta");
    driver.frame(page);
    // Typing into one box must not change what the other box draws, even though both edit through
    // one buffer.
    EXPECT_TRUE(driver.shows("omega")) << "the other box keeps its own value";
    EXPECT_TRUE(fake.calls.empty());
    io.KeysDown[ImGuiKey_Enter] = true;
    driver.frame(page);
    io.KeysDown[ImGuiKey_Enter] = false;
    driver.frames(2, page);
    // The cursor sat before "alpha", so "beta" goes in front of it, and only the edited option is
    // stored.
    EXPECT_EQ(fake.call_log(), "feature_set_option hud clock first betaalpha") << "typed where the click put the cursor";
    EXPECT_TRUE(driver.shows("omega"));
}

}  // namespace
