// The game window against the display: the size it opens at and the
// largest scale WindowBigger reaches stay inside the usable area.
#include "host/video/window_size.h"

#include <gtest/gtest.h>

#include "host/config/host_config.h"
#include "host/video/present.h"
#include "src/gen/game_descriptor.h"

namespace {

// A 1920 x 1080 desktop with a 40-pixel task bar, and a small laptop
// screen; both with the default borders (31 above, 1 on the other sides).
const window_display_area full_hd{0, 0, 1920, 1040, 31, 1, 1, 1};
const window_display_area small_screen{0, 0, 1024, 738, 31, 1, 1, 1};

struct fit_case {
    const char* what;
    window_display_area area;
    int width, height;
    int fitted_width, fitted_height;
};

TEST(WindowFitArea, ShrinksWhatDoesNotFitKeepingItsAspect) {
    const fit_case cases[] = {
        {"fits as it is", full_hd, 1280, 960, 1280, 960},
        {"exactly the room", full_hd, 1918, 1008, 1918, 1008},
        {"a huge square", full_hd, 100000, 100000, 1008, 1008},
        {"too wide", full_hd, 4000, 1000, 1918, 479},
        {"too tall", full_hd, 1000, 4000, 252, 1008},
        {"4:3 on a small screen", small_screen, 3200, 2400, 941, 706},
        {"one pixel too wide", full_hd, 1919, 500, 1918, 499},
    };
    for (const fit_case& c : cases) {
        int w = c.width, h = c.height;
        window_fit_area(c.area, &w, &h);
        EXPECT_EQ(w, c.fitted_width) << c.what;
        EXPECT_EQ(h, c.fitted_height) << c.what;
    }
}

TEST(WindowLargestScale, TheWholeScaleThatFitsWithAQuarterToSpare) {
    EXPECT_EQ(window_largest_scale(full_hd, 320, 240), 4);      // 1280 x 960
    EXPECT_EQ(window_largest_scale(small_screen, 320, 240), 3);  // 960 x 720
    // (80 + 1022) / 320 = 3: a quarter of the base may spill over.
    EXPECT_EQ(window_largest_scale(window_display_area{0, 0, 1024, 1024, 0, 1, 1, 1}, 320, 240), 3);
    EXPECT_EQ(window_largest_scale(window_display_area{0, 0, 200, 150, 31, 1, 1, 1}, 320, 240), 0);
}

class WindowStartSize : public ::testing::Test {
protected:
    host_config saved{};
    uint8_t saved_scale = 0;
    void SetUp() override {
        saved = g_config;
        saved_scale = window_scale;
    }
    void TearDown() override {
        g_config = saved;
        window_scale = saved_scale;
    }
};

TEST_F(WindowStartSize, WindowSizeIsBroughtInsideTheDisplay) {
    g_config.window_width = 100000;
    g_config.window_height = 100000;
    window_scale = 3;
    int w = 0, h = 0;
    window_start_size(nullptr, 256, &full_hd, &w, &h);
    EXPECT_EQ(w, 1008);
    EXPECT_EQ(h, 1008);
    EXPECT_EQ(window_scale, 3) << "WindowSize leaves the scale for WindowBigger";
    // Without a known display the size stays as asked.
    window_start_size(nullptr, 256, nullptr, &w, &h);
    EXPECT_EQ(w, 100000);
    EXPECT_EQ(h, 100000);
}

TEST_F(WindowStartSize, WindowScaleComesDownToTheLargestThatFits) {
    g_config.window_width = g_config.window_height = 0;
    const struct {
        uint8_t scale;
        const window_display_area* area;
        uint8_t kept_scale;
        int width, height;
    } cases[] = {
        {10, &full_hd, 4, 1280, 960},
        {10, &small_screen, 3, 960, 720},
        {2, &full_hd, 2, 640, 480},
        {10, nullptr, 10, 3200, 2400},
    };
    for (const auto& c : cases) {
        window_scale = c.scale;
        int w = 0, h = 0;
        window_start_size(nullptr, 256, c.area, &w, &h);
        EXPECT_EQ(window_scale, c.kept_scale) << int(c.scale);
        EXPECT_EQ(w, c.width) << int(c.scale);
        EXPECT_EQ(h, c.height) << int(c.scale);
    }
    // A screen smaller than one scale still opens at scale 1.
    window_scale = 3;
    const window_display_area tiny{0, 0, 200, 150, 31, 1, 1, 1};
    int w = 0, h = 0;
    window_start_size(nullptr, 256, &tiny, &w, &h);
    EXPECT_EQ(window_scale, 1);
}

TEST_F(WindowStartSize, TheDescriptorsBaseSizeIsScaled) {
    g_config.window_width = g_config.window_height = 0;
    game_descriptor d{};
    d.window_width_hook = [](int raster) { return raster * 2; };
    d.window_height_hook = [] { return 300; };
    window_scale = 10;
    int w = 0, h = 0;
    window_start_size(&d, 256, &full_hd, &w, &h);
    // (128 + 1918) / 512 = 3 across, (75 + 1008) / 300 = 3 down.
    EXPECT_EQ(window_scale, 3);
    EXPECT_EQ(w, 1536);
    EXPECT_EQ(h, 900);
}

}  // namespace
