/*
 * Drives the package side of the mods page headless through mods_page_test. It covers package mode
 * against feature mode, the enable switch and option edits, the install picker and its results,
 * and removal through a confirmation popup. It also covers search with no hits, the load-failure
 * banner, author links and the version combo. fill_catalog(false) gives package mode and
 * fill_catalog(true) gives feature mode. After clicking, tests read the provider calls the fake
 * logged, model->mods_status, or the text and colours the driver recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/launcher/mods/mods_page_fixture.h"

namespace {

using ModsPackages = mods_page_test;

// Package "a" has no version given, yet shows "1.0 [enabled]", so add_package defaults to version
// 1.0. Beta's given 0.9 shows as disabled.
TEST_F(ModsPackages, PackageModeHasNoTabsAndShowsEnabledStateAndOptions) {
    fake.fill_catalog(false);
    fake_mod_package& a = fake.add_package("a", "Alpha");
    a.info.enabled = 1;
    fake_mod_option speed = fake_mod_provider::make_option(mod_option_info_boolean, "fast", "Fast intro", "true");
    fake_text(speed.info.group, "Timing");
    a.options.push_back(speed);
    fake.add_package("b", "Beta", "0.9");
    driver.frames(2, page);
    EXPECT_FALSE(driver.shows("Features"));
    EXPECT_FALSE(driver.shows("Installed packages"));
    EXPECT_EQ(model->mods_show_packages, 1);
    EXPECT_TRUE(driver.shows("1.0 [enabled]"));
    EXPECT_TRUE(driver.shows("0.9 [disabled]"));
    EXPECT_TRUE(driver.shows("Enabled"));
    EXPECT_TRUE(driver.shows("Timing"));
    EXPECT_TRUE(driver.shows("Fast intro"));

    // Clicking Enabled on the enabled package asks the provider to disable it ("enable a 0").
    // Clicking the checkbox of an option whose value is "true" sends "false".
    ASSERT_TRUE(driver.click("Enabled", page, "##mod_detail"));
    driver.frame(page);
    EXPECT_EQ(fake.call_log(), "enable a 0");
    ASSERT_TRUE(driver.click_in({0, "##check"}, page, "##mod_detail"));
    driver.frame(page);
    EXPECT_EQ(fake.calls.back(), "set_option a fast false");

    // fake.error is emptied, yet the status still names the failing slot, so here the text does
    // not come from fake.error.
    fake.failing.insert(9);
    fake.error = "";
    ASSERT_TRUE(driver.click("Enabled", page, "##mod_detail"));
    driver.frame(page);
    EXPECT_STREQ(model->mods_status, "slot 9 failed");
}

// Feature mode ignores the preset mods_show_packages for its layout. It shows both tabs and no
// per-package enable switch, and clicking Features resets the flag to 0.
TEST_F(ModsPackages, FeatureModeHasTabsAndNoPackageSwitches) {
    feature_catalog();
    model->mods_show_packages = 1;
    driver.frames(2, page);
    EXPECT_TRUE(driver.shows("Features"));
    EXPECT_TRUE(driver.shows("Installed packages"));
    EXPECT_FALSE(driver.shows("[enabled]"));
    EXPECT_FALSE(driver.shows("Enabled"));
    ASSERT_TRUE(driver.click("Features", page));
    EXPECT_EQ(model->mods_show_packages, 0);
}

// A null extension and an empty description make the page fall back to its default extension,
// label and picker text. Picker mode 0 and the title are checked as well.
TEST_F(ModsPackages, InstallButtonPickerAndResults) {
    fake.fill_catalog(false);
    fake.table.archive_extension = nullptr;
    fake.table.archive_description = "";
    driver.frames(2, page);
    EXPECT_TRUE(driver.shows("Install .varadu"));
    ASSERT_TRUE(driver.click("###install", page));
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_EQ(pickers[0].mode, 0);
    EXPECT_EQ(pickers[0].title, "Install Mod Package");
    EXPECT_EQ(pickers[0].patterns, std::vector<std::string>{"*.varadu"});
    EXPECT_EQ(pickers[0].description, "Pelmar mod package (.varadu)");

    // Completions are called directly. A null path is a cancel and touches neither the status nor
    // the provider. A path installs, and a failure shows "slot 7 failed". With both fake.error and
    // provider_error cleared, the generic failure text is shown.
    pickers[0].completion(nullptr);
    EXPECT_STREQ(model->mods_status, "") << "a cancelled picker changes nothing";
    EXPECT_TRUE(fake.calls.empty());
    pickers[0].completion("/tmp/new.varadu");
    EXPECT_STREQ(model->mods_status, "Package installed. Changes apply when you press PLAY.");
    EXPECT_EQ(fake.call_log(), "install /tmp/new.varadu");
    fake.failing.insert(7);
    pickers[0].completion("/tmp/bad.varadu");
    EXPECT_STREQ(model->mods_status, "slot 7 failed");
    fake.error = "";
    fake.table.provider_error = nullptr;
    pickers[0].completion("/tmp/bad.varadu");
    EXPECT_STREQ(model->mods_status, "The mod operation failed.");

    // A custom extension becomes the single pattern "*" plus extension, and the description is
    // used as given.
    fake.table.archive_extension = ".zzz";
    fake.table.archive_description = "Zed packages";
    driver.frame(page);
    EXPECT_TRUE(driver.shows("Install .zzz"));
    ASSERT_TRUE(driver.click("###install", page));
    ASSERT_EQ(pickers.size(), 2u);
    EXPECT_EQ(pickers[1].patterns, std::vector<std::string>{"*.zzz"});
    EXPECT_EQ(pickers[1].description, "Zed packages");
}

// Each removal needs the detail's Remove button, then Remove in the popup, which names the package
// and version. With a, b and c, removing c at index 2 moves the selection to 1. Removing a at
// index 0 keeps 0, leaving only b.
TEST_F(ModsPackages, RemovingMovesTheSelectionUpExceptAtTheFirst) {
    fake.fill_catalog(false);
    for (const char* id : {"a", "b", "c"}) fake.add_package(id, std::string("Pack ") + id, "3.1");
    const struct {
        int selected, after;
        std::string removed;
    } cases[] = {{2, 1, "c"}, {0, 0, "a"}};
    for (const auto& c : cases) {
        model->mods_selected_package = c.selected;
        driver.frames(2, page);
        ASSERT_TRUE(driver.click("Remove", page, "##mod_detail"));
        driver.frame(page);
        EXPECT_TRUE(driver.shows("Remove Pack " + c.removed + " 3.1 from this installation?"));
        ASSERT_TRUE(driver.click("Remove", page, "Remove mod package?"));
        driver.frame(page);
        EXPECT_EQ(model->mods_selected_package, c.after);
        EXPECT_EQ(fake.calls.back(), "remove " + c.removed + " 3.1");
        EXPECT_FALSE(driver.shows("from this installation?")) << "the popup closed";
    }

    // The failing removal of b is still logged as the last call. The package stays, so the count
    // remains 1 and calls.back() below still reads "remove b 3.1" after Cancel.
    fake.failing.insert(8);
    model->mods_selected_package = 0;
    driver.frame(page);
    ASSERT_TRUE(driver.click("Remove", page, "##mod_detail"));
    driver.frame(page);
    ASSERT_TRUE(driver.click("Remove", page, "Remove mod package?"));
    driver.frame(page);
    EXPECT_STREQ(model->mods_status, "slot 8 failed");
    EXPECT_EQ(fake.packages.size(), 1u);

    driver.frame(page);
    ASSERT_TRUE(driver.click("Remove", page, "##mod_detail"));
    driver.frame(page);
    ASSERT_TRUE(driver.click("Cancel", page, "Remove mod package?"));
    driver.frame(page);
    EXPECT_FALSE(driver.shows("from this installation?"));
    EXPECT_EQ(fake.calls.back(), "remove b 3.1") << "Cancel removes nothing";
}

// Beta needs attention, so its status is drawn in warn. A search matching nothing replaces the
// list with a message, but neither clears the selection nor hides its detail.
TEST_F(ModsPackages, SearchWithoutMatchesKeepsTheDetail) {
    fake.fill_catalog(false);
    fake.add_package("a", "Alpha");
    fake.add_package("b", "Beta").info.needs_attention = 1;
    fake_text(fake.packages[1].info.status, "Needs a newer game file");
    model->mods_selected_package = 1;
    driver.frame(page);
    EXPECT_TRUE(driver.shows("Needs a newer game file"));
    EXPECT_EQ(driver.colour_of("Needs a newer game file"), colour(driver.theme.warn));
    std::snprintf(model->mods_search, sizeof model->mods_search, "%s", "nothing like it");
    driver.frame(page);
    EXPECT_TRUE(driver.shows("No matching packages."));
    EXPECT_TRUE(driver.shows("Beta")) << "the detail still shows the selection";
    EXPECT_EQ(model->mods_selected_package, 1);
}

// The heading counts failures with singular or plural wording: 1 package, then 2 after a second
// push. Each failure's message is drawn in warn with its key beside it. Without slot 29 the banner
// is not drawn.
TEST_F(ModsPackages, LoadFailureBannerCountsInSingularAndPlural) {
    feature_catalog();
    mod_diagnostic_info failure{};
    fake_text(failure.message, "manifest.toml: missing name");
    fake_text(failure.key, "packages/broken/1.0");
    fake.load_failures.push_back(failure);
    driver.frame(page);
    EXPECT_TRUE(driver.shows("1 mod package could not be loaded"));
    EXPECT_TRUE(driver.shows("These are not installed. Fix the manifest and restart, or run: varadu validate <path>"));
    EXPECT_EQ(driver.colour_of("manifest.toml: missing name"), colour(driver.theme.warn));
    EXPECT_TRUE(driver.shows("packages/broken/1.0"));
    fake.load_failures.push_back(failure);
    driver.frame(page);
    EXPECT_TRUE(driver.shows("2 mod packages could not be loaded"));
    fake.remove_slot(29);
    driver.frame(page);
    EXPECT_FALSE(driver.shows("could not be loaded"));
}

TEST_F(ModsPackages, AuthorLinksAreCappedAtEightAndOnlyWebLinksOpen) {
    fake.fill_catalog(false);
    fake_mod_package& p = fake.add_package("a", "Alpha");
    fake_text(p.info.author, "Ana and Bo");
    for (int i = 0; i < 8; ++i) {
        fake_text(p.info.author_links[i].name, "unused" + std::to_string(i));
        fake_text(p.info.author_links[i].url, "https://unused.example");
    }
    p.info.author_link_count = 9;  // the ninth would be past the array: never read
    fake_text(p.info.author_links[3].name, "Bo");
    fake_text(p.info.author_links[3].url, "HTTPS://bo.example");
    fake_text(p.info.author_links[5].name, "Ana");
    fake_text(p.info.author_links[5].url, "javascript:alert(1)");
    fake_text(p.info.source_url, "file:///etc/passwd");
    driver.frame(page);
    EXPECT_EQ(driver.colour_of("by:"), colour(driver.theme.text_muted));
    EXPECT_TRUE(driver.shows("Project page"));
    ASSERT_TRUE(driver.click_text("Bo", page));
    ASSERT_TRUE(driver.click_text("Ana", page));
    ASSERT_TRUE(driver.click_text("Project page", page));
    EXPECT_EQ(opened, std::vector<std::string>{"HTTPS://bo.example"});

    // A negative count clamps to zero links, so the click opens nothing new.
    p.info.author_link_count = -4;
    driver.frame(page);
    ASSERT_TRUE(driver.click_text("Bo", page));
    EXPECT_EQ(opened.size(), 1u) << "a negative count has no links";
}

// The package has its current 2.0 plus an installed 1.0. Picking row 1 in the opened combo logs
// "select a 1.0", and the fake then reports 1.0 as the version.
TEST_F(ModsPackages, VersionComboSelectsThroughTheProvider) {
    fake.fill_catalog(true);
    fake_mod_package& p = fake.add_package("a", "Alpha", "2.0");
    mod_version_info old{};
    fake_text(old.version, "1.0");
    p.versions.push_back(old);
    model->mods_show_packages = 1;
    driver.frames(2, page);
    ASSERT_TRUE(driver.click("##mod_version", page, "##mod_detail"));
    driver.frame(page);
    EXPECT_TRUE(driver.shows("1.0"));
    ASSERT_TRUE(driver.click_in({1, "##row"}, page, "##Combo_00"));
    EXPECT_EQ(fake.call_log(), "select a 1.0");
    EXPECT_STREQ(fake.packages[0].info.version, "1.0");

    // With slot 10 failing and provider_error null, the selection falls back to the generic
    // failure text.
    fake.failing.insert(10);
    fake.table.provider_error = nullptr;
    driver.frame(page);
    ASSERT_TRUE(driver.click("##mod_version", page, "##mod_detail"));
    driver.frame(page);
    ASSERT_TRUE(driver.click_in({0, "##row"}, page, "##Combo_00"));
    EXPECT_STREQ(model->mods_status, "The mod operation failed.");

    // With one version left, the combo is no longer drawn.
    p.versions.pop_back();
    driver.frame(page);
    EXPECT_FALSE(driver.shows("Select an installed version")) << "one version: no combo";
}

}  // namespace
