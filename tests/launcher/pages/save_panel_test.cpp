// The save panel (password and battery save) and the memory card panels.
#include "launcher/pages/saves/save_panel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/imgui/wrapped_text.h"
#include "launcher/pages/page_text.h"
#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/widgets.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pages/page_fixture.h"
#include "tests/launcher/pickers/fake_dialogs.h"
#include "tests/support/test_paths.h"

namespace {

// The draw closure captures this, so a fixture must stay where it was built; a copy would keep
// drawing the original's model. Each panel is drawn inside a 600 x 600 child named "body", which
// is the window every click names.
struct panel_fixture {
    imgui_page_driver driver;
    std::unique_ptr<launcher_model> model = make_test_model();
    std::function<void()> draw;
    explicit panel_fixture(std::function<void(launcher_model*, const launcher_theme*)> panel) {
        draw = in_body(600.0f, 600.0f, [this, panel] { panel(model.get(), &driver.theme); });
    }
    // Two frames by default, so that items laid out in the first frame are in place to be found in
    // the second.
    void show(int frames = 2) { driver.frames(frames, draw); }
};

TEST(SavePanel, PasswordWithoutBatterySave) {
    const std::string dir = test_temp_dir("save_panel_pw");
    const std::string text_path = dir + "/password.txt";
    panel_fixture f(draw_save_panel);
    // The path pointer borrows text_path's buffer, which is declared before the fixture and so
    // outlives it.
    f.model->password_text_path = text_path.c_str();
    f.show();
    EXPECT_TRUE(f.driver.shows("Password"));
    EXPECT_TRUE(f.driver.shows("(Not set)"));
    EXPECT_FALSE(f.driver.shows("no save yet"));
    EXPECT_FALSE(f.driver.shows("Import"));

    // Edit switches the row into editing mode; the single frame after it shows Cancel in place of
    // "(Not set)".
    ASSERT_TRUE(f.driver.click("Edit", f.draw, "body"));
    f.show(1);
    EXPECT_TRUE(f.driver.shows("Cancel"));
    EXPECT_FALSE(f.driver.shows("(Not set)"));
    // The input field is clicked first so that it has keyboard focus before the text is typed.
    ASSERT_TRUE(f.driver.click("##pwedit", f.draw, "body"));
    f.driver.type("TREE-4", f.draw);
    ASSERT_TRUE(f.driver.click("Save", f.draw, "body"));
    EXPECT_STREQ(f.model->password_text, "TREE-4");
    // Saving both updates the model and writes the text file, ending it with a newline.
    EXPECT_EQ(read_test_file(text_path), "TREE-4\n");
    f.show(1);
    EXPECT_TRUE(f.driver.shows("TREE-4"));

    f.model->password_hint = "Code from the title screen";
    f.show(1);
    EXPECT_TRUE(f.driver.shows("Code from the title screen"));
}

TEST(SavePanel, BatteryRowFindsAnEmptyFileAndClearNeedsOne) {
    const std::string dir = test_temp_dir("save_panel_srm");
    const std::string save = dir + "/Quest.srm";
    panel_fixture f(draw_save_panel);
    f.model->has_save_path = 1;
    f.model->save_path = save.c_str();
    f.show();
    EXPECT_TRUE(f.driver.shows("no save yet"));
    // With no file on disk, Clear is disabled: clicking it sets no job error and makes no .bak
    // backup.
    ASSERT_TRUE(f.driver.click("Clear", f.draw, "body"));
    EXPECT_EQ(f.model->job_error[0], 0);
    EXPECT_FALSE(std::filesystem::exists(save + ".bak")) << "disabled without a file";

    // A zero-byte file still counts as an existing save, so the row shows its name and Clear
    // becomes enabled.
    write_test_file(save, "");
    f.show();
    EXPECT_TRUE(f.driver.shows("Quest.srm")) << "an empty file exists too";
    EXPECT_FALSE(f.driver.shows("no save yet"));
    // Clearing moves the save aside to <name>.bak instead of deleting it outright.
    ASSERT_TRUE(f.driver.click("Clear", f.draw, "body"));
    EXPECT_FALSE(std::filesystem::exists(save));
    EXPECT_TRUE(std::filesystem::exists(save + ".bak"));
    f.show();
    EXPECT_TRUE(f.driver.shows("no save yet"));

    // With a password too, both rows show.
    f.model->password_save_path = save.c_str();
    // With both a password path and a battery save path set, the password row and the battery
    // row's Import button appear together.
    f.show();
    EXPECT_TRUE(f.driver.shows("(Not set)"));
    EXPECT_TRUE(f.driver.shows("Import"));
}

// A game file without battery RAM has no battery file: nothing to import
// into (the picker does not open) and nothing to clear.
TEST(SavePanel, ImportNeedsABatteryFileToImportInto) {
    // builtin_picker is global state, so it is reset before the test; with no dialog program, a
    // request would open it, and that is what the test observes.
    fake_dialogs dialogs({});  // no dialog program: a request opens the built-in browser
    builtin_picker = builtin_picker_state{};
    const std::string save = test_temp_dir("save_panel_import") + "/Quest.srm";
    panel_fixture f(draw_save_panel);
    f.model->has_save_path = 1;
    // An empty save path means the game file has no battery file, so Import must not open a
    // picker.
    f.model->save_path = "";
    f.show();
    EXPECT_TRUE(f.driver.shows("no save yet"));
    ASSERT_TRUE(f.driver.click("Import", f.draw, "body"));
    EXPECT_FALSE(builtin_picker.open);

    f.model->save_path = save.c_str();
    f.show();
    ASSERT_TRUE(f.driver.click("Import", f.draw, "body"));
    EXPECT_TRUE(builtin_picker.open);
    // Reset again because the picker's completion refers to this test's objects, which are about
    // to be destroyed.
    builtin_picker = builtin_picker_state{};  // its completion points into this test
}

// A host whose save file for every game file is one file; it counts the
// clears asked of it.
int host_clears = 0;
std::string host_file;
// Returns the same host_file for every game file; snprintf cuts the path at size - 1 bytes and
// ends it with a terminator.
int host_file_of(const char*, char* path, int size) {
    std::snprintf(path, size_t(size), "%s", host_file.c_str());
    return 1;
}
int host_import(const char*, const char*, const char*, char*, int) { return battery_action_done; }
// Counts each clear and reports "Cleared." as the host's message.
int host_clear(const char*, const char*, char* told, int size) {
    host_clears++;
    std::snprintf(told, size_t(size), "Cleared.");
    return battery_action_done;
}
// Passed in the order file lookup, import, clear.
const battery_file_ops one_file_host = {host_file_of, host_import, host_clear};

// A file the launcher refuses to start has no save: the row says so and
// both buttons are disabled, whatever file is there.
TEST(SavePanel, ARefusedFileHasNoSaveAndNoButtons) {
    fake_dialogs dialogs({});
    builtin_picker = builtin_picker_state{};
    host_file = test_temp_dir("save_panel_refused") + "/save.srm";
    // An 8192-byte file is present, so a hidden row can only come from the refusal, not from a
    // missing file.
    write_test_file(host_file, std::string(8192, 'S'));
    host_clears = 0;
    panel_fixture f(draw_save_panel);
    f.model->has_save_path = 1;
    f.model->battery_files = &one_file_host;
    f.model->file_selected = 1;
    f.model->save_path = host_file.c_str();
    // Both refused identities run against the same fixture; SCOPED_TRACE names the failing one,
    // and host_clears must still be 0 after each.
    for (const identity_status refused : {identity_archive, identity_unreadable}) {
        SCOPED_TRACE(refused);
        f.model->identity = refused;
        f.show();
        EXPECT_TRUE(f.driver.shows("no save file")) << f.driver.texts;
        EXPECT_FALSE(f.driver.shows("save.srm"));
        ASSERT_TRUE(f.driver.click("Import", f.draw, "body"));
        EXPECT_FALSE(builtin_picker.open);
        ASSERT_TRUE(f.driver.click("Clear", f.draw, "body"));
        EXPECT_EQ(host_clears, 0);
    }
    // A not-verified file is not refused: its save name shows and Clear reaches the host exactly
    // once.
    f.model->identity = identity_not_verified;
    f.show();
    EXPECT_TRUE(f.driver.shows("save.srm"));
    ASSERT_TRUE(f.driver.click("Clear", f.draw, "body"));
    EXPECT_EQ(host_clears, 1);
}

// What the last action came to shows under the row, a refusal or a failure
// in the warning colour.
TEST(SavePanel, TheRowShowsWhatTheLastActionCameTo) {
    panel_fixture f(draw_save_panel);
    f.model->has_save_path = 1;
    f.model->save_path = "";
    // The theme colours are packed the same way that colour_of reports a run's colour, so the two
    // can be compared directly.
    const ImU32 warn = ImGui::ColorConvertFloat4ToU32(page_colour(f.driver.theme.warn));
    const ImU32 muted = ImGui::ColorConvertFloat4ToU32(page_colour(f.driver.theme.text_muted));
    text_copy(f.model->save_told, sizeof f.model->save_told, "Not imported: small.srm is 2048 bytes.");
    f.model->save_told_warns = 1;
    f.show();
    EXPECT_TRUE(f.driver.shows("Not imported: small.srm is 2048 bytes.")) << f.driver.texts;
    EXPECT_EQ(f.driver.colour_of("Not imported"), warn);
    text_copy(f.model->save_told, sizeof f.model->save_told, "Imported into save.srm.");
    f.model->save_told_warns = 0;
    f.show();
    EXPECT_TRUE(f.driver.shows("Imported into save.srm.")) << f.driver.texts;
    EXPECT_EQ(f.driver.colour_of("Imported into"), muted);
}

// The result line breaks at spaces only: at no width is a file name in it
// split at its dots ("save.srm." and "bad." on two lines).
TEST(SavePanel, TheResultLineNeverSplitsAFileName) {
    imgui_page_driver driver;
    auto model = make_test_model();
    model->has_save_path = 1;
    model->save_path = "";
    const std::string told = "Cleared. The damaged save.srm is kept as save.srm.bad.";
    text_copy(model->save_told, sizeof model->save_told, told.c_str());
    model->save_told_warns = 1;
    const ImU32 warn = ImGui::ColorConvertFloat4ToU32(page_colour(driver.theme.warn));
    // 91 widths from 200 to 560 in steps of 4, each drawn in a fresh body child.
    for (float width = 200.0f; width <= 560.0f; width += 4.0f) {
        SCOPED_TRACE(width);
        driver.frames(2, in_body(width, 300.0f, [&] { draw_save_panel(model.get(), &driver.theme); }));
        std::string shown;
        for (const auto& run : driver.runs) {
            // Only runs in the warning colour belong to the result line.
            if (run.colour != warn) continue;
            // Padding both sides with spaces only matches whole words: the run "save.srm." is
            // found as " save.srm. ", but a lone "bad." is not, because it only occurs inside
            // "save.srm.bad.".
            EXPECT_NE((" " + told + " ").find(" " + run.text + " "), std::string::npos) << "[" << run.text << "]";
            shown += (shown.empty() ? "" : " ") + run.text;
        }
        // Two lines show; a longer text scrolls in their room.
        EXPECT_EQ(told.rfind(shown, 0), 0u) << shown;
        // When the wrapped text fits in two font heights, the whole message must be visible; a
        // taller text only needs to show a prefix.
        if (text_wrapped_height(told.c_str(), width) <= 2.0f * ImGui::GetFontSize()) {
            EXPECT_EQ(shown, told);
        }
    }
}

TEST(SavePanel, LongNamesAreCutAtCharacterBoundaries) {
    imgui_page_driver driver;
    // One frame is run first so that ImGui has a current font for CalcTextSize.
    driver.frame([] {});
    // The name contains multi-byte UTF-8 characters, so a cut at an arbitrary byte could split one
    // of them.
    const char* name = "Sp\xC3\xA4terer Spielstand \xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC.srm";
    char out[160];
    EXPECT_STREQ(ellipsize_right(name, 10000.0f, out, sizeof out), name);
    for (float width = 0.0f; width < ImGui::CalcTextSize(name).x; width += 3.0f) {
        const std::string cut = ellipsize_right(name, width, out, sizeof out);
        ASSERT_GE(cut.size(), 3u);
        // Every cut ends with the three-byte UTF-8 ellipsis, with an unchanged prefix of the name
        // before it.
        EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
        const std::string prefix = cut.substr(0, cut.size() - 3);
        EXPECT_EQ(std::string(name).compare(0, prefix.size(), prefix), 0);
        if (!prefix.empty()) {
            // The byte after the prefix must not be a continuation byte (10xxxxxx), so the cut
            // falls on a character boundary.
            EXPECT_NE(static_cast<unsigned char>(name[prefix.size()]) & 0xC0, 0x80) << "cut inside a character";
            // The width limit is checked only when some prefix fits; when only the ellipsis
            // remains, as at 1 pixel, the result may be wider than the width asked for.
            EXPECT_LE(ImGui::CalcTextSize(cut.c_str()).x, width) << width;
        }
    }
    EXPECT_STREQ(ellipsize_right(name, 1.0f, out, sizeof out), "\xE2\x80\xA6");
    // A null name gives an empty string rather than an ellipsis.
    EXPECT_STREQ(ellipsize_right(nullptr, 1.0f, out, sizeof out), "");
}

// Adapts the slot-drawing call to the panel signature that panel_fixture takes, fixed to slot 0.
void draw_card_zero(launcher_model* model, const launcher_theme* theme) { draw_memcard_slot(model, theme, 0); }

TEST(MemoryCards, NamesAndBlockCounts) {
    panel_fixture f(draw_card_zero);
    system_profile profile = profile_copy("psx");
    f.model->profile = &profile;
    f.model->settings.memcard_enabled[0] = 1;
    // A path ending in a separator has no file name, so the slot shows its default name and,
    // unprobed, the sample count of 3 / 15.
    std::strcpy(f.model->settings.memcard_path[0], "/saves/cards/");
    f.show();
    EXPECT_TRUE(f.driver.shows("Memory Card 1")) << f.driver.texts;
    EXPECT_TRUE(f.driver.shows("3 / 15")) << "the sample picture without a probe";
    EXPECT_TRUE(f.driver.shows("Enabled"));
    EXPECT_TRUE(f.driver.shows("Browse"));
    EXPECT_TRUE(f.driver.shows("New"));

    // The name is taken after the last backslash as well, so a Windows path shows as slot1.mcd.
    std::strcpy(f.model->settings.memcard_path[0], "C:\\cards\\slot1.mcd");
    f.model->memcard_probed[0] = 1;
    f.model->memcard_blocks[0] = 0x7FFF;
    f.show();
    EXPECT_TRUE(f.driver.shows("slot1.mcd"));
    EXPECT_TRUE(f.driver.shows("15 / 15"));

    char name[40];
    f.model->settings.memcard_path[1][0] = 0;
    memcard_display_name(f.model.get(), 1, name, sizeof name);
    EXPECT_STREQ(name, "Memory Card 2");
    // The test expects 0x7FFF and 0xFFFF both to give 15 and 37 to give 3, so the count never
    // exceeds the card's 15 blocks.
    EXPECT_EQ(memcard_used_blocks(0x7FFF), 15);
    EXPECT_EQ(memcard_used_blocks(0xFFFF), 15) << "only 15 blocks count";
    EXPECT_EQ(memcard_used_blocks(37), 3);

    // Clicks the first item labelled "Enabled" inside body, which turns the card off.
    ASSERT_TRUE(f.driver.click_in({0, "Enabled"}, f.draw, "body"));
    EXPECT_EQ(f.model->settings.memcard_enabled[0], 0);
}

// Whether the frame drew a vertex in the colour.
bool drew_colour(ImU32 colour) {
    // Looks for an exact packed-colour match on any vertex in any draw list of the last frame.
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
            if (v.col == colour) return true;
    return false;
}

TEST(MemoryCards, ADisabledCardDimsItsGridAndButtons) {
    panel_fixture f(draw_card_zero);
    system_profile profile = profile_copy("psx");
    f.model->profile = &profile;
    f.model->memcard_probed[0] = 1;
    f.model->memcard_blocks[0] = 0x7FFF;
    const theme_colour& accent = f.driver.theme.accent;
    f.model->settings.memcard_enabled[0] = 1;
    f.show();
    // While enabled, the used-block squares use the full accent and nothing is drawn at 40 %;
    // disabling the card switches them to the 40 % accent.
    EXPECT_TRUE(drew_colour(theme_color_u32(accent, 1.0f)));
    EXPECT_FALSE(drew_colour(theme_color_u32(accent, 0.4f)));
    f.model->settings.memcard_enabled[0] = 0;
    f.show();
    EXPECT_TRUE(drew_colour(theme_color_u32(accent, 0.4f))) << "the filled squares at 40 %";
}

}  // namespace
