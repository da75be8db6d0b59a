/*
 * Tests the helpers that turn desktop facts into a first window: shrinking a wanted size into the
 * usable area, parsing a forced "WxH" bounds value, applying a forced UI scale to logical sizes,
 * and centring or maximising the window with borders and a pixel ratio. Each helper is fed numbers
 * directly and checked against worked cases, so no display is needed.
 */
#include <gtest/gtest.h>

#include "launcher/shell/window/platform_window.h"

namespace {

TEST(FitInitialSize, Table) {
    // Room is the usable size minus 64 on each axis, and the wanted size shrinks by the smaller
    // room-to-wanted ratio, truncated: 1000 x 2000 gives room 936 x 1936, ratio 936/1100 and
    // height 880 x 0.851 = 748; 1000 x 700 gives ratio 636/880 and width 795, raised to 820
    // because the room is wide enough.
    const struct {
        int usable_w, usable_h, w, h, out_w, out_h;
    } cases[] = {
        {1000, 700, 1100, 880, 820, 636},   // room 936 x 636: 795 is raised to 820
        {1920, 1080, 1100, 880, 1100, 880}, // fits
        {64, 1000, 1100, 880, 1100, 880},   // a usable side of 64 or less changes nothing
        {800, 600, 1100, 880, 670, 536},    // room below 820 x 600: no raising
        {1000, 2000, 1100, 880, 936, 748},  // width-bound
    };
    for (const auto& c : cases) {
        // fit_initial_size rewrites w and h in place.
        int w = c.w, h = c.h;
        fit_initial_size(c.usable_w, c.usable_h, &w, &h);
        EXPECT_EQ(w, c.out_w) << c.usable_w << "x" << c.usable_h;
        EXPECT_EQ(h, c.out_h) << c.usable_w << "x" << c.usable_h;
    }
}

TEST(UsableBoundsSwitch, Table) {
    const struct {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {{"1000x700", true, 1000, 700}, {"0x700", false, 0, 0}, {"1000x", false, 0, 0},
                 {"-5x700", false, 0, 0},        {"junk", false, 0, 0}, {"", false, 0, 0}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(parse_usable_bounds(c.text, &w, &h), c.ok) << c.text;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    int w = 3, h = 4;
    EXPECT_FALSE(parse_usable_bounds(nullptr, &w, &h));
}

TEST(PlatformSizes, ForcedScaleDividesOnlyUnscaledWindows) {
    // The facts are the window size, the drawable pixel size and the system scale, as the HiDPI
    // case shows with 2200 x 1760 pixels at scale 2.
    const struct {
        const char* name;
        platform_size_facts facts;
        const char* force;
        int logical_w, logical_h;
        float ui_scale, ratio;
    } cases[] = {
        {"plain", {1100, 880, 1100, 880, 1.0f}, nullptr, 1100, 880, 1.0f, 1.0f},
        {"forced 2 on unscaled", {1100, 880, 1100, 880, 1.0f}, "2", 550, 440, 2.0f, 2.0f},
        {"forced 1.5", {1100, 880, 1100, 880, 1.0f}, "1.5", 733, 586, 1.5f, 1100.0f / 733.0f},
        // The system scales (HiDPI desktop): mouse coordinates already come
        // in logical units, so the ratio stays 1.
        {"system scales", {1100, 880, 2200, 1760, 2.0f}, nullptr, 1100, 880, 2.0f, 1.0f},
        {"forced over system", {1100, 880, 2200, 1760, 2.0f}, "3", 1100, 880, 3.0f, 1.0f},
        {"garbage ignored", {1100, 880, 1100, 880, 1.0f}, "lots", 1100, 880, 1.0f, 1.0f},
        {"1 ignored", {1100, 880, 1100, 880, 1.0f}, "1", 1100, 880, 1.0f, 1.0f},
        {"above 4 ignored", {1100, 880, 1100, 880, 1.0f}, "4.5", 1100, 880, 1.0f, 1.0f},
        {"no scale known", {1100, 880, 1100, 880, 0.0f}, nullptr, 1100, 880, 1.0f, 1.0f},
        {"zero width", {0, 0, 0, 0, 1.0f}, "2", 0, 0, 2.0f, 1.0f},
    };
    for (const auto& c : cases) {
        platform_window w{};
        // The drawable pixel size is passed through unchanged in every case.
        platform_apply_sizes(&w, c.facts, c.force);
        EXPECT_EQ(w.logical_width, c.logical_w) << c.name;
        EXPECT_EQ(w.logical_height, c.logical_h) << c.name;
        EXPECT_EQ(w.pixel_width, c.facts.pixel_width) << c.name;
        EXPECT_FLOAT_EQ(w.ui_scale, c.ui_scale) << c.name;
        EXPECT_FLOAT_EQ(w.pixel_ratio, c.ratio) << c.name;
    }
}

TEST(FitWindowPlacement, CentresOrMaximises) {
    const window_borders none{0, 0, 0, 0};
    // Fits: the target size, centred.
    window_placement p = fit_window_placement(SDL_Rect{0, 0, 1920, 1080}, none, 1.0f, 1100, 880);
    EXPECT_EQ(p.width, 1100);
    EXPECT_EQ(p.height, 880);
    EXPECT_FALSE(p.maximise);
    EXPECT_EQ(p.x, 410);
    EXPECT_EQ(p.y, 100);
    // Under QMT_FORCE_USABLE_BOUNDS 1000x700: room 968 x 668, maximised.
    p = fit_window_placement(SDL_Rect{0, 0, 1000, 700}, none, 1.0f, 1100, 880);
    EXPECT_EQ(p.width, 968);
    EXPECT_EQ(p.height, 668);
    EXPECT_TRUE(p.maximise);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 16);
    // Borders shrink the room and move the client area.
    p = fit_window_placement(SDL_Rect{100, 50, 1000, 700}, window_borders{30, 4, 4, 4}, 1.0f, 900, 600);
    EXPECT_EQ(p.width, 900);
    EXPECT_EQ(p.height, 600);
    EXPECT_FALSE(p.maximise);
    EXPECT_EQ(p.x, 100 + (1000 - 900 - 8) / 2 + 4);
    EXPECT_EQ(p.y, 50 + (700 - 600 - 34) / 2 + 30);
    // A forced ratio of 2 doubles the target and the margin.
    p = fit_window_placement(SDL_Rect{0, 0, 4000, 4000}, none, 2.0f, 1100, 880);
    EXPECT_EQ(p.width, 2200);
    EXPECT_EQ(p.height, 1760);
    // No room at all: placed at the target, never left of the bounds.
    p = fit_window_placement(SDL_Rect{0, 0, 20, 20}, none, 1.0f, 300, 300);
    EXPECT_EQ(p.width, 300);
    EXPECT_FALSE(p.maximise);
    EXPECT_EQ(p.x, 0);
}

}  // namespace
