#include "launcher/shell/frame/frame_loop.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "launcher/core/options/binding_capture.h"
#include "launcher/shell/frame/dbg_script.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/window/platform_window.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/shell/launcher_run_fixture.h"

namespace {

std::string click(float x, float y) { return "click:" + std::to_string(x) + "," + std::to_string(y); }

TEST(FrameLoop, SmokeFramesDrawThreeFramesThenQuit) {
    REQUIRE_OFFSCREEN_GL();
    const auto env = offscreen_launcher_env({{"QMT_SMOKE_FRAMES", "3"}, {"QMT_SCRIPT", "wait:100"}});
    auto model = make_test_model();
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    // The script's wait was taken on frame 1 and counted down on frames 2 and 3.
    EXPECT_EQ(dbgscript_state()->wait_frames, 98);
}

TEST(FrameLoop, ClicksReachTheHeaderButtons) {
    REQUIRE_OFFSCREEN_GL();
    const auto env = offscreen_launcher_env(
        {{"QMT_SCRIPT", "wait:1;" + click(settings_button_x, settings_button_y) + ";wait:2;quit"}});
    auto model = make_test_model();
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    EXPECT_EQ(model->view, launcher_view_settings);

    // "< Back" sits where "Settings" was.
    const auto back = offscreen_launcher_env(
        {{"QMT_SCRIPT", "wait:1;" + click(settings_button_x, settings_button_y) + ";wait:2;quit"}});
    model->action = model_action_none;
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    EXPECT_EQ(model->view, launcher_view_home);
}

TEST(FrameLoop, ForcedScaleClicksLandAtLogicalCoordinates) {
    REQUIRE_OFFSCREEN_GL();
    // At scale 2 over an unscaled window the 1,100 x 880 logical window is
    // given 2,200 x 1,760 pixels; "Settings" at (1021, 47) is clicked in
    // window pixels at twice that.
    const auto env = offscreen_launcher_env(
        {{"QMT_FORCE_SCALE", "2"},
         {"QMT_SCRIPT", "wait:1;" + click(2 * settings_button_x, 2 * settings_button_y) + ";wait:2;quit"}});
    auto model = make_test_model();
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    EXPECT_EQ(model->view, launcher_view_settings);
}

TEST(FrameLoop, InGameQuitGameEndsWithQuit) {
    REQUIRE_OFFSCREEN_GL();
    const auto env = offscreen_launcher_env(
        {{"QMT_SCRIPT", "wait:1;" + click(quit_game_button_x, quit_game_button_y) + ";wait:3"}});
    auto model = make_test_model();
    model->in_game = 1;
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    EXPECT_GT(dbgscript_state()->wait_frames, 0) << "QUIT GAME ended the loop before the script did";

    // RESUME stays disabled without a file: clicking it does nothing.
    const auto resume = offscreen_launcher_env(
        {{"QMT_SCRIPT", "wait:1;" + click(play_button_x, play_button_y) + ";wait:3;view:credits;wait:1"}});
    model->action = model_action_none;
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    EXPECT_EQ(model->view, launcher_view_credits) << "the script ran to its end";
}

TEST(FrameLoop, KeyboardReachesTheFooter) {
    REQUIRE_OFFSCREEN_GL();
    // Backspace moves focus to PLAY; Space presses it.
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:1;key:Backspace;wait:1;key:Space;wait:3;quit"}});
    auto model = make_test_model();
    model->file_selected = 1;
    std::snprintf(model->file_path, sizeof model->file_path, "%s", "/games/game.sfc");
    EXPECT_EQ(run_loop(model.get()), model_action_play);
}

TEST(FrameLoop, KeysTheCaptureTakesReachNoWidget) {
    REQUIRE_OFFSCREEN_GL();
    // The same keys that press PLAY above, with a binding capture armed:
    // Backspace unbinds and ends the capture without moving the focus to
    // PLAY, so the Space after it presses nothing.
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:1;key:Backspace;wait:1;key:Space;wait:3;quit"}});
    auto model = make_test_model();
    model->file_selected = 1;
    std::snprintf(model->file_path, sizeof model->file_path, "%s", "/games/game.sfc");
    model->settings_bindings = 1;  // bindings held in the settings: nothing is written
    model->settings.key_codes[0][3] = SDL_SCANCODE_J;
    launcher_capture_key(model.get(), 3);
    ASSERT_TRUE(model->capture_armed);
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
    EXPECT_FALSE(model->capture_armed);
    EXPECT_EQ(model->settings.key_codes[0][3], 0) << "Backspace went to the capture";

    // Without the capture, Space alone does not press PLAY either: only the
    // Backspace that the capture took would have moved the focus there.
    const auto space = offscreen_launcher_env({{"QMT_SCRIPT", "wait:1;key:Space;wait:3;quit"}});
    model->action = model_action_none;
    EXPECT_EQ(run_loop(model.get()), model_action_quit);
}

TEST(FrameLoop, PadNavigationNeedsAPadButtonAndNoCapture) {
    auto model = make_test_model();
    EXPECT_FALSE(dvl_gamepad_nav_allowed(model.get(), false));
    EXPECT_TRUE(dvl_gamepad_nav_allowed(model.get(), true));
    model->capture_armed = 1;
    EXPECT_FALSE(dvl_gamepad_nav_allowed(model.get(), true));
    model->capture_armed = 0;
    model->capture_hotkey = 1;
    EXPECT_FALSE(dvl_gamepad_nav_allowed(model.get(), true));
    model->capture_hotkey = 0;
    model->capture_camera = 1;
    EXPECT_FALSE(dvl_gamepad_nav_allowed(model.get(), true));
}

TEST(FrameLoop, ScriptedPadButtonsNavigate) {
    REQUIRE_OFFSCREEN_GL();
    // A pad button switches pad navigation on; the pad's A (button 0) then
    // activates PLAY, the default focus, through controller events of a pad
    // the launcher never opened (instance 42).
    const auto env = offscreen_launcher_env({{"QMT_SCRIPT", "wait:1;padbutton:1;wait:2;padbutton:0;wait:3;quit"}});
    auto model = make_test_model();
    model->file_selected = 1;
    std::snprintf(model->file_path, sizeof model->file_path, "%s", "/games/game.sfc");
    EXPECT_EQ(run_loop(model.get()), model_action_play);
}

}  // namespace
