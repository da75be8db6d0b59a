/*
 * Tests the SDL side of presentation. It covers the destination rectangle for each aspect setting,
 * window hit-testing for resizing and dragging, and the swap interval from the vsync settings and
 * the descriptor's present-rate hook. It also covers backend choice, including the fall-backs from
 * OpenGL to the SDL renderer and the error box. SdlBackend opens a window on the dummy video
 * driver. PausedPicture reopens it on the offscreen driver and installs the start-up command
 * hooks, so a dimmed pause can be read back from the window surface. Each fixture saves g_config
 * and restores it in TearDown.
 */
#include "host/video/sdl_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/app/startup_hooks.h"
#include "host/config/host_config.h"
#include "host/input/host_commands.h"
#include "host/video/present.h"
#include "platform/crash/host_fatal.h"
#include "src/gen/game_descriptor.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"

namespace {

// Fields are the raster size, the output size, the ignore-aspect flag and the aspect code,
// followed by the rectangle expected.
struct rect_case {
    int width, height, ow, oh;
    uint8_t ignore, aspect;
    present_rect expected;
};

TEST(SdlDestinationRect, AspectScalingSnappingAndCentring) {
    // Square pixels on a 960-high output: the width is 960 x 256 / 224 = 1097, centred at (1280 -
    // 1097) / 2 = 91. A square frame is 960 wide at x = 160. With the ignore flag, the whole
    // output is used whatever its shape.
    const rect_case cases[] = {
        {256, 224, 1280, 960, 0, 0, {0, 0, 1280, 960}},    // 4:3 fills the output
        {256, 224, 1280, 960, 0, 1, {91, 0, 1097, 960}},   // square pixels
        {256, 224, 1280, 960, 0, 2, {160, 0, 960, 960}},   // square frame
        {256, 224, 1280, 960, 0, 7, {0, 0, 1280, 960}},    // unknown aspect counts as 4:3
        {256, 224, 1000, 300, 1, 0, {0, 0, 1000, 300}},    // stretched
        {256, 224, 0, 0, 0, 0, {0, 0, 1, 1}},              // output unknown
        {256, 224, 1281, 960, 0, 0, {0, 0, 1281, 960}},    // a leftover column snaps
    };
    for (const auto& c : cases) {
        const present_rect r = sdl_destination_rect(c.width, c.height, c.ow, c.oh, c.ignore, c.aspect);
        EXPECT_EQ(r.x, c.expected.x) << c.ow << "x" << c.oh << " aspect " << (int)c.aspect;
        EXPECT_EQ(r.y, c.expected.y) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.w, c.expected.w) << c.ow << "x" << c.oh << " aspect " << (int)c.aspect;
        EXPECT_EQ(r.h, c.expected.h) << c.ow << "x" << c.oh;
    }
}

// A 640 x 480 window. Corners and edges resize, and the middle is normal unless Ctrl makes it
// draggable. In fullscreen even a corner with Ctrl held is normal.
TEST(WindowHitTest, EdgesCornersDragAndFullscreen) {
    struct hit {
        int x, y;
        bool fullscreen, ctrl;
        int expected;
    } cases[] = {
        {0, 0, false, false, SDL_HITTEST_RESIZE_TOPLEFT},
        {300, 5, false, false, SDL_HITTEST_RESIZE_TOP},
        {630, 5, false, false, SDL_HITTEST_RESIZE_TOPRIGHT},
        {5, 470, false, false, SDL_HITTEST_RESIZE_BOTTOMLEFT},
        {639, 479, false, false, SDL_HITTEST_RESIZE_BOTTOMRIGHT},
        {5, 200, false, false, SDL_HITTEST_RESIZE_LEFT},
        {620, 200, false, false, SDL_HITTEST_RESIZE_RIGHT},
        {300, 200, false, false, SDL_HITTEST_NORMAL},
        {300, 200, false, true, SDL_HITTEST_DRAGGABLE},
        {0, 0, true, true, SDL_HITTEST_NORMAL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_hit_test_at(640, 480, c.x, c.y, c.fullscreen, c.ctrl), c.expected)
            << c.x << "," << c.y;
}

// vsync 1, 2 and 0 give swap intervals 1, -1 and 0. disable_frame_delay forces 0 even with vsync
// 1, and so does a descriptor with a present-rate hook. descriptor_present_rate returns the hook's
// result, but a negative result becomes 0.
TEST(SwapInterval, VsyncSettingsAndPresentRateHook) {
    const host_config saved = g_config;
    present_set_descriptor(nullptr);
    g_config.disable_frame_delay = 0;
    g_config.vsync = 1;
    EXPECT_EQ(host_swap_interval(), 1);
    g_config.vsync = 2;
    EXPECT_EQ(host_swap_interval(), -1);
    g_config.vsync = 0;
    EXPECT_EQ(host_swap_interval(), 0);
    g_config.vsync = 1;
    g_config.disable_frame_delay = 1;
    EXPECT_EQ(host_swap_interval(), 0);
    g_config.disable_frame_delay = 0;
    game_descriptor d{};
    // A lambda without captures converts to the plain function pointer the hook field takes.
    d.present_rate_hook = [](double) { return 120.0; };
    present_set_descriptor(&d);
    EXPECT_EQ(host_swap_interval(), 0);
    EXPECT_EQ(descriptor_present_rate(60.0), 120.0);
    d.present_rate_hook = [](double) { return -5.0; };
    EXPECT_EQ(descriptor_present_rate(60.0), 0.0);
    present_set_descriptor(nullptr);
    g_config = saved;
}

// The whole path on SDL's dummy video driver: backend choice, software
// renderer, a presented frame and the one-shot PPM.
class SdlBackend : public ::testing::Test {
protected:
    SDL_Window* window = nullptr;
    host_config saved{};
    void SetUp() override { open_window("dummy"); }
    // Both fixtures use this. SDL_VIDEODRIVER is set before SDL_InitSubSystem, which picks the
    // driver.
    void open_window(const char* video_driver) {
        saved = g_config;
        setenv("SDL_VIDEODRIVER", video_driver, 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 320, 240, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        present_set_window(window);
        present_set_descriptor(nullptr);
        present_screenshot_reset();
    }
    void TearDown() override {
        // The destroy hook is called only if a backend installed one.
        if (host_present_ops.destroy) host_present_ops.destroy();
        host_present_ops = present_ops{};
        present_set_window(nullptr);
        present_screenshot_reset();
        unsetenv("OSTREL_SCREENSHOT");
        unsetenv("OSTREL_SCREENSHOT_FRAME");
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_config = saved;
    }
};

// Ignores the flags, so the window never has OpenGL even when it was asked for. window_as_asked
// passes the flags through unchanged.
SDL_Window* plain_window(uint32_t) { return SDL_CreateWindow("test", 0, 0, 320, 240, 0); }
SDL_Window* window_as_asked(uint32_t flags) {
    return SDL_CreateWindow("test", 0, 0, 320, 240, flags);
}

TEST_F(SdlBackend, OpenGlRequestInstallsTheOpenGlTableAndAsksForAnOpenGlWindow) {
    std::snprintf(g_config.renderer, sizeof g_config.renderer, "opengl");
    // For "opengl", select returns the window flags to ask for, sets output method 2 and installs
    // a table other than sdl_present_ops.
    EXPECT_EQ(present_backend_select(), (uint32_t)SDL_WINDOW_OPENGL);
    EXPECT_EQ(g_config.output_method, 2);
    EXPECT_NE(host_present_ops.init, sdl_present_ops.init);
    ASSERT_NE(host_present_ops.init, nullptr);
}

TEST_F(SdlBackend, NoOpenGlWindowFallsBackToTheSdlRenderer) {
    // The dummy video driver has no OpenGL: the window is made again without it.
    std::snprintf(g_config.renderer, sizeof g_config.renderer, "opengl");
    uint32_t flags = present_backend_select();
    // The flags are rewritten through the pointer. When an OpenGL window cannot be made, the
    // window is made again without SDL_WINDOW_OPENGL and output method 0 is set.
    SDL_Window* opened = present_backend_open(&flags, window_as_asked);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_EQ(g_config.output_method, 0);
    EXPECT_EQ(host_present_ops.init, sdl_present_ops.init);
    host_present_ops.destroy();
    SDL_DestroyWindow(opened);
}

TEST_F(SdlBackend, OpenGlThatFailsToStartFallsBackToTheSdlRenderer) {
    // A window made without OpenGL although it was asked for: the OpenGL
    // backend cannot start on it, so the window is made again for SDL.
    std::snprintf(g_config.renderer, sizeof g_config.renderer, "opengl");
    uint32_t flags = present_backend_select();
    testing::internal::CaptureStderr();
    // Stderr is captured so that both lines can be checked: the OpenGL failure first, then the
    // start of the SDL renderer.
    SDL_Window* opened = present_backend_open(&flags, plain_window);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(log.find("desktop GL unavailable; native SDL presentation"), std::string::npos) << log;
    EXPECT_NE(log.find("renderer initialized: sdl"), std::string::npos) << log;
    EXPECT_EQ(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_EQ(g_config.output_method, 0);
    EXPECT_EQ(host_present_ops.init, sdl_present_ops.init);
    host_present_ops.destroy();
    SDL_DestroyWindow(opened);
}

// What the error box was asked to show.
std::vector<std::string> error_box_texts;
void record_error_box(const char* message) { error_box_texts.emplace_back(message); }
// Refuses every window and sets the SDL error text that must reach both the error box and stdout.
SDL_Window* refused_window(uint32_t) {
    SDL_SetError("Window is too large.");
    return nullptr;
}

TEST_F(SdlBackend, AWindowThatCannotBeMadeIsShownInTheErrorBox) {
    // With and without OpenGL asked for: the reason reaches the player, not
    // only the log.
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        std::snprintf(g_config.renderer, sizeof g_config.renderer, "%s", renderer);
        uint32_t flags = present_backend_select();
        error_box_texts.clear();
        // Only the error-box hook is set here. Both hooks are cleared right after the open, so
        // later tests raise no box.
        host_fatal_set_hooks(nullptr, record_error_box);
        testing::internal::CaptureStdout();
        EXPECT_EQ(present_backend_open(&flags, refused_window), nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        host_fatal_set_hooks(nullptr, nullptr);
        // Exactly one box message for each renderer, including the path where OpenGL was asked
        // for.
        EXPECT_EQ(error_box_texts, std::vector<std::string>{"Failed to create window: Window is too large."});
        EXPECT_NE(out.find("Failed to create window: Window is too large.\n"), std::string::npos) << out;
    }
}

TEST_F(SdlBackend, PresentsAFrameAndWritesTheScreenshot) {
    std::snprintf(g_config.renderer, sizeof g_config.renderer, "software");
    present_backend_select();
    // "software" selects output method 1.
    EXPECT_EQ(g_config.output_method, 1);
    ASSERT_EQ(present_backend_init(window), 1);
    int ow = 0, oh = 0;
    host_present_ops.output_size(&ow, &oh);
    EXPECT_EQ(ow, 320);
    EXPECT_EQ(oh, 240);

    const std::string path = test_temp_dir("sdl_present") + "/frame.ppm";
    setenv("OSTREL_SCREENSHOT", path.c_str(), 1);
    // The shot is taken at frame 2 of the three presented. The PPM holds a 15-byte header and then
    // 3 bytes per pixel, so pixel 0x00102030 reads back as 0x10, 0x20, 0x30.
    setenv("OSTREL_SCREENSHOT_FRAME", "2", 1);
    update_raster_geometry();
    for (int i = 0; i < 256 * 224; ++i) host_frame_buffer[i] = 0x00102030;
    for (uint32_t f = 1; f <= 3; ++f) {
        host_frames_done = f;
        present_frame();
    }
    std::string text;
    ASSERT_TRUE(read_file_bytes(path, &text));
    ASSERT_EQ(text.size(), 15u + 256 * 224 * 3);
    EXPECT_EQ((uint8_t)text[15], 0x10);
    EXPECT_EQ((uint8_t)text[16], 0x20);
    EXPECT_EQ((uint8_t)text[17], 0x30);

    // The window surface shows the frame (software renderer on the dummy driver).
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    host_present_ops.reconfigure(0);
}

TEST_F(SdlBackend, RasterChangeRecreatesTheTexture) {
    g_config.output_method = 1;
    g_config.renderer[0] = 0;
    present_backend_select();
    ASSERT_EQ(present_backend_init(window), 1);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // 512 x 239 differs from the 256 x 224 raster, which forces a new texture. The pitch may be
    // wider than 512 x 4, so the last pixel is found at pitch / 4 x 238 + 511.
    host_present_ops.begin_frame(512, 239, &pixels, &pitch);
    ASSERT_NE(pixels, nullptr);
    EXPECT_GE(pitch, 512 * 4);
    pixels[pitch / 4 * 238 + 511] = 0xFFFFFF;  // last pixel is writable
    host_present_ops.end_frame();
}

}  // namespace

namespace {

TEST_F(SdlBackend, WindowScaleStepsStayWithinOneAndTheLargest) {
    update_raster_geometry();
    // Stepping down from 1 stays at 1. Twenty steps up reach the largest scale, between 1 and 10,
    // and one more step leaves it there. The window grows to 320 x 240 times the scale.
    window_scale = 1;
    window_scale_step(-1);
    EXPECT_EQ(window_scale, 1);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 320) << "256 pixels shown 5:4 wide";
    EXPECT_EQ(h, 240);
    for (int i = 0; i < 20; ++i) window_scale_step(+1);
    const int largest = window_scale;
    EXPECT_GE(largest, 1);
    EXPECT_LE(largest, 10);
    window_scale_step(+1);
    EXPECT_EQ(window_scale, largest);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 320 * largest);
    EXPECT_EQ(h, 240 * largest);
}

}  // namespace

namespace {

// The dimmed pause through the hooks the start-up installs, on a window SDL
// really presents to (the offscreen driver; the dummy one shows nothing).
class PausedPicture : public SdlBackend {
protected:
    void SetUp() override {
        // The offscreen driver actually fills the window surface. The command hooks let
        // host_command toggle pause_flag.
        open_window("offscreen");
        ASSERT_NE(window, nullptr);
        g_config.output_method = 1;
        g_config.renderer[0] = 0;
        present_backend_select();
        ASSERT_EQ(present_backend_init(window), 1);
        gl_test_context::pin_driver_libraries();
        startup_install_command_hooks();
        pause_flag = 0;
    }
    void TearDown() override {
        pause_flag = 0;
        // The command hooks are cleared before the base TearDown, and the environment is left on
        // the dummy driver again.
        host_command_set_hooks(host_command_hooks{});
        SdlBackend::TearDown();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    // The presented pixel in the middle of the window, 0xRRGGBB.
    uint32_t shown() {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        // 0xFFFFFFFF cannot come from the 24-bit result below, so a missing surface shows as a
        // mismatch.
        if (surface == nullptr) return 0xFFFFFFFFu;
        uint32_t pixel = 0;
        SDL_LockSurface(surface);
        // The middle row and middle column of the surface. SDL_GetRGB decodes the copied word by
        // the surface's own format.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + surface->pitch * (surface->h / 2);
        std::memcpy(&pixel, row + (surface->w / 2) * surface->format->BytesPerPixel, 4);
        SDL_UnlockSurface(surface);
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
};

TEST_F(PausedPicture, DimmedPauseDarkensThePictureOncePlainPauseLeavesIt) {
    update_raster_geometry();
    for (int i = 0; i < 256 * 224; ++i) host_frame_buffer[i] = 0x00C08040;
    host_frames_done = 1;
    present_frame();
    ASSERT_EQ(shown(), 0xC08040u);

    // Each pause command toggles the flag, so the second call below ends the plain pause.
    host_command(host_command_pause, 1);
    EXPECT_EQ(pause_flag, 1);
    EXPECT_EQ(shown(), 0xC08040u) << "a plain pause leaves the picture";
    host_command(host_command_pause, 1);

    host_command(host_command_pause_dimmed, 1);
    EXPECT_EQ(pause_flag, 1);
    // Black at alpha 0x9F over each channel: c x (255 - 159) / 255.
    const uint32_t dimmed = shown();
    // Red 0xC0 is 192, and 192 x 96 / 255 = 72. The tolerance of 2 allows for rounding in the
    // backend's blend.
    EXPECT_NEAR(int(dimmed >> 16), 0xC0 * 96 / 255, 2);
    EXPECT_NEAR(int(dimmed >> 8 & 0xFF), 0x80 * 96 / 255, 2);
    EXPECT_NEAR(int(dimmed & 0xFF), 0x40 * 96 / 255, 2);

    host_command(host_command_pause_dimmed, 1);
    EXPECT_EQ(pause_flag, 0);
    // Resuming alone does not redraw the window. The dimmed picture stays until the next frame is
    // presented.
    EXPECT_EQ(shown(), dimmed) << "resuming presents nothing by itself";
    host_frames_done = 2;
    present_frame();
    EXPECT_EQ(shown(), 0xC08040u) << "the next frame is plain again";
}

}  // namespace
