// Runs the launcher window in-process on the offscreen video driver (real GL
// on llvmpipe, no display), hidden, with switches set for one test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launcher/shell/frame/frame_loop.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/window/platform_window.h"
#include "platform/env.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/scoped_env.h"

// The switches of a hidden offscreen launcher of exactly 1,100 x 880 (the
// offscreen driver cannot resize a GL surface, so nothing is fitted), plus
// the test's own.
inline std::unique_ptr<scoped_env> offscreen_launcher_env(std::vector<std::pair<std::string, std::string>> extra) {
    std::vector<std::pair<std::string, std::string>> all = {
        {"SDL_VIDEODRIVER", "offscreen"}, {"QMT_TEST_HIDDEN", "1"}, {"QMT_FORCE_USABLE_BOUNDS", "4000x4000"},
        {"QMT_SCRIPT", ""}, {"QMT_SMOKE_FRAMES", ""}, {"QMT_FORCE_SCALE", ""}, {"QMT_NAV_ALWAYS", ""}};
    for (auto& e : extra) {
        bool replaced = false;
        for (auto& a : all)
            if (a.first == e.first) {
                a.second = e.second;
                replaced = true;
            }
        if (!replaced) all.push_back(e);
    }
    return std::make_unique<scoped_env>(all);
}

// Opens the window, runs the loop over the model, closes the window; returns
// the loop's action, or -1 when no window opened.
inline int run_loop(launcher_model* model) {
    platform_window window;
    EXPECT_TRUE(platform_open(&window, "loop test", 1100, 880));
    if (!window.window) return -1;
    launcher_theme theme;
    launcher_theme_default(&theme);
    const int action = dvl_backend_run(&window, model, &theme);
    platform_close(&window);
    return action;
}

// Skips the test when this machine has no offscreen GL.
#define REQUIRE_OFFSCREEN_GL()                                                           \
    do {                                                                                 \
        gl_test_context probe;                                                           \
        if (!probe.open()) GTEST_SKIP() << "OpenGL is not available here (" << probe.failure << ")"; \
    } while (0)

// Centres of the launcher's controls in a 1,100 x 880 window (logical units).
constexpr float settings_button_x = 1021, settings_button_y = 47;
constexpr float play_button_x = 971, play_button_y = 818;
constexpr float quit_game_button_x = 769, quit_game_button_y = 818;
