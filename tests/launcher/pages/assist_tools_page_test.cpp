// The assist tools page and the shortcut tables: the fast-forward speed in
// steps, when the Controller column shows, the cells' texts and what their
// buttons arm.
#include "launcher/pages/assist/assist_tools_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "launcher/shell/pads/launcher_pads.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/imgui_page_driver.h"

namespace {

// Three labels, matching shortcut_count in shortcut_model.
const char* const shortcut_labels[] = {"Refill health", "Skip cutscene", "Slow motion"};

// A copy of the default profile under another id.
const system_profile* default_profile_with_id(const char* id) {
    // Static so the returned pointer outlives the call; every call overwrites the same copy, so
    // only one such profile exists at a time.
    static system_profile copy;
    copy = *system_profile_for(nullptr);
    copy.id = id;
    return &copy;
}

// A model with the three shortcuts, used by every table test below.
std::unique_ptr<launcher_model> shortcut_model() {
    auto model = make_test_model();
    model->shortcut_names = shortcut_labels;
    model->shortcut_count = 3;
    model->settings_bindings = 1;
    return model;
}

TEST(AssistTools, FastForwardSpeedIsStoredInSteps) {
    auto model = shortcut_model();
    // Step 10 means the stored value is typed speed x 10, clamped to 20..50.
    model->fast_forward_step = 10;
    model->fast_forward_min = 20;
    model->fast_forward_max = 50;
    model->settings.fast_forward_speed = 30;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float typed;
        int32_t stored;
    } cases[] = {{7.0f, 50}, {2.46f, 25}, {0.5f, 20}, {nan, 20}, {inf, 20}, {-inf, 20}};
    for (const auto& c : cases) {
        fast_forward_set(model.get(), c.typed);
        EXPECT_EQ(model->settings.fast_forward_speed, c.stored) << c.typed;
    }

    // Through the page: the slider shows speed / divisor; the presets store
    // divisor x factor.
    model->settings.fast_forward_speed = 30;
    imgui_page_driver driver;
    const auto draw = [&] { draw_fast_forward(model.get()); };
    // Two frames so the layout has settled before the texts are read: 30 / 10 shows as "3.0x".
    driver.frames(2, draw);
    EXPECT_TRUE(driver.shows("3.0x")) << driver.texts;
    // The "4x" preset stores 10 x 4 = 40, and the slider then reads "4.0x".
    ASSERT_TRUE(driver.click_text("4x", draw));
    EXPECT_EQ(model->settings.fast_forward_speed, 40);
    driver.frame(draw);
    EXPECT_TRUE(driver.shows("4.0x"));
}

TEST(AssistTools, FastForwardBlockAndPageSliderDependOnTheDivisor) {
    auto model = shortcut_model();
    model->fast_forward_min = 2;
    model->fast_forward_max = 5;
    model->settings.fast_forward_speed = 3;
    const struct {
        int32_t divisor;
        bool block, page_slider;
    } cases[] = {{0, false, true}, {1, false, true}, {2, true, false}, {10, true, false}};
    for (const auto& c : cases) {
        model->fast_forward_step = c.divisor;
        imgui_page_driver driver;
        driver.frames(2, [&] { draw_fast_forward(model.get()); });
        EXPECT_EQ(driver.shows("FAST FORWARD"), c.block) << c.divisor;
        driver.frames(2, [&] { draw_assist_tools_page(model.get(), &driver.theme); });
        EXPECT_EQ(driver.shows("FAST-FORWARD SPEED"), c.page_slider) << c.divisor;
        if (c.page_slider) EXPECT_TRUE(driver.shows("3x")) << driver.texts;
    }
}

TEST(AssistTools, ControllerColumnOnPsxNeedsPlayerOnesPad) {
    auto model = shortcut_model();
    // pads[0] has instance id 0 and pads[1] id 7, so matching by id can reach only pads[1].
    pad_info pads[2] = {};
    pads[0].instance_id = 0;
    std::strcpy(pads[0].guid, "guid-zero");
    pads[1].instance_id = 7;
    std::strcpy(pads[1].guid, "03000000de280000ff11000001000000");
    // A profile other than "psx" allows the Controller column even with no pads, and so does a
    // null model.
    EXPECT_TRUE(controller_shortcuts_available_with(model.get(), nullptr, 0)) << "not psx: always";
    EXPECT_TRUE(controller_shortcuts_available_with(nullptr, nullptr, 0));
    model->profile = default_profile_with_id("psx");
    EXPECT_FALSE(controller_shortcuts_available_with(model.get(), pads, 2)) << "player 1 on the keyboard";
    // 2 is the gamepad source per the page's hint text; the unset pad_index then matches neither
    // pad.
    model->settings.input_source[0] = 2;
    EXPECT_FALSE(controller_shortcuts_available_with(model.get(), pads, 2)) << "no pad matches";
    model->pad_index[0] = 7;
    EXPECT_TRUE(controller_shortcuts_available_with(model.get(), pads, 2)) << "by id";
    // pads[0] has id 0, yet selecting 0 does not match it, so 0 works as "no pad".
    model->pad_index[0] = 0;
    EXPECT_FALSE(controller_shortcuts_available_with(model.get(), pads, 2)) << "id 0 never matches";
    // The stored GUID equals pads[1]'s, so matching falls back to the GUID when the id fails.
    std::strcpy(model->settings.pad_guid[0], "03000000de280000ff11000001000000");
    EXPECT_TRUE(controller_shortcuts_available_with(model.get(), pads, 2)) << "by GUID";

    // On the page: the hint replaces the column.
    model->settings.input_source[0] = 1;
    imgui_page_driver driver;
    driver.frames(2, [&] { draw_assist_binds(model.get(), &driver.theme, "t", 0, true); });
    EXPECT_FALSE(driver.shows_run("Controller")) << driver.texts;
    EXPECT_TRUE(driver.shows("Controller shortcuts hidden: set Player 1's input source to a gamepad."));
    // The page does not see the local pads array; with launcher_pads holding no matching pad it
    // reports player 1's gamepad as not connected.
    model->settings.input_source[0] = 2;
    driver.frames(2, [&] { draw_assist_binds(model.get(), &driver.theme, "t", 0, true); });
    EXPECT_TRUE(driver.shows("Controller shortcuts hidden: Player 1's gamepad is not connected."));
}

TEST(AssistTools, CellsShowBindingsAndArmTheCapture) {
    auto model = shortcut_model();
    model->settings.shortcut_keys[0] = 58;  // F1
    model->settings.shortcut_pads[0] = 5;
    // 1000 + mask encodes a chord: 0x5 sets bits 0 and 2, which the page renders as "a + x".
    model->settings.shortcut_pads[1] = 1000 + 0x5;
    imgui_page_driver driver;
    const auto draw = [&] { draw_assist_binds(model.get(), &driver.theme, "t", 0, true); };
    driver.frames(2, draw);
    EXPECT_TRUE(driver.shows("HOST SHORTCUTS")) << driver.texts;
    EXPECT_TRUE(driver.shows("Refill health"));
    EXPECT_TRUE(driver.shows("F1"));
    // The two shortcuts without a key show "(unbound)".
    EXPECT_TRUE(driver.shows("(unbound)"));
    EXPECT_TRUE(driver.shows("Reset Host Shortcuts"));
    EXPECT_FALSE(driver.shows("select +")) << "not psx";

    model->profile = default_profile_with_id("psx");
    model->settings.input_source[0] = 2;
    model->pad_index[0] = 7;
    // launcher_pads is global state: it is reset here, given a pad with id 7 to match pad_index,
    // and reset again at the end so later tests see no pads.
    launcher_pads = {};
    launcher_pads.pads[0].instance_id = 7;
    launcher_pads.count = 1;
    ASSERT_TRUE(controller_shortcuts_available(model.get()));

    // Pressing the key cell arms a key capture for that shortcut.
    ASSERT_TRUE(driver.click_text("F1", draw));
    // The first row's key cell arms a key capture (capture_pad 0) with capture_shortcut set to 1.
    EXPECT_EQ(model->capture_armed, 1);
    EXPECT_EQ(model->capture_shortcut, 1);
    EXPECT_EQ(model->capture_pad, 0);
    EXPECT_EQ(model->capture_input, 0);
    driver.frame(draw);
    EXPECT_TRUE(driver.shows("[ press a key...")) << driver.texts;  // the cell clips the end
    EXPECT_TRUE(driver.shows("Listening... (Esc cancels, Backspace unbinds)"));
    // Disarmed by hand so the following frames draw the normal table rather than the listening
    // prompt.
    model->capture_armed = 0;

    // With player 1's pad connected on "psx": the Controller column, single
    // buttons with Select, chords without, and the chord hint.
    driver.frames(2, draw);
    EXPECT_TRUE(driver.shows_run("Controller")) << driver.texts;
    EXPECT_TRUE(driver.shows("select + select")) << "code 5 is button 4, Select itself: " << driver.texts;
    EXPECT_TRUE(driver.shows_run("a + x")) << "a chord of buttons 0 and 2 needs no Select";
    EXPECT_TRUE(driver.shows("Single-button shortcuts fire with Select held"));
    launcher_pads = {};
}

TEST(AssistTools, RowLimitAndAssistModeTexts) {
    auto model = shortcut_model();
    model->assist_mode = 1;
    imgui_page_driver driver;
    // A row limit of 2 keeps the first two rows; the false argument also drops the Reset button.
    driver.frames(2, [&] { draw_assist_binds(model.get(), &driver.theme, "t", 2, false); });
    // assist_mode 1 changes the table title from "HOST SHORTCUTS".
    EXPECT_TRUE(driver.shows("ASSIST CONTROLS"));
    EXPECT_TRUE(driver.shows("Skip cutscene"));
    EXPECT_FALSE(driver.shows("Slow motion")) << "the row limit cuts the table";
    EXPECT_FALSE(driver.shows("Reset Assist Controls"));
    // The shortcuts table has no row limit, so the third row shows there.
    driver.frames(2, [&] { draw_assist_shortcuts(model.get(), &driver.theme); });
    EXPECT_TRUE(driver.shows("ASSIST SHORTCUTS"));
    EXPECT_TRUE(driver.shows("(global; requires Assist Tools)"));
    EXPECT_TRUE(driver.shows("Slow motion"));
}

// The bare fixture model has no shortcuts, so the page falls back to its generic explanation and
// draws no table.
TEST(AssistTools, EmptyAndOddModelsDrawWithoutFault) {
    auto model = make_test_model();
    const char* const holes[] = {nullptr, "Named"};
    imgui_page_driver driver;
    driver.frames(2, [&] {
        draw_assist_tools_page(model.get(), &driver.theme);
        draw_assist_shortcuts(model.get(), &driver.theme);
    });
    EXPECT_TRUE(driver.shows("ASSIST TOOLS / CHEATS"));
    EXPECT_TRUE(driver.shows("This optional host mode enables")) << "fallback explanation";
    EXPECT_FALSE(driver.shows("HOST SHORTCUTS")) << "no shortcuts, no table";

    // A null name must be skipped, and out-of-range key and pad codes must render as unbound
    // rather than index past a table.
    model->shortcut_names = holes;
    model->shortcut_count = 2;
    model->settings_bindings = 1;
    model->settings.shortcut_keys[0] = 100000;  // beyond every scancode
    model->settings.shortcut_pads[0] = -4;
    driver.frames(2, [&] { draw_assist_tools_page(model.get(), &driver.theme); });
    EXPECT_TRUE(driver.shows("Named"));
    EXPECT_TRUE(driver.shows("(unbound)"));
}

}  // namespace
