/*
 * Checks the Files and Validation blocks of a feature's detail on the mods page, drawn headless
 * through mods_page_test. Each test calls feature_catalog(), adds resources or diagnostics to
 * fake.features[0] (the "clock" feature of package "hud"), then draws frames. It then reads the
 * driver's recorded text and colours, or clicks inside the ##mod_feature_detail window. Button
 * clicks report back through the recorders in the fixture (resource_picks, opened) and through
 * model->mods_status.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/pages/mods/mod_features_tab.h"
#include "tests/launcher/mods/mods_page_fixture.h"
#include "tests/support/temp_working_folder.h"

namespace {

using ModsFiles = mods_page_test;

// Each resource's path, kind and description pick its button label. r0 has no path and kind
// "folder", so it shows Select folder. r1 has a path, so it shows Change folder. r2 has neither a
// path nor a kind and gets Select file, because r3, the only file with a path, shows Change file.
// r3 is not required, so its name gains "(optional)". r4's description turns its label into the
// texture-pack one.
TEST_F(ModsFiles, ButtonLabelsFollowPathFormatAndTexturePacks) {
    feature_catalog();
    auto& resources = fake.features[0].resources;
    resources.push_back(fake_mod_provider::make_resource("r0", "Music", true, "", "folder"));
    resources.push_back(fake_mod_provider::make_resource("r1", "Voices", true, "/v", "directory"));
    resources.push_back(fake_mod_provider::make_resource("r2", "Tiles", true, ""));
    resources.push_back(fake_mod_provider::make_resource("r3", "Map", false, "/m.bin", "file"));
    resources.push_back(fake_mod_provider::make_resource("r4", "Pack", true, "", "folder"));
    fake_text(resources[4].file_description, "HD texture pack");
    driver.frames(2, page);
    EXPECT_TRUE(driver.shows("Files"));
    for (const char* label : {"Select folder", "Change folder", "Select file", "Change file",
                              "Select Texture Pack Folder", "Map (optional)"})
        EXPECT_TRUE(driver.shows(label)) << label;
    EXPECT_TRUE(driver.shows("Not selected"));
    // The recorded pick names package hud, feature clock and resource r2, so the third Select file
    // button reaches the picker with the right resource.
    ASSERT_TRUE(driver.click_in({2, "Select file"}, page, "##mod_feature_detail"));
    EXPECT_EQ(resource_picks, std::vector<std::string>{"hud clock r2"});

    // Drops slot 27 from the provider table and redraws once. The assertion that follows expects
    // the whole block, heading included, to disappear.
    fake.remove_slot(27);
    driver.frame(page);
    EXPECT_FALSE(driver.shows("Files")) << "without the path slot no block";
}

TEST_F(ModsFiles, StatusColours) {
    feature_catalog();
    auto& resources = fake.features[0].resources;
    // Each call adds a resource with id "r" whose name and status are the same text. ok is the
    // provider's verification flag, and the cases vary it together with required, path and the
    // texture-pack description.
    auto add = [&](const char* status, bool required, const char* path, int ok, const char* description = "") {
        mod_resource_info r = fake_mod_provider::make_resource("r", status, required, path);
        fake_text(r.status, status);
        fake_text(r.file_description, description);
        r.ok = ok;
        resources.push_back(r);
    };
    add("Verified pack", true, "/p", 1, "HD texture pack");
    add("Verified file", true, "/f", 1);
    add("Not installed anywhere", true, "", 0);
    add("No texture pack installed yet", true, "", 0);
    add("Optional and empty", false, "", 0);
    add("Wrong checksum", true, "/x", 0);
    driver.frames(2, page);
    auto status_colour = [&](const std::string& status) {
        // The label comes first (the same text here); the status run is the last.
        ImU32 found = 0;
        // The loop never breaks, so the last matching run wins. With no match the result stays 0.
        for (const auto& run : driver.runs)
            if (run.text == status) found = run.colour;
        return found;
    };
    // A verified texture pack uses a fixed green rather than a theme colour. A verified file uses
    // highlight. Any empty path is muted whether required or not. warn is only for a path that is
    // set but not ok.
    EXPECT_EQ(status_colour("Verified pack"), ImGui::ColorConvertFloat4ToU32(ImVec4(0.25f, 0.80f, 0.35f, 1.0f)));
    EXPECT_EQ(status_colour("Verified file"), colour(driver.theme.highlight));
    EXPECT_EQ(status_colour("Not installed anywhere"), colour(driver.theme.text_muted)) << "muted though required";
    EXPECT_EQ(status_colour("No texture pack installed yet"), colour(driver.theme.text_muted));
    EXPECT_EQ(status_colour("Optional and empty"), colour(driver.theme.text_muted));
    EXPECT_EQ(status_colour("Wrong checksum"), colour(driver.theme.warn));
}

TEST_F(ModsFiles, ClearSelectionAndOpenFolder) {
    temp_working_folder folder("mods_open_folder");
    feature_catalog();
    auto& resources = fake.features[0].resources;
    resources.push_back(fake_mod_provider::make_resource("music", "Music", false, folder.path, "folder"));
    driver.frames(2, page);
    ASSERT_TRUE(driver.click_in({0, "Open folder"}, page, "##mod_feature_detail"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("file:///", 0), 0u);
    EXPECT_STREQ(model->mods_status, "Music opened.");

    // From here the recorder returns false. With open_error empty the page falls back to its
    // generic text; once open_error is set, that text is shown as is.
    open_result = false;
    ASSERT_TRUE(driver.click_in({0, "Open folder"}, page, "##mod_feature_detail"));
    EXPECT_STREQ(model->mods_status, "The system folder opener failed.");
    open_error = "opener crashed";
    ASSERT_TRUE(driver.click_in({0, "Open folder"}, page, "##mod_feature_detail"));
    EXPECT_STREQ(model->mods_status, "opener crashed");

    // The path now names a file that was never created inside the temp folder. The existence check
    // fails before the opener runs, so opened keeps the three calls made above.
    fake_text(resources[0].path, folder.file("gone"));
    driver.frame(page);
    ASSERT_TRUE(driver.click_in({0, "Open folder"}, page, "##mod_feature_detail"));
    EXPECT_STREQ(model->mods_status, "The selected folder does not exist.");
    EXPECT_EQ(opened.size(), 3u);

    // Clearing calls resource_set_path with an empty path, shown as []. After a redraw the empty
    // path hides both buttons.
    ASSERT_TRUE(driver.click_in({0, "Clear selection"}, page, "##mod_feature_detail"));
    EXPECT_STREQ(model->mods_status, "Music selection cleared. Changes apply on PLAY.");
    EXPECT_EQ(fake.calls.back(), "resource_set_path hud clock music []");
    driver.frame(page);
    EXPECT_FALSE(driver.shows("Clear selection"));
    EXPECT_FALSE(driver.shows("Open folder"));
}

// A feature status with needs_attention set is drawn in warn. A severity-2 diagnostic is warn,
// while the zero-initialised note is muted. A key adds a "Resource:" line. related_a and related_b
// are joined with " / ", or shown alone when only one is set.
TEST_F(ModsFiles, DiagnosticsBlock) {
    feature_catalog();
    mod_feature_info& f = fake.features[0].info;
    fake_text(f.status, "Needs the music pack");
    f.needs_attention = 1;
    mod_diagnostic_info problem{}, note{};
    problem.severity = 2;
    fake_text(problem.message, "Two features patch the same code");
    fake_text(problem.key, "music");
    fake_text(problem.related_a, "hud/clock");
    fake_text(problem.related_b, "gfx/wide");
    fake_text(note.message, "Slower on old machines");
    fake_text(note.related_b, "gfx/sharp");
    fake.features[0].diagnostics = {problem, note};
    driver.frames(2, page);
    EXPECT_EQ(driver.colour_of("Needs the music pack"), colour(driver.theme.warn));
    EXPECT_EQ(driver.colour_of("Validation"), colour(driver.theme.accent));
    EXPECT_EQ(driver.colour_of("Two features patch the same code"), colour(driver.theme.warn));
    EXPECT_EQ(driver.colour_of("Slower on old machines"), colour(driver.theme.text_muted));
    EXPECT_TRUE(driver.shows("Resource: music"));
    EXPECT_TRUE(driver.shows("Also involved: hud/clock / gfx/wide"));
    EXPECT_TRUE(driver.shows("Also involved: gfx/sharp"));

    // With the flag cleared the status turns muted. Without slot 21 the Validation heading is not
    // drawn at all.
    f.needs_attention = 0;
    fake.remove_slot(21);
    driver.frame(page);
    EXPECT_EQ(driver.colour_of("Needs the music pack"), colour(driver.theme.text_muted));
    EXPECT_FALSE(driver.shows("Validation"));
}

}  // namespace
