// The CPU reference of the high-resolution Mode 7 composite, checked on its
// own: the native plane at scale 1, pixels worked out by hand, and double
// lines that must agree with fixed-point lines.
#include "tests/gl/hd_reference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ppu/debug/mode7_capture.h"
#include "tests/gl/hd_capture_fixtures.h"

namespace {

// Packs 5-bit channels as CGRAM words hold them: red in bits 0-4, green in 5-9 and blue in 10-14.
// Any argument above 31 would spill into the next channel.
uint16_t bgr555(uint32_t r, uint32_t g, uint32_t b) { return uint16_t(r | g << 5 | b << 10); }
// Builds the expected read-back value in the byte order of hd_reference_pixel, with alpha always
// 255. For example, rgba(1, 2, 3) is 0xFF030201.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16 | 0xFFu << 24; }

// A one-line capture set of `width` pixels at screen x 0, state 2, with a
// VRAM snapshot that `vram` fills.
struct small_set {
    // The destructor frees this set, so a small_set must not be copied. An hd_reference_input made
    // from it must not outlive it.
    ppu_capture_set* set = nullptr;
    // The line reaches the set only in finish(), so tests set all of its fields before calling it.
    std::unique_ptr<ppu_capture_line> line{new ppu_capture_line()};
    // 32,768 words, all zero except the ones a test writes. They are interned into the set only by
    // finish().
    std::vector<uint16_t> vram = std::vector<uint16_t>(32768, 0);

    // Every column 0..width-1 lies inside the bounds through `right`, at full brightness 15. Each
    // column gets the same sprite key, and tests that need a sprite overwrite obj_keys[0].
    explicit small_set(uint32_t width) {
        set = ppu_capture_set_create(width, 1);
        line->state = ppu_capture_mode7;
        line->right = int16_t(width);
        line->brightness = 15;
        for (uint32_t i = 0; i < width; i++) line->obj_keys[i] = 0x500;
    }
    ~small_set() { ppu_capture_set_free(set); }

    // VRAM is interned first so that its index can be stored in the line before the line is put.
    // The && skips completion when the put fails, and either failure returns false.
    bool finish() {
        line->vram_snapshot = int16_t(ppu_capture_intern_vram(set, vram.data()));
        return ppu_capture_set_put_line(set, 0, line.get()) && ppu_capture_set_complete(set);
    }
};

// The target is the capture's size times the scale, so a 4-pixel, one-line set at scale 2 gives 8
// x 2. Frame and overlay stay null, so the lines' own pixels and second pixel areas are used, and
// affine_program stays true.
hd_reference_input input_for(const ppu_capture_set* set, uint32_t scale) {
    hd_reference_input in;
    in.set = set;
    in.scale = scale;
    in.width = scale * set->width;
    in.height = scale * set->line_count;
    return in;
}

// Pairs a trace label with a factory, so each test builds its own fresh fixture.
struct named_fixture {
    const char* name;
    std::function<hd_fixture_ptr()> make;
};

const named_fixture all_fixtures[] = {
    {"rotated scene", [] { return hd_fixture_rotated_scene(7); }},
    {"whole doubles", [] { return hd_fixture_whole_doubles(11); }},
    {"fractional doubles", [] { return hd_fixture_fractional_doubles(13); }},
    {"extra tilemaps", [] { return hd_fixture_extra_tilemaps(17); }},
    {"overlay and native flags", [] { return hd_fixture_overlay_native(19); }},
    {"frame and overlay pictures", [] { return hd_fixture_frame_and_overlay(23); }},
};

// At scale 1 every target pixel must equal its native pixel. That pixel comes from the fixture's
// frame picture when it has one, otherwise from the line's own pixels.
TEST(HdReference, ScaleOneShowsTheNativePlaneUnchanged) {
    for (const named_fixture& nf : all_fixtures) {
        SCOPED_TRACE(nf.name);
        const hd_fixture_ptr f = nf.make();
        ASSERT_TRUE(f);
        hd_reference_input in = input_for(f->set, 1);
        in.frame = f->frame_pixels();
        in.frame_pitch = f->frame_pitch;
        in.overlay = f->overlay_pixels();
        in.overlay_pitch = f->overlay_pitch;
        std::vector<uint8_t> picture;
        ASSERT_TRUE(hd_reference_render(in, &picture));
        int wrong = 0;
        for (uint32_t y = 0; y < in.height; y++) {
            for (uint32_t x = 0; x < in.width; x++) {
                // The frame pitch is in bytes, so dividing it by 4 gives pixels per row.
                const uint32_t native = f->frame.empty() ? f->set->lines[y].pixels[x]
                                                         : f->frame[y * (f->frame_pitch / 4) + x];
                uint32_t got;
                // On a little-endian host the four bytes R, G, B, A load as R | G << 8 | B << 16 |
                // A << 24, the layout rgba() builds.
                std::memcpy(&got, &picture[(size_t(y) * in.width + x) * 4], 4);
                // Native pixels keep red in bits 16-23 and blue in bits 0-7. Counting mismatches
                // gives one failure per fixture instead of one per pixel.
                wrong += got != rgba((native >> 16) & 255, (native >> 8) & 255, native & 255);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Line: start (-700, 5000), step per pixel (-300, 77), step per line (90,
// -513). Target pixel (5, 1) at scale 2 samples native pixel 2 at sub-pixel
// (1, 1): X = -1300 - 150 + 45 = -1405 -> texel -6 (1,018 wrapped);
// Y = 5154 + 38.5 - 256.5 = 4936 -> texel 19. Map word 2 x 128 + 127 = 383
// names tile 7; its pixel is word 7 x 64 + 3 x 8 + 2 = 474; tile 0's is word 26.
TEST(HdReference, RotatedPixelWorkedOutByHand) {
    // m7sel is the byte copied into the line's m7sel. left moves the left bound.
    struct hand_case {
        const char* name;
        uint8_t m7sel;
        int16_t left;
        uint32_t expected;
    };
    // In "outside the bounds", left = 3 puts the sampled native column 2 left of the bounds, so
    // the pixel is black rather than the plane or the backdrop.
    const hand_case cases[] = {
        {"wrapped", 0x00, 0, rgba(255, 0, 132)},
        {"transparent outside", 0x80, 0, rgba(8, 16, 24)},     // the backdrop
        {"tile 0 outside", 0xC0, 0, rgba(0, 255, 0)},
        {"flip bits change nothing", 0x03, 0, rgba(255, 0, 132)},
        {"outside the bounds", 0x00, 3, rgba(0, 0, 0)},
    };
    for (const hand_case& c : cases) {
        SCOPED_TRACE(c.name);
        small_set s(4);
        // Six int32 values, laid out in the order the comment above lists them: start, step per
        // pixel, step per line, each as (x, y).
        const int32_t params[6] = {-700, 5000, -300, 77, 90, -513};
        std::memcpy(s.line->m7, params, sizeof params);
        s.line->m7sel = c.m7sel;
        s.line->left = c.left;
        // Only the sampled column 2 is covered by BG1 on the main screen.
        s.line->coverage[2] = ppu_cover_bg1_main;
        // Per the worked example, the map word's value is the tile number (7). The pixel words
        // hold the colour index in their high byte: 42 for tile 7 and 43 for tile 0.
        s.vram[383] = 7;
        s.vram[474] = 42 << 8;
        s.vram[26] = 43 << 8;
        // Colour 0 is the backdrop. Five bits widen to eight as v << 3 | v >> 2, so (1, 2, 3)
        // reads back as (8, 16, 24) and (31, 0, 16) as (255, 0, 132).
        s.line->cgram[0] = bgr555(1, 2, 3);
        s.line->cgram[42] = bgr555(31, 0, 16);
        s.line->cgram[43] = bgr555(0, 31, 0);
        ASSERT_TRUE(s.finish());
        // Target x 5 at scale 2 is native column 5 / 2 = 2 with sub-pixel 1. Target y 1 is native
        // row 0 with sub-pixel 1.
        EXPECT_EQ(hd_reference_pixel(input_for(s.set, 2), 5, 1), c.expected);
    }
}

// One pixel whose main and sub words come from the sprite word and the
// backdrop, through every kind of colour window and colour math.
TEST(HdReference, ColourWindowsMathAndBrightnessWorkedOutByHand) {
    struct math_case {
        const char* name;
        uint8_t cover;
        uint16_t key;
        uint8_t cgwsel, cgadsub, brightness;
        uint16_t fixed;
        uint32_t expected;
    };
    // Two sprite keys that differ in one bit. Per its case name, low_sprite is the one whose
    // palette takes no math.
    const uint16_t sprite = 0x24C5, low_sprite = 0x26C5;
    const uint8_t obj_main = ppu_cover_obj_main, obj_sub = ppu_cover_obj_sub, window = ppu_cover_colour_window;
    // The sprite colour (10, 20, 30) reads back as (82, 165, 247). In "add fixed", (10, 20, 30) +
    // (25, 5, 1) clamps to (31, 25, 31), which is (255, 206, 255). When halved, the subtraction
    // gives (0, 15 / 2, 29 / 2) = (0, 7, 14), which is (0, 57, 115).
    const math_case cases[] = {
        {"add fixed", obj_main, sprite, 0x00, 0x10, 15, bgr555(25, 5, 1), rgba(255, 206, 255)},
        {"subtract fixed, halved", obj_main, sprite, 0x00, 0xD0, 15, bgr555(25, 5, 1), rgba(0, 57, 115)},
        {"empty sub screen drops halving", obj_main, sprite, 0x02, 0x50, 15, bgr555(2, 2, 2), rgba(99, 181, 255)},
        {"sub screen sprite, halved", obj_sub, sprite, 0x02, 0x60, 15, 0, rgba(57, 115, 173)},
        {"clip always, add fixed", obj_main, sprite, 0xC0, 0x10, 15, bgr555(25, 5, 1), rgba(206, 41, 8)},
        {"clip outside the window", obj_main, sprite, 0x40, 0x00, 15, 0, rgba(0, 0, 0)},
        {"no clip inside the window", obj_main | window, sprite, 0x40, 0x00, 15, 0, rgba(82, 165, 247)},
        {"clip inside the window", obj_main | window, sprite, 0x80, 0x00, 15, 0, rgba(0, 0, 0)},
        {"math prevented outside", obj_main, sprite, 0x10, 0x10, 15, bgr555(25, 5, 1), rgba(82, 165, 247)},
        {"math prevented inside", obj_main | window, sprite, 0x20, 0x10, 15, bgr555(25, 5, 1), rgba(82, 165, 247)},
        {"palettes 0-3 sprites take no math", obj_main, low_sprite, 0x00, 0x7F, 15, bgr555(25, 5, 1),
         rgba(82, 165, 247)},
        {"backdrop add", 0, sprite, 0x00, 0x20, 15, bgr555(1, 1, 1), rgba(41, 74, 107)},
        {"brightness 7", obj_main, sprite, 0x00, 0x00, 7, 0, rgba(38, 77, 115)},
        {"brightness 0", obj_main, sprite, 0x00, 0x10, 0, bgr555(25, 5, 1), rgba(0, 0, 0)},
    };
    for (const math_case& c : cases) {
        SCOPED_TRACE(c.name);
        small_set s(1);
        s.line->coverage[0] = c.cover;
        s.line->obj_keys[0] = c.key;
        s.line->obj_colours[0] = bgr555(10, 20, 30);
        s.line->cgram[0] = bgr555(4, 8, 12);
        s.line->cgwsel = c.cgwsel;
        s.line->cgadsub = c.cgadsub;
        s.line->brightness = c.brightness;
        s.line->fixed_colour = c.fixed;
        ASSERT_TRUE(s.finish());
        const hd_reference_input in = input_for(s.set, 2);
        // At scale 2 all four target pixels come from the single native pixel, so each must match.
        for (uint32_t y = 0; y < 2; y++) {
            for (uint32_t x = 0; x < 2; x++) EXPECT_EQ(hd_reference_pixel(in, x, y), c.expected) << x << "," << y;
        }
    }
}

// At scale 3, target x 2 is native column 0 and x 3 is native column 1. Column 1 is covered by BG1
// but right = 0 puts it outside the bounds, so it shows black.
TEST(HdReference, NativeFlagAndCopyLineShowNativePixelsAtEveryScale) {
    small_set s(2);
    s.line->pixels[0] = 0x00123456;
    s.line->pixels[1] = 0x00ABCDEF;
    s.line->reserved[0] = 1;
    s.line->coverage[1] = ppu_cover_bg1_main;
    s.line->right = 0;  // every pixel is outside the bounds
    // The second pixel area starts at ppu_capture_max_width, so this is column 0's overlay pixel.
    // Column 0 must still show its own 0x123456.
    s.line->pixels[ppu_capture_max_width + 0] = 0xFF000000;  // an opaque black overlay is not drawn on them
    ASSERT_TRUE(s.finish());
    const hd_reference_input in = input_for(s.set, 3);
    EXPECT_EQ(hd_reference_pixel(in, 2, 1), rgba(0x12, 0x34, 0x56));
    EXPECT_EQ(hd_reference_pixel(in, 3, 1), rgba(0, 0, 0));
}

TEST(HdReference, OverlayBlendsOverTheRedrawnPixel) {
    small_set s(1);
    s.line->coverage[0] = ppu_cover_obj_main;
    s.line->obj_keys[0] = 0x24C5;
    s.line->obj_colours[0] = bgr555(31, 10, 0);  // 255, 82, 0
    // Alpha 0x80 = 128, so the redrawn pixel keeps 255 - 128 = 127 parts of itself. The overlay's
    // colour bytes 0x40 and 0x20 are added at full weight.
    s.line->pixels[ppu_capture_max_width] = 0x80402000;  // alpha 128, premultiplied colour
    ASSERT_TRUE(s.finish());
    // (255 x 127 + 64 x 255 + 127) / 255 = 191; (82 x 127 + 32 x 255 + 127) / 255 = 73; (0 + 0 + 127) / 255 = 0.
    EXPECT_EQ(hd_reference_pixel(input_for(s.set, 2), 1, 1), rgba(191, 73, 0));
}

TEST(HdReference, CoordinateTexelOfAZeroStepCarriesTheMarker) {
    small_set s(2);
    s.line->state = ppu_capture_mode7_hd;
    // Column 1 moves y from -96 to -96 + 128 = 32 while x stays at 576, so only the x fraction
    // carries the zero-step marker.
    const double params[8] = {576.0, -96.0, 0.0, 128.0, 0.0, 0.0, 0.0, 0.0};
    std::memcpy(s.line->hd, params, sizeof params);
    ASSERT_TRUE(s.finish());
    const hd_reference_input in = input_for(s.set, 2);
    // Bit 1 (exact interpolation) holds at scale 2 but not at scale 3. Without the
    // double-precision program neither bit is set.
    EXPECT_EQ(hd_reference_affine_flags(s.set->lines[0], 2, true), 3u);
    EXPECT_EQ(hd_reference_affine_flags(s.set->lines[0], 3, true), 1u);
    EXPECT_EQ(hd_reference_affine_flags(s.set->lines[0], 2, false), 0u);
    // Takes row 0, column 1. A 576 / 256 fraction of 0.25 gives 16,384, and 32 / 256 = 0.125 gives
    // 8,192.
    const hd_reference_coordinate c = hd_reference_coordinate_texel(in, s.set->lines[0], 0, 1);
    EXPECT_EQ(c.whole_x, 2);                 // 576 / 256 = 2.25
    EXPECT_EQ(c.fraction_x, 16384 + 65536);  // zero step
    EXPECT_EQ(c.whole_y, 0);                 // (-96 + 128) / 256 = 0.125
    EXPECT_EQ(c.fraction_y, 8192);
}

TEST(HdReference, FloorDivisionRoundsTowardMinusInfinity) {
    // C++ division truncates -1 / 256 to 0. Flooring gives -1, and an exact multiple such as -256
    // stays at -1.
    EXPECT_EQ(hd_reference_floor_div(-1, 256), -1);
    EXPECT_EQ(hd_reference_floor_div(-256, 256), -1);
    EXPECT_EQ(hd_reference_floor_div(-257, 256), -2);
    EXPECT_EQ(hd_reference_floor_div(255, 256), 0);
    // A negative divisor also rounds down: 7 / -2 = -3.5 becomes -4.
    EXPECT_EQ(hd_reference_floor_div(7, -2), -4);
}

// Whole-number doubles without per-line step changes describe the same
// plane as the fixed-point parameters; at power-of-two scales every sample
// position is exact in both.
TEST(HdReference, WholeDoublesDrawTheSamePictureAsFixedLines) {
    // Both fixtures use seed 29; the flag picks double-precision lines instead of fixed-point
    // ones.
    const hd_fixture_ptr fixed = hd_fixture_fixed_or_doubles(29, false);
    const hd_fixture_ptr doubles = hd_fixture_fixed_or_doubles(29, true);
    ASSERT_TRUE(fixed && doubles);
    for (uint32_t scale : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(scale);
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(hd_reference_render(input_for(fixed->set, scale), &a));
        ASSERT_TRUE(hd_reference_render(input_for(doubles->set, scale), &b));
        // The pictures must match byte for byte at every power-of-two scale, with no tolerance.
        EXPECT_TRUE(a == b);
    }
}

}  // namespace
