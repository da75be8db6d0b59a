// The OpenGL presentation backend: the viewport table, and on a real context
// the presented picture (read back before the swap), texture redefinition,
// screenshots with their flash, shader preset synchronisation and texture
// lifetimes over many frames.
#include "host/video/gl_backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/video/gl_api.h"
#include "host/config/host_config.h"
#include "host/video/screenshot.h"
#include "platform/clock.h"
#include "ppu/debug/mode7_capture.h"
#include "src/gen/game_descriptor.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"

namespace {

struct viewport_case {
    int sw, sh, dw, dh, aspect;
    uint8_t ignore, integer;
    gl_viewport expected;
};

TEST(ComputeViewport, AspectIntegerSnappingAndDegenerateSizes) {
    const viewport_case cases[] = {
        {256, 224, 1280, 960, 0, 0, 0, {0, 0, 1280, 960}},     // 4:3 fills a 4:3 output
        {256, 224, 1280, 960, 1, 0, 0, {91, 0, 1097, 960}},    // square pixels
        {256, 224, 1280, 960, 2, 0, 0, {160, 0, 960, 960}},    // square frame
        {256, 224, 1280, 960, 3, 0, 0, {0, 0, 1280, 960}},     // unknown aspect counts as 4:3
        {256, 224, 1280, 960, -1, 0, 0, {0, 0, 1280, 960}},
        {256, 224, 1000, 300, 0, 1, 0, {0, 0, 1000, 300}},     // ignore: the whole drawable
        {256, 224, 1281, 960, 0, 0, 0, {0, 0, 1281, 960}},     // a leftover column snaps
        {256, 224, 1290, 960, 0, 0, 0, {5, 0, 1280, 960}},     // ten columns are too many
        {256, 224, 1000, 1000, 1, 0, 1, {116, 164, 768, 672}}, // integer: scale 3, no snapping
        {256, 224, 200, 180, 1, 0, 1, {0, 2, 200, 175}},       // integer below 1 keeps the fraction
        {256, 224, 256, 224, 1, 0, 0, {0, 0, 256, 224}},       // one to one
        {256, 224, 0, 0, 0, 0, 0, {0, 0, 1, 1}},               // drawable unknown
        {256, 224, -5, 100, 0, 0, 0, {0, 0, 1, 100}},
        {0, 224, 640, 480, 0, 0, 0, {0, 0, 640, 480}},         // no frame yet
        {256, 0, 640, 480, 0, 0, 0, {0, 0, 640, 480}},
    };
    for (const auto& c : cases) {
        const gl_viewport v = compute_viewport(c.sw, c.sh, c.dw, c.dh, c.aspect, c.ignore, c.integer);
        EXPECT_EQ(v.x, c.expected.x) << c.sw << "x" << c.sh << " in " << c.dw << "x" << c.dh
                                     << " aspect " << c.aspect << " integer " << (int)c.integer;
        EXPECT_EQ(v.y, c.expected.y) << c.dw << "x" << c.dh << " aspect " << c.aspect;
        EXPECT_EQ(v.w, c.expected.w) << c.dw << "x" << c.dh << " aspect " << c.aspect;
        EXPECT_EQ(v.h, c.expected.h) << c.dw << "x" << c.dh << " aspect " << c.aspect;
    }
}

// What the back buffer held right before the swap (rows bottom-up, 0xAARRGGBB).
std::vector<uint32_t> back_buffer;
int back_width, back_height;
GLint bound_texture, bound_texture_width, bound_texture_height;
void read_back(int width, int height) {
    back_width = width;
    back_height = height;
    back_buffer.assign((size_t)width * height, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, back_buffer.data());
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound_texture);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &bound_texture_width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &bound_texture_height);
}
// Pixel (x, y) counted from the top.
uint32_t shown(int x, int y) {
    return back_buffer[(size_t)(back_height - 1 - y) * back_width + x] & 0xFFFFFF;
}

uint64_t fake_ticks;
uint64_t fake_clock() { return fake_ticks; }
constexpr uint64_t ticks_per_second = 1000000;

uint32_t pattern(int x, int y, int seed) {
    return (uint32_t)((x * 3 + seed) & 0xFF) << 16 | (uint32_t)((y * 5 + seed) & 0xFF) << 8 |
           (uint32_t)((x ^ y) & 0xFF);
}

// The backend running on the test context's hidden window, with its own
// context; the drawable is 256 x 224 and square pixels map the frame 1:1.
class GlBackend : public ::testing::Test {
protected:
    gl_test_context ctx;
    present_ops ops{};
    bool started = false;
    host_config saved{};
    std::filesystem::path cwd;

    void SetUp() override {
        saved = g_config;
        g_config.display_aspect = 1;
        g_config.ignore_aspect_ratio = 0;
        g_config.linear_filtering = 0;
        g_config.mode7_enabled = 0;
        g_config.output_method = 2;
        config_set_shader(nullptr);
        REQUIRE_GL_CONTEXT(ctx, 256, 224);
        fake_ticks = 50 * ticks_per_second;
        platform_clock_override(fake_clock, ticks_per_second);
        screenshot_request_reset();
        screenshot_pending = 0;
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(test_temp_dir("gl_backend"));
        gl_set_before_swap_hook(read_back);
        gl_set_swap_interval(0);
        gl_install_ops(&ops);
        ASSERT_TRUE(ops.init(ctx.window));
        started = true;
    }
    void TearDown() override {
        if (started) ops.destroy();
        gl_set_before_swap_hook(nullptr);
        platform_clock_override(nullptr, 0);
        if (!cwd.empty()) std::filesystem::current_path(cwd);
        config_set_shader(nullptr);
        g_config = saved;
    }

    // One frame of the pattern; with a capture set, handed over as
    // present_frame does between begin and end.
    void present(int width, int height, int seed, const ppu_capture_set* hd_set = nullptr,
                 const uint32_t* overlay = nullptr, int block = 1) {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ops.begin_frame(width, height, &pixels, &pitch);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(pitch, width * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * width + x] = pattern(x / block * block, y / block * block, seed);
        if (hd_set) gl_set_hd_capture(hd_set, overlay, width * 4);
        ops.end_frame();
    }
    void expect_frame_shown(int seed) {
        ASSERT_EQ(back_width, 256);
        ASSERT_EQ(back_height, 224);
        int wrong = 0;
        for (int y = 0; y < 224; ++y)
            for (int x = 0; x < 256; ++x) wrong += shown(x, y) != pattern(x, y, seed);
        EXPECT_EQ(wrong, 0) << "first pixels: " << std::hex << shown(0, 0) << " " << shown(1, 0);
    }
    static int screenshot_files() {
        std::error_code error;
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("screenshots", error))
            count += entry.path().extension() == ".bmp";
        return count;
    }
};

TEST_F(GlBackend, ReportsTheDrawableSize) {
    int w = 0, h = 0;
    ops.output_size(&w, &h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 224);
}

TEST_F(GlBackend, TheBackBufferShowsTheUploadedFrame) {
    present(256, 224, 7);
    expect_frame_shown(7);
}

TEST_F(GlBackend, ANewSizeRedefinesTheTextureAndTheSameSizeReplacesIt) {
    present(256, 224, 1);
    const GLint texture = bound_texture;
    EXPECT_EQ(bound_texture_width, 256);
    present(128, 112, 2);
    EXPECT_EQ(bound_texture, texture) << "one frame texture, redefined";
    EXPECT_EQ(bound_texture_width, 128);
    EXPECT_EQ(bound_texture_height, 112);
    // Square pixels: 128 x 112 doubles into the 256 x 224 drawable.
    EXPECT_EQ(shown(0, 0), pattern(0, 0, 2));
    EXPECT_EQ(shown(255, 223), pattern(127, 111, 2));
    present(256, 224, 3);
    EXPECT_EQ(bound_texture_width, 256);
    expect_frame_shown(3);
    present(256, 224, 4);  // same size: the texels are replaced
    expect_frame_shown(4);
}

TEST_F(GlBackend, TheDisplayAspectLeavesBarsAboveAndBelow) {
    g_config.display_aspect = 0;  // 4:3 in a 256 x 224 drawable: 256 x 192 centred
    present(256, 224, 5);
    EXPECT_EQ(shown(128, 10), 0u) << "bars above and below";
    EXPECT_EQ(shown(128, 213), 0u);
    EXPECT_NE(shown(128, 112), 0u);
}

void top_left_quarter(int width, int height, int output_width, int output_height,
                      game_viewport_rect* viewport) {
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 224);
    EXPECT_EQ(output_width, 256);
    EXPECT_EQ(output_height, 224);
    *viewport = game_viewport_rect{0, 0, 128, 112};
}

TEST_F(GlBackend, TheViewportHookPlacesThePictureCountingFromTheTop) {
    gl_set_viewport_hook(top_left_quarter);
    present(256, 224, 5, nullptr, nullptr, 2);  // 2 x 2 blocks: halving keeps each
    gl_set_viewport_hook(nullptr);
    EXPECT_EQ(shown(0, 0), pattern(0, 0, 5));
    EXPECT_EQ(shown(127, 111), pattern(254, 222, 5));
    EXPECT_EQ(shown(10, 200), 0u);
    EXPECT_EQ(shown(200, 10), 0u);
}

TEST_F(GlBackend, AScreenshotWritesTheBackBufferAndFlashes) {
    present(256, 224, 9);
    ASSERT_EQ(screenshot_request(), 1);
    EXPECT_EQ(screenshot_pending, 1);
    present(256, 224, 9);
    EXPECT_EQ(screenshot_pending, 0);
    ASSERT_EQ(screenshot_files(), 1);
    const auto entry = *std::filesystem::directory_iterator("screenshots");
    std::string bytes;
    ASSERT_TRUE(read_file_bytes(entry.path().string(), &bytes));
    ASSERT_EQ(bytes.size(), 54u + 256u * 224u * 4u);
    // Rows bottom-up: the first stored row is the frame's last one; the
    // screenshot is taken before the flash is drawn.
    const auto* stored = reinterpret_cast<const uint8_t*>(bytes.data() + 54);
    for (int x : {0, 17, 255}) {
        const uint32_t bgr = (uint32_t)stored[x * 4 + 2] << 16 | (uint32_t)stored[x * 4 + 1] << 8 |
                             stored[x * 4];
        EXPECT_EQ(bgr, pattern(x, 223, 9)) << "column " << x;
    }
}

TEST_F(GlBackend, TheFlashStartsAtHalfWhiteAndIsGoneAfterAFifteenthOfASecondAndABit) {
    std::vector<uint32_t> black(256 * 224, 0);
    auto present_black = [&] {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ops.begin_frame(256, 224, &pixels, &pitch);
        std::copy(black.begin(), black.end(), pixels);
        ops.end_frame();
    };
    gl_request_screenshot();
    present_black();
    const uint32_t start = shown(100, 100);
    EXPECT_NEAR((int)(start & 0xFF), 128, 1) << "white at alpha 0.5 over black";
    EXPECT_EQ(start >> 16, start & 0xFF);
    fake_ticks += ticks_per_second * 75 / 1000;
    present_black();
    EXPECT_NEAR((int)(shown(100, 100) & 0xFF), 64, 1) << "half way: alpha 0.25";
    fake_ticks += ticks_per_second * 75 / 1000;
    present_black();
    EXPECT_EQ(shown(100, 100), 0u) << "over at 0.15 s";
    fake_ticks += ticks_per_second;
    present_black();
    EXPECT_EQ(shown(100, 100), 0u);
}

TEST_F(GlBackend, TwoScreenshotCommandsAThirdOfASecondApartWriteOneFile) {
    present(256, 224, 1);
    EXPECT_EQ(screenshot_request(), 1);
    present(256, 224, 1);
    fake_ticks += ticks_per_second * 3 / 10;
    EXPECT_EQ(screenshot_request(), 0);
    present(256, 224, 1);
    EXPECT_EQ(screenshot_files(), 1);
}

TEST_F(GlBackend, WithoutOpenGlOutputTheScreenshotCommandOnlyExplains) {
    g_config.output_method = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(screenshot_request(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "Screenshots require OutputMethod = OpenGL in config.ini (shaders share the same "
              "limitation).\n");
    present(256, 224, 1);
    EXPECT_EQ(screenshot_files(), 0);
}

// A one-pass preset that paints its viewport solid red.
const char* const red_pass =
    "#if defined(VERTEX)\n"
    "in vec4 VertexCoord;\n"
    "uniform mat4 MVPMatrix;\n"
    "void main() { gl_Position = MVPMatrix * VertexCoord; }\n"
    "#elif defined(FRAGMENT)\n"
    "out vec4 FragColor;\n"
    "void main() { FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n"
    "#endif\n";

TEST_F(GlBackend, ThePresetFollowsTheShaderSetting) {
    const std::string path = std::filesystem::absolute("red.glsl").string();
    write_test_file(path, red_pass);
    config_set_shader(path.c_str());
    ops.reconfigure(0);
    present(256, 224, 1);
    EXPECT_EQ(shown(10, 10), 0xFF0000u) << "the preset draws the picture";
    EXPECT_EQ(shown(250, 220), 0xFF0000u);

    // The same path again is not reloaded: the file is gone, the preset stays.
    std::filesystem::remove(path);
    ops.reconfigure(0);
    present(256, 224, 1);
    EXPECT_EQ(shown(10, 10), 0xFF0000u);

    // An empty setting frees it: the plain quad shows the frame.
    config_set_shader(nullptr);
    ops.reconfigure(0);
    present(256, 224, 2);
    expect_frame_shown(2);

    // A path that fails to load leaves the plain quad.
    config_set_shader(path.c_str());
    testing::internal::CaptureStderr();
    ops.reconfigure(0);
    testing::internal::GetCapturedStderr();
    present(256, 224, 3);
    expect_frame_shown(3);
}

// A 256 x 224 capture whose lines are all plain copies: the Mode 7 renderer
// shows the native frame (the backend's CPU frame) at every scale.
struct native_capture {
    ppu_capture_set* set = ppu_capture_set_create(256, 224);
    std::vector<uint32_t> overlay = std::vector<uint32_t>(256 * 224, 0);
    native_capture() {
        std::vector<uint8_t> room(sizeof(ppu_capture_line), 0);
        auto* line = reinterpret_cast<ppu_capture_line*>(room.data());
        line->state = ppu_capture_native;
        line->right = 256;
        for (uint32_t y = 0; y < 224; ++y) ppu_capture_set_put_line(set, y, line);
        ppu_capture_set_complete(set);
    }
    ~native_capture() { ppu_capture_set_free(set); }
};

TEST_F(GlBackend, AHandedCaptureIsPresentedThroughTheMode7Renderer) {
    native_capture capture;
    g_config.mode7_enabled = 1;
    g_config.mode7_scale = 2;
    present(256, 224, 6);
    const GLint frame_texture = bound_texture;
    present(256, 224, 7, capture.set, capture.overlay.data());
    EXPECT_NE(bound_texture, frame_texture) << "the renderer's target is the source";
    EXPECT_EQ(bound_texture_width, 256) << "visible samples: the target is the viewport";
    EXPECT_EQ(bound_texture_height, 224);
    expect_frame_shown(7);  // copied lines show the backend's frame at every scale

    // With linear filtering the whole scaled picture is drawn, then filtered.
    g_config.linear_filtering = 1;
    present(256, 224, 7, capture.set, capture.overlay.data());
    EXPECT_EQ(bound_texture_width, 512);
    EXPECT_EQ(bound_texture_height, 448);
    g_config.linear_filtering = 0;

    // Without Mode7Enabled the hand-off is ignored and the frame texture shows.
    g_config.mode7_enabled = 0;
    present(256, 224, 8, capture.set, capture.overlay.data());
    EXPECT_EQ(bound_texture, frame_texture);
    expect_frame_shown(8);
}

int live_textures() {
    int live = 0;
    for (GLuint name = 1; name < 4096; ++name) {
        live += gl.IsTexture(name) == GL_TRUE;
    }
    return live;
}

TEST_F(GlBackend, AThousandFramesLeaveNoTextureBehind) {
    const std::string path = std::filesystem::absolute("red.glsl").string();
    native_capture capture;
    g_config.mode7_enabled = 1;
    g_config.mode7_scale = 1;
    struct run {
        const char* what;
        const char* shader;
        bool mode7;
    } runs[] = {{"plain quad", nullptr, false},
                {"with a preset", path.c_str(), false},
                {"Mode 7 renderer every other frame", nullptr, true}};
    for (const auto& r : runs) {
        write_test_file(path, red_pass);
        config_set_shader(r.shader);
        ops.reconfigure(0);
        present(256, 224, 0, r.mode7 ? capture.set : nullptr);
        const int before = live_textures();
        for (int frame = 0; frame < 1000; ++frame) {
            if (r.mode7) {
                g_config.mode7_scale = 1 + (uint32_t)(frame / 100) % 2;
                present(256, 224, frame, frame % 2 ? capture.set : nullptr);
            } else {
                const int size = (frame / 100) % 2;  // the size changes every hundred frames
                present(size ? 128 : 256, size ? 112 : 224, frame);
            }
            if (frame % 250 == 0) gl_request_screenshot();
            fake_ticks += ticks_per_second / 60;
        }
        EXPECT_EQ(live_textures(), before) << r.what;
    }
}

}  // namespace
