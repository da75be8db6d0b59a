// The GPU Mode 7 renderer on the picture unit's own capture of running
// cartridges (tests/roms/lorom/mode7_scene.inc: a rotating, zoomed, wrapping
// Mode 7 plane, two sprites above it and colour math inside a colour-window
// band; mode7_floor also gives every line its own matrix through HDMA). The
// capture and the native frame of the same frame go through hd_gpu_draw at
// scales 1-4; the target must reproduce the native frame on the native grid
// and match the CPU reference everywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/video/gl_api.h"
#include "host/mode7_hd/hd_gpu.h"
#include "ppu/debug/mode7_capture.h"
#include "ppu/render/mode7_render.h"
#include "tests/gl/hd_gpu_budget.h"
#include "tests/gl/hd_reference.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/screen_compare.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

constexpr int frame_width = runner_frame_width;
constexpr int frame_lines = runner_frame_height;

// The cartridge's plane centre and scroll (CENTRE_X/Y, SCROLL_X/Y).
constexpr int32_t centre_x = 512, centre_y = 512;
constexpr int32_t scroll_x = centre_x - 128, scroll_y = centre_y - 112;

struct capture_deleter {
    void operator()(ppu_capture* c) const { ppu_capture_free(c); }
};
using capture_ptr = std::unique_ptr<ppu_capture, capture_deleter>;

// One frame of the cartridge: the native picture and the picture unit's
// completed capture of it.
struct machine_frame {
    snes_runner runner;
    capture_ptr capture;
    std::vector<uint32_t> native;  // 0x00RRGGBB, 256 x 224
    const ppu_capture_set* set = nullptr;
    std::string failure;
};

std::unique_ptr<machine_frame> run_cartridge(const std::string& rom, int frames) {
    auto m = std::make_unique<machine_frame>();
    if (!m->runner.load_file(test_rom_path("lorom", rom))) {
        m->failure = m->runner.error();
        return m;
    }
    m->capture.reset(ppu_capture_create());
    if (!m->capture || !ppu_capture_attach(m->capture.get(), m->runner.system()->ppu, frame_lines)) {
        m->failure = "the capture cannot be attached";
        return m;
    }
    m->runner.run_frames(frames);
    m->native.assign(m->runner.frame(), m->runner.frame() + frame_width * frame_lines);
    m->set = ppu_capture_completed(m->capture.get());
    if (!m->set) m->failure = "the frame left no completed capture";
    return m;
}

uint32_t as_pixel(uint32_t texel) {
    return ((texel & 255) << 16) | (texel & 0xFF00) | ((texel >> 16) & 255);
}

void write_texels(const std::string& path, const std::vector<uint32_t>& texels, uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels(texels.size());
    for (size_t i = 0; i < texels.size(); i++) pixels[i] = as_pixel(texels[i]);
    screen_write_png(path, pixels.data(), int(width), int(height), int(width));
}

// Writes the target and the native frame for a failed comparison; returns
// where they went.
std::string keep_pictures(const std::string& name, const std::vector<uint32_t>& target, uint32_t width,
                          uint32_t height, const std::vector<uint32_t>& native) {
    const std::string base = test_output_dir() + "/hd_gpu_machine_" + name;
    write_texels(base + ".gpu.png", target, width, height);
    screen_write_png(base + ".native.png", native.data(), frame_width, frame_lines, frame_width);
    return base + ".{gpu,native}.png";
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The capture records each line's start exactly (its affine parameters x 256),
// while the native picture starts the line from the hardware's products with
// their low six bits dropped. Where the two starts select different map texels
// the native pixel and the high-resolution sample at the native grid point
// legitimately differ; this marks those pixels. The cartridge's scroll and
// centre rebuild the line's registers from the recorded matrix; the exact start
// they give must be the recorded one.
struct texel_disagreement {
    std::vector<uint8_t> marked;  // per native pixel
    int count = 0;
    std::string failure;
};

texel_disagreement native_texel_disagreement(const ppu_capture_set& set) {
    texel_disagreement out;
    out.marked.assign(size_t(frame_width) * frame_lines, 0);
    for (int y = 0; y < frame_lines; y++) {
        const ppu_capture_line& line = set.lines[y];
        if (line.state != ppu_capture_mode7) continue;
        ppu_regs r{};
        r.m7a = int16_t(line.m7[2]);
        r.m7c = int16_t(line.m7[3]);
        r.m7b = int16_t(line.m7[4]);
        r.m7d = int16_t(line.m7[5]);
        r.m7x = uint16_t(centre_x);
        r.m7y = uint16_t(centre_y);
        r.m7hofs = uint16_t(scroll_x);
        r.m7vofs = uint16_t(scroll_y);
        r.m7sel = line.m7sel;
        const int number = y + 1;  // the line render numbers lines from 1
        const int64_t exact_x = int64_t(scroll_y - centre_y + number) * r.m7b +
                                int64_t(scroll_x - centre_x) * r.m7a + int64_t(centre_x) * 256;
        const int64_t exact_y = int64_t(scroll_y - centre_y + number) * r.m7d +
                                int64_t(scroll_x - centre_x) * r.m7c + int64_t(centre_y) * 256;
        if (line.m7sel != 0 || exact_x != line.m7[0] || exact_y != line.m7[1]) {
            std::ostringstream text;
            text << "line " << y << " was not drawn with the cartridge's centre and scroll: start ("
                 << line.m7[0] << "," << line.m7[1] << "), expected (" << exact_x << "," << exact_y << ")";
            out.failure = text.str();
            return out;
        }
        const ppu_mode7_start hardware = ppu_mode7_line_start(r, number);
        for (int x = 0; x < frame_width; x++) {
            const int64_t native_x = floor_div(hardware.x0 + int64_t(x) * r.m7a, 256);
            const int64_t native_y = floor_div(hardware.y0 + int64_t(x) * r.m7c, 256);
            const int64_t exact_tx = floor_div(line.m7[0] + int64_t(x) * line.m7[2], 256);
            const int64_t exact_ty = floor_div(line.m7[1] + int64_t(x) * line.m7[3], 256);
            if (native_x != exact_tx || native_y != exact_ty) {
                out.marked[size_t(y) * frame_width + x] = 1;
                out.count++;
            }
        }
    }
    return out;
}

// A cartridge and the frames run before the capture is taken; the NMI steps
// the rotation once per frame through 64 steps.
struct machine_case {
    const char* rom;
    int frames;
    bool matrix_per_line;
};

const machine_case machine_cases[] = {
    {"mode7_rotate", 24, false}, {"mode7_rotate", 37, false}, {"mode7_rotate", 53, false},
    {"mode7_floor", 29, true},   {"mode7_floor", 46, true},
};

void PrintTo(const machine_case& c, std::ostream* out) { *out << c.rom << " after frame " << c.frames; }

class HdGpuMachine : public ::testing::TestWithParam<machine_case> {
protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT(ctx, 256, 224, 4, 0);
        frame = run_cartridge(GetParam().rom, GetParam().frames);
        ASSERT_TRUE(frame->failure.empty()) << frame->failure;
        renderer = hd_gpu_create();
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        hd_gpu_free(renderer);
        renderer = nullptr;
    }

    // Draws the frame's capture at `scale` into the full target with the
    // native frame as the native plane, and reads the target back.
    std::vector<uint32_t> draw(uint32_t scale, hd_gpu_result* result) {
        *result = {};
        if (!hd_gpu_draw(renderer, frame->set, scale, 0, 0, false, full_budget, frame->native.data(), frame_width * 4,
                         nullptr, 0, result))
            return {};
        if (hd_gpu_failed(renderer)) return {};
        return gl_test_read_texture(result->texture, result->width, result->height);
    }

    std::string name(const char* what, uint32_t scale) const {
        return std::string(what) + "_" + GetParam().rom + "_frame" + std::to_string(GetParam().frames) + "_scale" +
               std::to_string(scale);
    }

    gl_test_context ctx;
    std::unique_ptr<machine_frame> frame;
    hd_gpu* renderer = nullptr;
};

TEST_P(HdGpuMachine, TheCaptureIsTheNativeFrameWithTheRotatedPlane) {
    const ppu_capture_set& set = *frame->set;
    ASSERT_EQ(set.width, uint32_t(frame_width));
    ASSERT_EQ(set.line_count, uint32_t(frame_lines));
    EXPECT_EQ(set.snapshot_count, 1u);  // VRAM does not change while the picture is on
    bool rotated = false;
    int sprite_pixels = 0, colour_window_pixels = 0, matrix_changes = 0;
    for (int y = 0; y < frame_lines; y++) {
        const ppu_capture_line& line = set.lines[y];
        ASSERT_EQ(line.state, ppu_capture_mode7) << "line " << y;
        EXPECT_EQ(line.brightness, 15) << "line " << y;
        EXPECT_EQ(std::memcmp(line.pixels, &frame->native[size_t(y) * frame_width], frame_width * 4), 0)
            << "the captured pixels of line " << y << " are not the native frame's";
        rotated = rotated || (line.m7[3] != 0 && line.m7[4] != 0);
        if (y > 0) matrix_changes += line.m7[2] != set.lines[y - 1].m7[2] || line.m7[5] != set.lines[y - 1].m7[5];
        for (int x = 0; x < frame_width; x++) {
            sprite_pixels += (line.obj_keys[x] & 0xFF) != 0;
            colour_window_pixels += (line.coverage[x] & ppu_cover_colour_window) != 0;
        }
    }
    EXPECT_TRUE(rotated) << "the cartridge's matrix did not rotate the plane";
    EXPECT_EQ(matrix_changes, GetParam().matrix_per_line ? frame_lines - 1 : 0);
    // Two 8x8 sprites, each a frame and a square with 20 transparent pixels
    // between them, and the colour window's band x 64-127 on every line.
    EXPECT_EQ(sprite_pixels, 2 * (64 - 20));
    EXPECT_EQ(colour_window_pixels, 64 * frame_lines);
    const texel_disagreement d = native_texel_disagreement(set);
    EXPECT_TRUE(d.failure.empty()) << d.failure;
}

TEST_P(HdGpuMachine, ScaleOneIsTheNativeFrame) {
    hd_gpu_result result;
    const std::vector<uint32_t> target = draw(1, &result);
    ASSERT_FALSE(target.empty()) << "hd_gpu_draw refused the frame or failed";
    ASSERT_EQ(result.width, uint32_t(frame_width));
    ASSERT_EQ(result.height, uint32_t(frame_lines));
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < frame_lines; y++) {
        for (int x = 0; x < frame_width; x++) {
            const uint32_t want = gl_test_texel_of(frame->native[size_t(y) * frame_width + x]);
            const uint32_t got = target[size_t(y) * frame_width + x];
            if (got != want && differing++ < 5)
                first << " (" << x << "," << y << ") " << std::hex << got << " want " << want << std::dec;
        }
    }
    if (differing)
        ADD_FAILURE() << differing << " pixels differ:" << first.str() << "; "
                      << keep_pictures(name("scale1", 1), target, result.width, result.height, frame->native);
}

// At every scale the sample at sub-pixel (0, 0) of a native pixel falls on
// the native pixel's own map texel, so the composite must give the native
// pixel there: this ties the picture unit's capture to the GPU composite.
TEST_P(HdGpuMachine, TheNativeGridOfEveryScaleIsTheNativeFrame) {
    const texel_disagreement excluded = native_texel_disagreement(*frame->set);
    ASSERT_TRUE(excluded.failure.empty()) << excluded.failure;
    // The grid samples of scales 2-4 reduce to the same texels, so they must
    // agree with each other everywhere, excused pixels included.
    RecordProperty("marked_pixels", excluded.count);
    std::vector<uint32_t> first_grid;
    for (uint32_t scale = 1; scale <= 4; scale++) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        hd_gpu_result result;
        const std::vector<uint32_t> target = draw(scale, &result);
        ASSERT_FALSE(target.empty()) << "hd_gpu_draw refused the frame or failed";
        ASSERT_EQ(result.width, scale * frame_width);
        ASSERT_EQ(result.height, scale * frame_lines);
        int differing = 0, excluded_differing = 0;
        std::ostringstream first;
        for (int y = 0; y < frame_lines; y++) {
            for (int x = 0; x < frame_width; x++) {
                const size_t native_at = size_t(y) * frame_width + x;
                const uint32_t want = gl_test_texel_of(frame->native[native_at]);
                const uint32_t got = target[size_t(y) * scale * result.width + size_t(x) * scale];
                if (got == want) continue;
                // Scale 1 copies the native plane, so nothing is excused there.
                if (scale > 1 && excluded.marked[native_at]) {
                    excluded_differing++;
                    continue;
                }
                if (differing++ < 5)
                    first << " (" << x << "," << y << ") " << std::hex << got << " want " << want << std::dec;
            }
        }
        if (differing)
            ADD_FAILURE() << differing << " native-grid samples differ from the native frame:" << first.str()
                          << "; " << keep_pictures(name("grid", scale), target, result.width, result.height,
                                                   frame->native);
        RecordProperty("excused_scale" + std::to_string(scale), excluded_differing);
        if (scale == 1) continue;
        std::vector<uint32_t> grid(size_t(frame_width) * frame_lines);
        for (int y = 0; y < frame_lines; y++) {
            for (int x = 0; x < frame_width; x++)
                grid[size_t(y) * frame_width + x] = target[size_t(y) * scale * result.width + size_t(x) * scale];
        }
        if (first_grid.empty()) first_grid = grid;
        EXPECT_TRUE(grid == first_grid) << "the native grid differs from scale 2's";
    }
}

TEST_P(HdGpuMachine, MatchesTheCpuReferencePixelForPixel) {
    for (uint32_t scale : {2u, 3u}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        hd_gpu_result result;
        const std::vector<uint32_t> target = draw(scale, &result);
        ASSERT_FALSE(target.empty()) << "hd_gpu_draw refused the frame or failed";
        hd_reference_input in;
        in.set = frame->set;
        in.scale = scale;
        in.width = result.width;
        in.height = result.height;
        in.affine_program = hd_gpu_has_affine(renderer);
        in.frame = frame->native.data();
        in.frame_pitch = frame_width * 4;
        std::vector<uint8_t> reference;
        ASSERT_TRUE(hd_reference_render(in, &reference));
        ASSERT_EQ(reference.size(), target.size() * 4);
        int differing = 0;
        std::ostringstream first;
        std::vector<uint32_t> reference_texels(target.size());
        std::memcpy(reference_texels.data(), reference.data(), reference.size());
        for (uint32_t y = 0; y < result.height; y++) {
            for (uint32_t x = 0; x < result.width; x++) {
                const uint32_t got = target[size_t(y) * result.width + x];
                const uint32_t want = reference_texels[size_t(y) * result.width + x];
                if (got != want && differing++ < 5)
                    first << " (" << x << "," << y << ") " << std::hex << got << " want " << want << std::dec;
            }
        }
        if (differing) {
            const std::string base = test_output_dir() + "/hd_gpu_machine_" + name("reference", scale);
            write_texels(base + ".gpu.png", target, result.width, result.height);
            write_texels(base + ".reference.png", reference_texels, result.width, result.height);
            ADD_FAILURE() << differing << " of " << target.size() << " pixels differ:" << first.str()
                          << "; pictures in " << base << ".{gpu,reference}.png";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cartridges, HdGpuMachine, ::testing::ValuesIn(machine_cases),
                         [](const ::testing::TestParamInfo<machine_case>& info) {
                             return std::string(info.param.rom) + "_AfterFrame" + std::to_string(info.param.frames);
                         });

}  // namespace
