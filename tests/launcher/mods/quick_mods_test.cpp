/*
 * Tests the quick mods list and the ROM patch block. They drive draw_quick_mods or the whole page
 * through the fixture's driver, then check the drawn text, its colours and positions, the calls
 * the fake provider records, and the file pickers that get opened. The list is expected to show
 * only pinned features, to treat engine features specially, and to stop acting while a job runs.
 * The patch block is checked for when it appears and for how Enable, Clear and Browse behave with
 * and without a file.
 */
#include "launcher/pages/mods/quick_mods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/pages/mods/rom_patch_row.h"
#include "tests/launcher/mods/mods_page_fixture.h"

namespace {

struct QuickMods : mods_page_test {
    // One callable reused for every frame; it draws only the quick mods list against the fixture's
    // model.
    std::function<void()> quick = [this] { draw_quick_mods(model.get()); };
};

// Every feature is pinned except one, and one engine feature is left off. Where the names fall in
// the drawn text shows that Tidy menus is listed above Widescreen.
TEST_F(QuickMods, OnlyPinnedListedFeaturesSorted) {
    feature_catalog();
    for (auto& f : fake.features) f.info.quick_pin = 1;
    fake.features[2].info.quick_pin = 0;  // Sharp pixels
    fake.features[0].info.engine_feature = 1;  // Clock, off: not listed
    driver.frames(2, quick);
    EXPECT_TRUE(driver.shows("Quick Mods"));
    EXPECT_FALSE(driver.shows("Sharp pixels"));
    EXPECT_FALSE(driver.shows("Clock"));
    EXPECT_LT(driver.texts.find("Tidy menus"), driver.texts.find("Widescreen"));

    // Enabling the engine feature brings it into the list, but hide_engine_features removes it
    // even while it is enabled.
    fake.features[0].info.enabled = 1;
    driver.frame(quick);
    EXPECT_TRUE(driver.shows("Clock")) << "an engine feature shows while enabled";
    fake.table.hide_engine_features = 1;
    driver.frame(quick);
    EXPECT_FALSE(driver.shows("Clock")) << "never when the provider hides engine features";

    // With nothing pinned, and again with no mods provider at all, only the header is drawn.
    for (auto& f : fake.features) f.info.quick_pin = 0;
    driver.frame(quick);
    EXPECT_EQ(driver.texts, "Quick Mods\n") << "no pinned features: only the header";
    model->mods = nullptr;
    driver.frame(quick);
    EXPECT_EQ(driver.texts, "Quick Mods\n");
}

TEST_F(QuickMods, CheckboxAndNameToggleWhileTheDiscIsReady) {
    feature_catalog();
    fake.features[1].info.quick_pin = 1;  // Widescreen, enabled
    driver.frames(2, quick);
    // The checkbox turns the enabled Widescreen off; the next step shows that clicking its name
    // turns it back on.
    ASSERT_TRUE(driver.click_in({1, "##enabled"}, quick, "##quick_mod_list"));
    EXPECT_EQ(fake.calls.back(), "feature_enable gfx wide 0");
    driver.frame(quick);
    ASSERT_TRUE(driver.click_text("Widescreen", quick));
    EXPECT_EQ(fake.calls.back(), "feature_enable gfx wide 1");
    EXPECT_EQ(missing_picks, std::vector<std::string>{"gfx wide 0"});

    // While job_busy is set, both clicks still find their widgets, but neither call reaches the
    // provider.
    model->job_busy = 1;  // the disc is not ready while a job runs
    const size_t calls = fake.calls.size();
    driver.frame(quick);
    ASSERT_TRUE(driver.click_text("Widescreen", quick));
    ASSERT_TRUE(driver.click_in({1, "##enabled"}, quick, "##quick_mod_list"));
    EXPECT_EQ(fake.calls.size(), calls) << "the list is disabled";
}

using RomPatch = mods_page_test;

// With no mods provider the block still shows when patch_feature is set. Enabling without a file
// leaves patch_enabled at 0 and shows the message in the accent colour.
TEST_F(RomPatch, EnableWithoutAFileAndClearOnlyWithOne) {
    model->mods = nullptr;
    model->patch_feature = 1;
    driver.frames(2, page);
    EXPECT_TRUE(driver.shows("ROM PATCH"));
    EXPECT_TRUE(driver.shows("No patch selected")) << driver.texts;
    ASSERT_TRUE(driver.click("Enable ROM patch", page, "##rom_patch"));
    driver.frame(page);
    EXPECT_EQ(model->settings.patch_enabled, 0);
    EXPECT_TRUE(driver.shows("Select a patch file first."));
    EXPECT_EQ(driver.colour_of("Select a patch file first."), colour(driver.theme.accent));

    // A stale checksum shows whether Clear ran: it is disabled without a file.
    std::snprintf(model->settings.patched_crc_text, sizeof model->settings.patched_crc_text, "%s", "1234abcd");
    // The click lands on a disabled Clear, so the stale checksum staying unchanged proves that
    // Clear did nothing.
    ASSERT_TRUE(driver.click("Clear", page, "##rom_patch"));
    EXPECT_STREQ(model->settings.patched_crc_text, "1234abcd") << "Clear is disabled while no file was chosen";
    // The path is set directly so the cancelled pick below can be seen to keep it.
    std::snprintf(model->settings.patch_path, sizeof model->settings.patch_path, "%s", "/p/kept.ips");

    ASSERT_TRUE(driver.click("Browse...", page, "##rom_patch"));
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_EQ(pickers[0].title, "Select ROM patch");
    EXPECT_EQ(pickers[0].patterns, (std::vector<std::string>{"*.ips", "*.ips32", "*.bps"}));
    EXPECT_EQ(pickers[0].description, "ROM patches");
    // A null completion stands for a cancelled pick and keeps the old path; a real path replaces
    // it and turns the patch on.
    pickers[0].completion(nullptr);
    EXPECT_STREQ(model->settings.patch_path, "/p/kept.ips");
    pickers[0].completion("/p/new.bps");
    EXPECT_STREQ(model->settings.patch_path, "/p/new.bps");
    EXPECT_EQ(model->settings.patch_enabled, 1);
    driver.frame(page);
    EXPECT_TRUE(driver.shows("/p/new.bps"));
    // Once a file is set, Clear is enabled and empties the path.
    ASSERT_TRUE(driver.click("Clear", page, "##rom_patch"));
    EXPECT_STREQ(model->settings.patch_path, "");
}

// The block is absent until patch_feature is set. Its smaller y than the Features tab shows it is
// drawn above the tabs.
TEST_F(RomPatch, BlockSitsAboveTheTabsOnlyWhenOffered) {
    feature_catalog();
    driver.frame(page);
    EXPECT_FALSE(driver.shows("ROM PATCH"));
    model->patch_feature = 1;
    model->patch_hint = "Apply a translation.";
    driver.frame(page);
    EXPECT_TRUE(driver.shows("ROM PATCH"));
    EXPECT_TRUE(driver.shows("Apply a translation."));
    EXPECT_LT(driver.run_of("ROM PATCH")->pos.y, driver.run_of("Features")->pos.y);
}

}  // namespace
