// The high-resolution Mode 7 renderer's behaviour around the picture: exact
// native output at scale 1, refusals, target sizing under limits and budget,
// the layer cache, the fallback on OpenGL errors, state restoring and
// clean-up. Pixel comparisons against the CPU reference live elsewhere.
#include "host/mode7_hd/hd_gpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/video/gl_api.h"
#include "tests/gl/hd_gpu_budget.h"
#include "tests/support/gl_test_context.h"

namespace {

// Lets unique_ptr release a capture set through ppu_capture_set_free, so each early return in
// make_set frees whatever it has built so far.
struct set_deleter {
    void operator()(ppu_capture_set* s) const { ppu_capture_set_free(s); }
};
using set_ptr = std::unique_ptr<ppu_capture_set, set_deleter>;

// Linear congruential step that updates the caller's state in place; the result drops the low 8
// bits, so it has at most 24 bits, which is enough for 24-bit pixels and 15-bit colours.
uint32_t next_random(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

// The seed is taken by value, so the caller's seed is left alone and equal seeds give equal
// images.
std::vector<uint16_t> pattern_vram(uint32_t seed) {
    std::vector<uint16_t> vram(32768);
    for (uint16_t& w : vram) w = uint16_t(next_random(&seed));
    return vram;
}

// The defaults describe a 256x224 Mode 7 capture with one VRAM image.
struct set_options {
    uint32_t width = 256;
    uint32_t lines = 224;
    uint8_t state = ppu_capture_mode7;
    uint32_t snapshots = 1;  // distinct VRAM images, used by lines in turn
    uint32_t seed = 1;
};

// A complete capture with random native pixels and an identity Mode 7 plane.
set_ptr make_set(const set_options& o) {
    // Creation can fail, and the empty pointer is then passed straight back to the caller.
    set_ptr set(ppu_capture_set_create(o.width, o.lines));
    if (!set) return set;
    // Each snapshot gets its own seed (seed * 7919 + s), and interning must return index s, so
    // snapshots take the indices 0, 1, ... in order; any other index makes the whole set fail.
    for (uint32_t s = 0; s < o.snapshots; s++) {
        const std::vector<uint16_t> vram = pattern_vram(o.seed * 7919u + s);
        if (ppu_capture_intern_vram(set.get(), vram.data()) != int(s)) return nullptr;
    }
    // One heap record is reused for every line; clearing it first leaves every field not set below
    // at zero, such as reserved columns and extra_tilemap, which the reference reads as off.
    auto record = std::make_unique<ppu_capture_line>();
    uint32_t random = o.seed;
    for (uint32_t y = 0; y < o.lines; y++) {
        std::memset(record.get(), 0, sizeof *record);
        for (uint32_t x = 0; x < o.width; x++) {
            // Masked to 24 bits, the xrgb layout that the native pixel converters read.
            record->pixels[x] = next_random(&random) & 0xFFFFFF;
            record->coverage[x] = ppu_cover_bg1_main | ppu_cover_bg1_sub;
            // 0x0500 equals the word the reference uses when BG1 does not cover a pixel, and the
            // coverage has no sprite bits, so sprites never win.
            record->obj_keys[x] = 0x0500;
        }
        // A random palette of 256 15-bit colours.
        for (int c = 0; c < 256; c++) record->cgram[c] = uint16_t(next_random(&random) & 0x7FFF);
        record->state = o.state;
        // At brightness 15, channel_out leaves each channel at full value.
        record->brightness = 15;
        record->left = 0;
        // The bounds span the whole width, so no pixel is blacked out as outside them.
        record->right = int16_t(o.width);
        // Lines take the snapshots in turn: with 2 snapshots, even lines use 0 and odd lines use
        // 1.
        record->vram_snapshot = int16_t(y % o.snapshots);
        // Fixed-point order is origin x, origin y, step x, step y, row x, row y, in 1/256 texel:
        // one texel per pixel, starting at texel row y, which gives an identity plane.
        const int32_t m7[6] = {0, int32_t(y) * 256, 256, 0, 0, 256};
        std::memcpy(record->m7, m7, sizeof m7);
        // The same identity plane as doubles: the origins, the steps, then the per-line changes of
        // origin and of step.
        const double hd[8] = {0, double(y) * 256, 256, 0, 0, 256, 0, 0};
        std::memcpy(record->hd, hd, sizeof hd);
        // Storing a line or completing the set can each fail, and either failure yields no set.
        if (!ppu_capture_set_put_line(set.get(), y, record.get())) return nullptr;
    }
    if (!ppu_capture_set_complete(set.get())) return nullptr;
    return set;
}

// Each test gets a GL context and a fresh renderer; the creation log must contain the availability
// line and must not contain a shader message.
class HdGpu : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT(ctx);
        ::testing::internal::CaptureStderr();
        renderer = hd_gpu_create();
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(renderer, nullptr) << log;
        EXPECT_NE(log.find("SNES HD GPU available: "), std::string::npos) << log;
        EXPECT_EQ(log.find("SNES HD GPU shader:"), std::string::npos) << log;
    }
    // Tests that free the renderer themselves either create a new one or set it to null before
    // this runs.
    void TearDown() override {
        hd_gpu_free(renderer);
        renderer = nullptr;
    }

    // Full-target mode: no viewport, no frame or overlay image, and the full budget unless a test
    // passes a smaller one.
    bool draw(const ppu_capture_set* set, uint32_t scale, hd_gpu_result* result, uint64_t bytes = full_budget) {
        return hd_gpu_draw(renderer, set, scale, 0, 0, false, bytes, nullptr, 0, nullptr, 0, result);
    }

    gl_test_context ctx;
    hd_gpu* renderer = nullptr;
};

// At scale 1 the output must match the captured native pixels exactly, after conversion by
// gl_test_texel_of.
TEST_F(HdGpu, ScaleOneReturnsEveryNativePixelUnchanged) {
    const set_ptr set = make_set({});
    ASSERT_TRUE(set);
    hd_gpu_result result{};
    ASSERT_TRUE(draw(set.get(), 1, &result));
    ASSERT_EQ(result.width, 256u);
    ASSERT_EQ(result.height, 224u);
    const std::vector<uint32_t> texels = gl_test_read_texture(result.texture, 256, 224);
    for (uint32_t y = 0; y < 224; y++) {
        for (uint32_t x = 0; x < 256; x++)
            ASSERT_EQ(texels[y * 256 + x], gl_test_texel_of(set->lines[y].pixels[x])) << x << "," << y;
    }
}

// A frame image passed to the draw takes the place of the captured pixels as the native plane.
TEST_F(HdGpu, TheFramePixelsReplaceTheCapturedOnesAsTheNativePlane) {
    const set_ptr set = make_set({.width = 300, .lines = 10});
    ASSERT_TRUE(set);
    const int pitch = 320 * 4;  // wider than the capture: rows are found by the pitch
    std::vector<uint32_t> frame(320 * 10);
    // Pixels are hashed from their index and masked to 24 bits, so no two neighbours are likely to
    // be equal.
    for (size_t i = 0; i < frame.size(); i++) frame[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    hd_gpu_result result{};
    ASSERT_TRUE(
        hd_gpu_draw(renderer, set.get(), 1, 0, 0, false, full_budget, frame.data(), pitch, nullptr, 0, &result));
    const std::vector<uint32_t> texels = gl_test_read_texture(result.texture, 300, 10);
    for (uint32_t y = 0; y < 10; y++) {
        for (uint32_t x = 0; x < 300; x++) ASSERT_EQ(texels[y * 300 + x], gl_test_texel_of(frame[y * 320 + x]));
    }
}

TEST_F(HdGpu, CopyLinesStayNativeAndPixelsOutsideTheBoundsAreBlack) {
    set_ptr set = make_set({.width = 16, .lines = 4});
    ASSERT_TRUE(set);
    set->lines[1].state = ppu_capture_native;
    set->lines[2].right = 8;  // the right half of line 2 lies outside its bounds
    hd_gpu_result result{};
    ASSERT_TRUE(draw(set.get(), 3, &result));
    ASSERT_EQ(result.width, 48u);
    const std::vector<uint32_t> texels = gl_test_read_texture(result.texture, 48, 12);
    // A native-state line is only enlarged: each native pixel becomes a 3x3 block, hence x / 3.
    for (uint32_t y = 3; y < 6; y++) {
        for (uint32_t x = 0; x < 48; x++) ASSERT_EQ(texels[y * 48 + x], gl_test_texel_of(set->lines[1].pixels[x / 3]));
    }
    for (uint32_t y = 6; y < 9; y++) {
        for (uint32_t x = 24; x < 48; x++) ASSERT_EQ(texels[y * 48 + x], 0xFF000000u) << x << "," << y;
    }
}

// Names one case and the function that spoils exactly one input of an otherwise valid draw.
struct refusal {
    const char* name;
    void (*change)(ppu_capture_set* set, hd_gpu_result** result, uint32_t* scale, uint64_t* bytes, int* frame_pitch,
                   int* overlay_pitch);
};

// Widths and line counts go just past 1024 and 512, and scales past 64; pitches fall below the 64
// bytes that 16 pixels need; snapshot index 1 points past the only snapshot.
const refusal refusals[] = {
    {"no result", [](ppu_capture_set*, hd_gpu_result** r, uint32_t*, uint64_t*, int*, int*) { *r = nullptr; }},
    {"incomplete set", [](ppu_capture_set* s, hd_gpu_result**, uint32_t*, uint64_t*, int*, int*) { s->complete = 0; }},
    {"width 0", [](ppu_capture_set* s, hd_gpu_result**, uint32_t*, uint64_t*, int*, int*) { s->width = 0; }},
    {"width 1025", [](ppu_capture_set* s, hd_gpu_result**, uint32_t*, uint64_t*, int*, int*) { s->width = 1025; }},
    {"513 lines", [](ppu_capture_set* s, hd_gpu_result**, uint32_t*, uint64_t*, int*, int*) { s->line_count = 513; }},
    {"scale 0", [](ppu_capture_set*, hd_gpu_result**, uint32_t* scale, uint64_t*, int*, int*) { *scale = 0; }},
    {"scale 65", [](ppu_capture_set*, hd_gpu_result**, uint32_t* scale, uint64_t*, int*, int*) { *scale = 65; }},
    {"budget 3", [](ppu_capture_set*, hd_gpu_result**, uint32_t*, uint64_t* b, int*, int*) { *b = 3; }},
    {"budget below a 1x1 target", [](ppu_capture_set*, hd_gpu_result**, uint32_t*, uint64_t* b, int*, int*) { *b = 100; }},
    {"frame pitch below width x 4", [](ppu_capture_set*, hd_gpu_result**, uint32_t*, uint64_t*, int* f, int*) { *f = 63; }},
    {"overlay pitch below width x 4", [](ppu_capture_set*, hd_gpu_result**, uint32_t*, uint64_t*, int*, int* o) { *o = 60; }},
    {"line state 0", [](ppu_capture_set* s, hd_gpu_result**, uint32_t*, uint64_t*, int*, int*) { s->lines[2].state = 0; }},
    {"snapshot index past the count", [](ppu_capture_set* s, hd_gpu_result**, uint32_t*, uint64_t*, int*, int*) { s->lines[1].vram_snapshot = 1; }},
};

// Each case starts from a fresh valid set with scale 2 and 64-byte pitches; a refusal must return
// false without setting the failed state, which is kept for OpenGL errors.
TEST_F(HdGpu, RefusesWhatItCannotDraw) {
    for (const refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        set_ptr set = make_set({.width = 16, .lines = 4});
        ASSERT_TRUE(set);
        hd_gpu_result storage{};
        hd_gpu_result* result = &storage;
        uint32_t scale = 2;
        uint64_t bytes = full_budget;
        int frame_pitch = 64, overlay_pitch = 64;
        std::vector<uint32_t> pixels(16 * 4);
        // The change may also replace the result pointer, which is why its address is passed.
        c.change(set.get(), &result, &scale, &bytes, &frame_pitch, &overlay_pitch);
        EXPECT_FALSE(hd_gpu_draw(renderer, set.get(), scale, 0, 0, false, bytes, pixels.data(), frame_pitch,
                                 pixels.data(), overlay_pitch, result));
        EXPECT_FALSE(hd_gpu_failed(renderer));
    }
    const set_ptr set = make_set({.width = 16, .lines = 4});
    hd_gpu_result result{};
    // A null renderer and a null set are refused too, and the last draw shows that the refusals
    // left the renderer usable.
    EXPECT_FALSE(hd_gpu_draw(nullptr, set.get(), 2, 0, 0, false, full_budget, nullptr, 0, nullptr, 0, &result));
    EXPECT_FALSE(draw(nullptr, 2, &result)) << "no capture set";
    EXPECT_TRUE(draw(set.get(), 2, &result)) << "the renderer still draws after refusals";
}

// The layer count is capped at 256; each set has one line per snapshot so every snapshot is used,
// and the second set needs one array layer more than the device allows.
TEST_F(HdGpu, RefusesMoreVramSnapshotsThanArrayLayers) {
    GLint layers = 0;
    gl.GetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &layers);
    const uint32_t layer_count = layers < 256 ? uint32_t(layers) : 256;
    const set_ptr fits = make_set({.width = 8, .lines = layer_count, .snapshots = layer_count});
    const set_ptr too_many = make_set({.width = 8, .lines = layer_count + 1, .snapshots = layer_count + 1});
    ASSERT_TRUE(fits && too_many);
    hd_gpu_result result{};
    EXPECT_TRUE(draw(fits.get(), 2, &result));
    EXPECT_FALSE(draw(too_many.get(), 2, &result));
}

// Lines in the double-precision state draw only while the affine programs exist: with them the
// draw uses the coordinate pass, and without them the same set is refused, though not as a
// failure.
TEST_F(HdGpu, DoublePrecisionLinesNeedTheAffinePrograms) {
    const set_ptr set = make_set({.width = 32, .lines = 8, .state = ppu_capture_mode7_hd});
    ASSERT_TRUE(set);
    hd_gpu_result result{};
    if (hd_gpu_has_affine(renderer)) {
        EXPECT_TRUE(draw(set.get(), 3, &result));
        EXPECT_EQ(hd_gpu_last_stats(renderer)->coordinate_pass, 1u);
        hd_gpu_test_drop_affine(renderer);
    }
    // Reached with or without affine support, so the refusal is checked on every device.
    EXPECT_FALSE(draw(set.get(), 3, &result));
    EXPECT_FALSE(hd_gpu_failed(renderer));
    const set_ptr fixed = make_set({.width = 32, .lines = 8});
    EXPECT_TRUE(draw(fixed.get(), 3, &result)) << "fixed-point lines still draw";
    EXPECT_EQ(hd_gpu_last_stats(renderer)->coordinate_pass, 0u);
}

// The test's model of the bytes a w x h target needs at a given capture width: footprint(2048,
// 1792, 256) = 4 * 1792 * (2048 + 1028) = 22048768.
uint64_t footprint(uint64_t w, uint64_t h, uint64_t width) { return 4 * h * (w + 4 * (width + 1)); }

// Scale 8 on 256x224 asks for 2048x1792; the target halves on both axes until it fits both the
// texture limit and the budget.
TEST_F(HdGpu, TargetHalvesUntilItFitsTheTextureLimitAndTheBudget) {
    const set_ptr set = make_set({});
    ASSERT_TRUE(set);
    struct sizing {
        uint32_t max_texture;
        uint64_t bytes;
        uint32_t width, height;
    };
    // A limit of 2048 or a budget equal to the footprint still fits; one byte less halves once to
    // 1024x896; a budget of footprint(256, 224) takes three halvings down to 256x224.
    const sizing cases[] = {
        {16384, full_budget, 2048, 1792},
        {2048, full_budget, 2048, 1792},
        {16384, footprint(2048, 1792, 256), 2048, 1792},
        {16384, footprint(2048, 1792, 256) - 1, 1024, 896},
        {1024, full_budget, 1024, 896},
        {16384, footprint(256, 224, 256), 256, 224},
    };
    for (const sizing& c : cases) {
        SCOPED_TRACE(c.max_texture);
        SCOPED_TRACE(c.bytes);
        // A fresh renderer for each case, so neither the texture limit nor an earlier target
        // carries over.
        hd_gpu_free(renderer);
        ::testing::internal::CaptureStderr();
        renderer = hd_gpu_create();
        ::testing::internal::GetCapturedStderr();
        ASSERT_NE(renderer, nullptr);
        hd_gpu_test_limit_max_texture(renderer, c.max_texture);
        hd_gpu_result result{};
        ASSERT_TRUE(draw(set.get(), 8, &result, c.bytes));
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(result.visible_samples, 0u);
        const hd_gpu_stats* stats = hd_gpu_last_stats(renderer);
        EXPECT_EQ(stats->requested_width, 2048u);
        EXPECT_EQ(stats->requested_height, 1792u);
        EXPECT_EQ(stats->target_width, c.width);
        // The size of the real texture is checked as well as the reported one.
        GLint w = 0;
        gl.BindTexture(GL_TEXTURE_2D, result.texture);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(uint32_t(w), c.width);
    }
}

// In visible-samples mode the target is exactly the viewport, not a halving of the requested
// raster.
TEST_F(HdGpu, VisibleSamplesTakeExactlyTheViewport) {
    const set_ptr set = make_set({});
    ASSERT_TRUE(set);
    hd_gpu_test_limit_max_texture(renderer, 2048);
    hd_gpu_result result{};
    ASSERT_TRUE(hd_gpu_draw(renderer, set.get(), 8, 1000, 750, true, full_budget, nullptr, 0, nullptr, 0, &result));
    EXPECT_EQ(result.width, 1000u);
    EXPECT_EQ(result.height, 750u);
    EXPECT_EQ(result.visible_samples, 1u);
    struct viewport {
        int w, h;
        uint64_t bytes;
    };
    // Refused: a zero or negative side, a side past the 2048 limit, or a budget one byte below the
    // footprint; the draw after the loop shows the exact footprint is enough.
    const viewport refused[] = {{0, 750, full_budget}, {1000, 0, full_budget}, {-5, 750, full_budget},
                                {2049, 100, full_budget}, {100, 2049, full_budget},
                                {1000, 750, footprint(1000, 750, 256) - 1}};
    for (const viewport& v : refused) {
        SCOPED_TRACE(testing::Message() << v.w << "x" << v.h);
        EXPECT_FALSE(hd_gpu_draw(renderer, set.get(), 8, v.w, v.h, true, v.bytes, nullptr, 0, nullptr, 0, &result));
    }
    EXPECT_TRUE(hd_gpu_draw(renderer, set.get(), 8, 1000, 750, true, footprint(1000, 750, 256), nullptr, 0, nullptr,
                            0, &result));
}

// Two identical draws print one line; switching to a 640x480 visible-samples target prints
// another, whose bytes are 4 * 640 * 480 = 1228800.
TEST_F(HdGpu, PrintsTheModeLineOnlyWhenTheTargetChanges) {
    const set_ptr set = make_set({});
    ASSERT_TRUE(set);
    hd_gpu_result result{};
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(draw(set.get(), 2, &result));
    ASSERT_TRUE(draw(set.get(), 2, &result));
    ASSERT_TRUE(hd_gpu_draw(renderer, set.get(), 2, 640, 480, true, full_budget, nullptr, 0, nullptr, 0, &result));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
              "[snes-hd] mode=full-target requested=2x raster=512x448 target=512x448 bytes=917504\n"
              "[snes-hd] mode=visible-samples requested=2x raster=512x448 target=640x480 bytes=1228800\n");
}

// Two VRAM snapshots make two cached layers of 65536 bytes each (32768 16-bit words).
TEST_F(HdGpu, AStaticSceneUploadsNoPictureLayerTheSecondTime) {
    const set_ptr set = make_set({.snapshots = 2});
    ASSERT_TRUE(set);
    hd_gpu_result result{};
    // Plane data that is uploaded on every draw, cached or not: 672 bytes per line plus 16 bytes
    // per pixel.
    const uint64_t planes = 224 * 672 + 256 * 224 * 16;
    ASSERT_TRUE(draw(set.get(), 2, &result));
    const hd_gpu_stats* stats = hd_gpu_last_stats(renderer);
    EXPECT_EQ(stats->layers_uploaded, 2u);
    EXPECT_EQ(stats->layers_reused, 0u);
    EXPECT_EQ(stats->uploaded_bytes, 2 * 65536 + planes);

    // An unchanged scene reuses both layers, and only the planes are uploaded.
    ASSERT_TRUE(draw(set.get(), 2, &result));
    EXPECT_EQ(stats->layers_uploaded, 0u);
    EXPECT_EQ(stats->layers_reused, 2u);
    EXPECT_EQ(stats->uploaded_bytes, planes);

    // One snapshot changed (same key, different bytes: the bytes decide).
    set->snapshots[1]->vram[100] ^= 0xFF;
    ASSERT_TRUE(draw(set.get(), 2, &result));
    EXPECT_EQ(stats->layers_uploaded, 1u);
    EXPECT_EQ(stats->layers_reused, 1u);
    EXPECT_EQ(stats->uploaded_bytes, 65536 + planes);
}

// An extra tilemap is cached as a layer beside the VRAM snapshot: the first draw uploads both,
// 65536 + 256 * 128 bytes, plus the planes of 4 lines of 16 pixels.
TEST_F(HdGpu, ExtraTilemapsAreCachedLikePictureLayers) {
    set_ptr set = make_set({.width = 16, .lines = 4});
    ASSERT_TRUE(set);
    auto tilemap = std::make_unique<hd_gpu_tilemap>();
    tilemap->key = 42;
    tilemap->width = 256;
    tilemap->height = 128;
    set->extras[0] = tilemap.get();
    set->extra_count = 1;
    set->lines[0].extra_tilemap = 1;
    hd_gpu_result result{};
    ASSERT_TRUE(draw(set.get(), 2, &result));
    EXPECT_EQ(hd_gpu_last_stats(renderer)->layers_uploaded, 2u);
    EXPECT_EQ(hd_gpu_last_stats(renderer)->uploaded_bytes, 65536 + 256 * 128 + 4 * 672 + 16 * 4 * 16);
    ASSERT_TRUE(draw(set.get(), 2, &result));
    EXPECT_EQ(hd_gpu_last_stats(renderer)->layers_uploaded, 0u);
    tilemap->width = 100;  // not a power of two: refused, nothing read past the cells
    EXPECT_FALSE(draw(set.get(), 2, &result));
    // The tilemap is destroyed before the set, so the set is made to stop referring to it first.
    set->extras[0] = nullptr;
    set->extra_count = 0;
}

// Enabling a capability that does not exist raises GL_INVALID_ENUM (0x500), the code the error
// line reports.
void provoke_error(void*) { gl.Enable(0x7FFF); }

// An error seen after a draw makes that draw fail and prints the fallback line; the renderer
// clears the error queue and refuses all later draws, even once the hook is gone.
TEST_F(HdGpu, AnOpenGlErrorAfterTheDrawDisablesTheRendererForGood) {
    const set_ptr set = make_set({.width = 16, .lines = 4});
    ASSERT_TRUE(set);
    hd_gpu_result result{};
    ASSERT_TRUE(draw(set.get(), 2, &result));
    hd_gpu_test_set_after_draw_hook(renderer, provoke_error, nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(draw(set.get(), 2, &result));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SNES HD GPU error0x500; native fallback\n");
    EXPECT_TRUE(hd_gpu_failed(renderer));
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
    hd_gpu_test_set_after_draw_hook(renderer, nullptr, nullptr);
    EXPECT_FALSE(draw(set.get(), 2, &result));
    EXPECT_TRUE(hd_gpu_failed(renderer));
}

// Non-default bindings on texture units 2 and 5, a viewport, a scissor, a colour mask, enables and
// unpack settings are set before the renderer is created, so creation and a double-precision draw
// must both leave them as they were.
TEST_F(HdGpu, RestoresTheOpenGlStateItChanges) {
    const set_ptr set = make_set({.width = 32, .lines = 8, .state = ppu_capture_mode7_hd});
    ASSERT_TRUE(set);
    GLuint texture[2], framebuffer = 0, vertex_array = 0;
    gl.GenTextures(2, texture);
    gl.GenFramebuffers(1, &framebuffer);
    gl.GenVertexArrays(1, &vertex_array);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    gl.BindVertexArray(vertex_array);
    gl.ActiveTexture(GL_TEXTURE2);
    gl.BindTexture(GL_TEXTURE_2D, texture[0]);
    gl.ActiveTexture(GL_TEXTURE5);
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, texture[1]);
    gl.Viewport(3, 4, 50, 60);
    gl.Scissor(1, 2, 30, 40);
    gl.ColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Enable(GL_CULL_FACE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 8);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 77);

    // Both creation and drawing put everything back.
    hd_gpu_free(renderer);
    ::testing::internal::CaptureStderr();
    renderer = hd_gpu_create();
    ::testing::internal::GetCapturedStderr();
    ASSERT_NE(renderer, nullptr);
    hd_gpu_result result{};
    ASSERT_TRUE(draw(set.get(), 2, &result));

    // Room for four values, since some queries such as the viewport return more than one.
    auto integer = [](GLenum name) {
        GLint v[4] = {};
        gl.GetIntegerv(name, v);
        return v[0];
    };
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), GLint(framebuffer));
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), GLint(vertex_array));
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D_ARRAY), GLint(texture[1]));
    gl.ActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(texture[0]));
    gl.ActiveTexture(GL_TEXTURE0);
    // Unit 0 was never bound by the test, so its 2D binding must stay 0.
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    GLint box[4] = {};
    gl.GetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 3);
    EXPECT_EQ(box[3], 60);
    gl.GetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 30);
    GLboolean mask[4] = {};
    gl.GetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[2], GL_TRUE);
    EXPECT_TRUE(gl.IsEnabled(GL_BLEND));
    EXPECT_TRUE(gl.IsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(gl.IsEnabled(GL_CULL_FACE));
    // Depth testing was off before and must not be left on.
    EXPECT_FALSE(gl.IsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 8);
    EXPECT_EQ(integer(GL_UNPACK_ROW_LENGTH), 77);
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));

    // Unbound before deletion so the context is left at its defaults.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BindVertexArray(0);
    gl.DeleteFramebuffers(1, &framebuffer);
    gl.DeleteVertexArrays(1, &vertex_array);
    gl.DeleteTextures(2, texture);
}

// Skipped without timestamp queries; after three finished draws, the stats belong to draw 3 but
// carry the timings of draw 2.
TEST_F(HdGpu, ReportsTheGpuTimesOfAnEarlierDraw) {
    if (gl.QueryCounter == nullptr || gl.GetQueryObjectui64v == nullptr) GTEST_SKIP() << "no timestamp queries";
    const set_ptr set = make_set({.width = 64, .lines = 32});
    ASSERT_TRUE(set);
    hd_gpu_result result{};
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(draw(set.get(), 4, &result));
        gl.Finish();
    }
    const hd_gpu_stats* stats = hd_gpu_last_stats(renderer);
    EXPECT_EQ(stats->frame_stamp, 3u);
    EXPECT_EQ(stats->timed_frame, 2u) << "the newest finished draw before the last one";
    EXPECT_GT(stats->draw_ns, 0u);
}

// A double-precision draw at scale 2 leaves 10 textures; freeing must delete each one, and
// renderer is set to null so TearDown does not free it again.
TEST_F(HdGpu, FreeLeavesNoTextureAlive) {
    const set_ptr set = make_set({.width = 32, .lines = 8, .state = ppu_capture_mode7_hd});
    ASSERT_TRUE(set);
    hd_gpu_result result{};
    ASSERT_TRUE(draw(set.get(), 2, &result));
    uint32_t names[16] = {};
    const int count = hd_gpu_test_textures(renderer, names, 16);
    EXPECT_EQ(count, 10);
    for (int i = 0; i < count; i++) EXPECT_TRUE(gl.IsTexture(names[i]));
    hd_gpu_free(renderer);
    renderer = nullptr;
    for (int i = 0; i < count; i++) EXPECT_FALSE(gl.IsTexture(names[i])) << names[i];
}

}  // namespace
