// The GPU Mode 7 renderer against the CPU reference, pixel for pixel, on
// synthetic capture sets at several scales. A mismatch names the first
// differing pixels and leaves both pictures in the test output folder.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/video/gl_api.h"
#include "host/mode7_hd/hd_gpu.h"
#include "ppu/debug/mode7_capture.h"
#include "tests/gl/hd_capture_fixtures.h"
#include "tests/gl/hd_gpu_budget.h"
#include "tests/gl/hd_reference.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/screen_compare.h"
#include "tests/support/test_paths.h"

namespace {

// Pairs a case name with a maker whose seed is fixed inside the lambda, so every run builds
// exactly the same capture set for that name.
struct fixture_maker {
    const char* name;
    std::function<hd_fixture_ptr()> make;
};

// The names here become test names and are looked up by maker_named; FixedTwin and DoublesTwin
// share seed 29, so they draw the same rotated lines once in state 2 and once in state 3 with
// equal doubles.
const fixture_maker fixture_makers[] = {
    {"RotatedScene", [] { return hd_fixture_rotated_scene(7); }},
    {"WholeDoubles", [] { return hd_fixture_whole_doubles(11); }},
    {"FractionalDoubles", [] { return hd_fixture_fractional_doubles(13); }},
    {"ExtraTilemaps", [] { return hd_fixture_extra_tilemaps(17); }},
    {"OverlayAndNativeFlags", [] { return hd_fixture_overlay_native(19); }},
    {"FrameAndOverlayPictures", [] { return hd_fixture_frame_and_overlay(23); }},
    {"FixedTwin", [] { return hd_fixture_fixed_or_doubles(29, false); }},
    {"DoublesTwin", [] { return hd_fixture_fixed_or_doubles(29, true); }},
};

// Linear search over the table; a name that is not found returns the first entry, RotatedScene,
// instead of failing.
const fixture_maker& maker_named(const std::string& name) {
    for (const fixture_maker& m : fixture_makers) {
        if (name == m.name) return m;
    }
    return fixture_makers[0];
}

// One comparison: a fixture drawn at a scale, into the full target (budget
// permitting) or into the viewport in visible-samples mode.
struct gpu_case {
    // A fixture_makers name, resolved through maker_named when the test runs.
    std::string fixture;
    uint32_t scale;
    // A smaller budget makes the renderer shrink its target; expect_width and expect_height then
    // carry the reduced size.
    uint64_t budget = full_budget;
    // In visible-samples mode the target takes the viewport's size instead of scale x capture
    // size.
    bool visible_samples = false;
    int viewport_width = 256, viewport_height = 224;
    uint32_t expect_width = 0, expect_height = 0;  // 0: scale x capture size
};

// Builds the test name and the base name of the failure pictures, e.g.
// WholeDoublesScale3Viewport600x250; each case needs its own name, since gtest rejects duplicate
// parameter names.
std::string case_name(const gpu_case& c) {
    std::string name = c.fixture + "Scale" + std::to_string(c.scale);
    if (c.visible_samples) name += "Viewport" + std::to_string(c.viewport_width) + "x" + std::to_string(c.viewport_height);
    if (c.budget != full_budget) name += "SmallBudget";
    return name;
}

void PrintTo(const gpu_case& c, std::ostream* out) { *out << case_name(c); }

// Every fixture at scales 1, 2, 3 and 8 (32 cases), then three cases that exercise the budget and
// the viewport.
std::vector<gpu_case> all_cases() {
    std::vector<gpu_case> cases;
    for (const fixture_maker& m : fixture_makers) {
        for (uint32_t scale : {1u, 2u, 3u, 8u}) cases.push_back({m.name, scale});
    }
    // 4 x H x (W + 4 x (width + 1)) is 7,813,120 bytes for the full 1,088 x 896
    // target of the 272 x 224 scene at scale 4; half of it fits in 4,000,000.
    gpu_case halved{"RotatedScene", 4, 4000000};
    // Under the 4,000,000-byte budget the target falls to half of 1,088 x 896 in each direction:
    // 544 x 448, the scale-2 size of the 272 x 224 scene.
    halved.expect_width = 544;
    halved.expect_height = 448;
    cases.push_back(halved);
    // A viewport wider and taller than the 768 x 288 scale-3 target of a 256 x 96 fixture.
    gpu_case viewport{"WholeDoubles", 3};
    viewport.visible_samples = true;
    viewport.viewport_width = 600;
    viewport.viewport_height = 250;
    viewport.expect_width = 600;
    viewport.expect_height = 250;
    cases.push_back(viewport);
    // A viewport smaller than the 544 x 448 scale-2 target, with odd sizes so the sample mapping
    // does not divide evenly.
    gpu_case shrunk{"RotatedScene", 2};
    shrunk.visible_samples = true;
    shrunk.viewport_width = 301;
    shrunk.viewport_height = 173;
    shrunk.expect_width = 301;
    shrunk.expect_height = 173;
    cases.push_back(shrunk);
    return cases;
}

// Opens a 4.0 context, else 3.3 (which has no double-precision programs).
bool open_context(gl_test_context& ctx) {
    if (ctx.open(256, 224, 4, 0)) return true;
    // The failed 4.0 attempt is closed before the 3.3 attempt reuses the same context object.
    ctx.close();
    return ctx.open(256, 224, 3, 3);
}

// Reads level 0 as tightly packed RGBA bytes, rows in the texture's own order, and restores the
// previous 2D binding so the renderer's GL state is left as it was.
std::vector<uint8_t> read_texture_bytes(uint32_t texture, uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    GLint bound = 0;
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.BindTexture(GL_TEXTURE_2D, GLuint(bound));
    return pixels;
}

// The four bytes are copied into one word, so on a little-endian host red is the low byte,
// matching rgba_text.
uint32_t pixel_at(const std::vector<uint8_t>& picture, uint32_t width, uint32_t x, uint32_t y) {
    uint32_t v;
    std::memcpy(&v, &picture[(size_t(y) * width + x) * 4], 4);
    return v;
}

std::string rgba_text(uint32_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "(%u,%u,%u,%u)", v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
    return text;
}

// Repacks RGBA bytes as 0x00RRGGBB for screen_write_png, dropping alpha.
void write_picture(const std::string& path, const std::vector<uint8_t>& picture, uint32_t width, uint32_t height) {
    std::vector<uint32_t> xrgb(size_t(width) * height);
    for (size_t i = 0; i < xrgb.size(); i++)
        xrgb[i] = uint32_t(picture[i * 4]) << 16 | uint32_t(picture[i * 4 + 1]) << 8 | picture[i * 4 + 2];
    screen_write_png(path, xrgb.data(), int(width), int(height), int(width));
}

// Row y of a against row height-1-y of b; used only to label a failure whose whole picture is
// vertically flipped.
bool same_when_flipped(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t width, uint32_t height) {
    const size_t row = size_t(width) * 4;
    for (uint32_t y = 0; y < height; y++) {
        if (std::memcmp(&a[y * row], &b[(height - 1 - y) * row], row) != 0) return false;
    }
    return true;
}

// Empty when equal; otherwise the count, the first differing pixels (target
// position, native pixel and line) and where the pictures were written.
std::string compare_pictures(const std::string& name, const hd_reference_input& in, const std::vector<uint8_t>& gpu,
                             const std::vector<uint8_t>& reference) {
    // Whole-picture equality first, so a passing case does no per-pixel work.
    if (gpu == reference) return "";
    std::ostringstream out;
    int differing = 0;
    for (uint32_t y = 0; y < in.height; y++) {
        for (uint32_t x = 0; x < in.width; x++) {
            const uint32_t g = pixel_at(gpu, in.width, x, y), r = pixel_at(reference, in.width, x, y);
            if (g == r) continue;
            // Every difference is counted, but only the first eight are described.
            if (differing++ < 8) {
                // Maps the target pixel's centre back onto the scale x capture grid: at scale 2
                // with a 512-wide target of a 256-wide set, x = 5 gives 11 x 2 x 256 / 1024 = 5,
                // native pixel 2, sub-sample 1; viewport targets use the same formula with their
                // own width.
                const uint64_t px = (2ull * x + 1) * in.scale * in.set->width / (2ull * in.width);
                const uint64_t py = (2ull * y + 1) * in.scale * in.set->line_count / (2ull * in.height);
                out << "  target (" << x << "," << y << ") native (" << px / in.scale << "," << py / in.scale
                    << ") sub (" << px % in.scale << "," << py % in.scale << ") line state "
                    << int(in.set->lines[py / in.scale].state) << ": gpu " << rgba_text(g) << " reference "
                    << rgba_text(r) << "\n";
            }
        }
    }
    const std::string base = test_output_dir() + "/hd_gpu_" + name;
    write_picture(base + ".gpu.png", gpu, in.width, in.height);
    write_picture(base + ".reference.png", reference, in.width, in.height);
    std::ostringstream head;
    head << differing << " of " << in.width * in.height << " pixels differ";
    // Flags a picture that matches the reference row for row when read bottom-up.
    if (same_when_flipped(gpu, reference, in.width, in.height)) head << " (the GPU picture is the reference upside down)";
    head << "; pictures in " << base << ".{gpu,reference}.png\n";
    return head.str() + out.str();
}

// Gives the reference the same set, frame and overlay as hd_gpu_draw; viewport and budget reach it
// only through the result's width and height.
hd_reference_input reference_input(const hd_fixture& f, uint32_t scale, const hd_gpu_result& result,
                                   bool affine_program) {
    hd_reference_input in;
    in.set = f.set;
    in.scale = scale;
    in.width = result.width;
    in.height = result.height;
    in.affine_program = affine_program;
    in.frame = f.frame_pixels();
    in.frame_pitch = f.frame_pitch;
    in.overlay = f.overlay_pixels();
    in.overlay_pitch = f.overlay_pitch;
    return in;
}

// Draws `f` and compares it with the reference; a failure message or "".
std::string draw_and_compare(hd_gpu* renderer, const hd_fixture& f, const gpu_case& c, hd_gpu_result* result) {
    *result = {};
    // Order matters: draw, check the GL error state, read the target back, then build the
    // reference at the size the renderer actually chose.
    if (!hd_gpu_draw(renderer, f.set, c.scale, c.viewport_width, c.viewport_height, c.visible_samples, c.budget,
                     f.frame_pixels(), f.frame_pitch, f.overlay_pixels(), f.overlay_pitch, result))
        return "hd_gpu_draw refused the frame";
    if (hd_gpu_failed(renderer)) return "the renderer reported an OpenGL error";
    const std::vector<uint8_t> gpu = read_texture_bytes(result->texture, result->width, result->height);
    std::vector<uint8_t> reference;
    // The reference follows the renderer's program choice, since a 3.3 context has no
    // double-precision program.
    const hd_reference_input in = reference_input(f, c.scale, *result, hd_gpu_has_affine(renderer));
    if (!hd_reference_render(in, &reference)) return "the reference cannot draw this input";
    return compare_pictures(case_name(c), in, gpu, reference);
}

class HdGpuMatchesReference : public ::testing::TestWithParam<gpu_case> {};

// Each case opens its own context and renderer, so no cached state carries over between cases.
TEST_P(HdGpuMatchesReference, PixelForPixel) {
    const gpu_case& c = GetParam();
    gl_test_context ctx;
    if (!open_context(ctx)) GTEST_SKIP() << "OpenGL is not available here (" << ctx.failure << ")";
    hd_gpu* renderer = hd_gpu_create();
    ASSERT_NE(renderer, nullptr);
    const hd_fixture_ptr f = maker_named(c.fixture).make();
    ASSERT_TRUE(f);
    // Fixtures with state-3 lines cannot be drawn without the double-precision program; the
    // renderer is freed before skipping.
    if (f->has_doubles && !hd_gpu_has_affine(renderer)) {
        hd_gpu_free(renderer);
        GTEST_SKIP() << "double-precision lines need OpenGL 4.0";
    }
    hd_gpu_result result;
    const std::string failure = draw_and_compare(renderer, *f, c, &result);
    if (!failure.empty()) ADD_FAILURE() << failure;
    // A case-given size wins; otherwise the full target is scale x the capture's width and line
    // count.
    const uint32_t expect_width = c.expect_width ? c.expect_width : c.scale * f->set->width;
    const uint32_t expect_height = c.expect_height ? c.expect_height : c.scale * f->set->line_count;
    EXPECT_EQ(result.width, expect_width);
    EXPECT_EQ(result.height, expect_height);
    // The result must report whether the target holds visible samples, matching the mode that was
    // requested.
    EXPECT_EQ(result.visible_samples, c.visible_samples ? 1u : 0u);
    hd_gpu_free(renderer);
}

INSTANTIATE_TEST_SUITE_P(Cases, HdGpuMatchesReference, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<gpu_case>& info) { return case_name(info.param); });

// Frames that alternate between scenes of different VRAM and tilemaps reuse
// and replace cached layers; every frame must still match its own reference.
TEST(HdGpuReferenceSequence, AlternatingScenesKeepMatching) {
    // One renderer draws every scene in turn, so layers cached by one frame are reused or replaced
    // by the next.
    gl_test_context ctx;
    if (!open_context(ctx)) GTEST_SKIP() << "OpenGL is not available here (" << ctx.failure << ")";
    hd_gpu* renderer = hd_gpu_create();
    ASSERT_NE(renderer, nullptr);
    const bool doubles = hd_gpu_has_affine(renderer);
    // Without the double-precision program, fixtures with state-3 lines are swapped for ones
    // without them.
    const char* order[] = {"RotatedScene", doubles ? "ExtraTilemaps" : "OverlayAndNativeFlags", "RotatedScene",
                           doubles ? "FractionalDoubles" : "FixedTwin", "ExtraTilemaps", "RotatedScene"};
    for (const char* name : order) {
        // ExtraTilemaps has state-3 lines, so it is left out when doubles are unavailable.
        if (!doubles && std::string(name) == "ExtraTilemaps") continue;
        SCOPED_TRACE(name);
        const hd_fixture_ptr f = maker_named(name).make();
        ASSERT_TRUE(f);
        // Scale 2 into the full target under the full budget, with no viewport mode.
        gpu_case c{name, 2};
        hd_gpu_result result;
        const std::string failure = draw_and_compare(renderer, *f, c, &result);
        if (!failure.empty()) ADD_FAILURE() << failure;
    }
    hd_gpu_free(renderer);
}

}  // namespace
