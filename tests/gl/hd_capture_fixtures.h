// Synthetic Mode 7 capture sets for the high-resolution renderer's tests:
// seeded random tile maps and graphics, per-line affine parameters, sprites,
// windows, colour math, bounds, double-precision lines, extra tilemaps,
// overlays and native flags.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ppu_capture_set;

struct hd_fixture {
    ppu_capture_set* set = nullptr;  // complete; freed with the fixture
    std::vector<uint32_t> frame;     // empty: the lines' own pixels are the native plane
    int frame_pitch = 0;             // bytes
    std::vector<uint32_t> overlay;   // empty: the lines' second pixel areas are the overlay
    int overlay_pitch = 0;           // bytes
    bool has_doubles = false;        // some line is in state 3

    hd_fixture() = default;
    hd_fixture(const hd_fixture&) = delete;
    hd_fixture& operator=(const hd_fixture&) = delete;
    ~hd_fixture();

    const uint32_t* frame_pixels() const { return frame.empty() ? nullptr : frame.data(); }
    const uint32_t* overlay_pixels() const { return overlay.empty() ? nullptr : overlay.data(); }
};
using hd_fixture_ptr = std::unique_ptr<hd_fixture>;

// A rotating, zooming 272 x 224 scene (8-pixel margins) in states 1 and 2:
// wrap, transparent and tile-0 outside modes, negative steps and offsets far
// off the map, sprites above and below the plane with their window bits,
// colour windows clipping and preventing, add/subtract/half colour math with
// the fixed colour and the sub screen, brightness 0-15, narrowed bounds, and
// VRAM rewritten twice during the frame (three snapshots).
hd_fixture_ptr hd_fixture_rotated_scene(uint32_t seed);

// 256 x 96 lines mostly in state 3 with whole-number doubles (per-line step
// changes, a zero step, steps too large for the coordinate plane), among
// state-2 and state-1 lines.
hd_fixture_ptr hd_fixture_whole_doubles(uint32_t seed);

// As above with fractional doubles (rotations at arbitrary angles).
hd_fixture_ptr hd_fixture_fractional_doubles(uint32_t seed);

// 256 x 64 lines reading two extra tilemaps (positive and negative offsets),
// in states 2 and 3, beside lines that read the VRAM map; two snapshots.
hd_fixture_ptr hd_fixture_extra_tilemaps(uint32_t seed);

// 256 x 64 lines with overlay pixels in the lines' second pixel areas and
// native flags on a block of pixels.
hd_fixture_ptr hd_fixture_overlay_native(uint32_t seed);

// The overlay scene drawn from explicit frame and overlay pictures (with a
// row pitch wider than the picture) instead of the lines' own pixels.
hd_fixture_ptr hd_fixture_frame_and_overlay(uint32_t seed);

// 256 x 48 lines of one rotated scene in state 2, or the same lines in state
// 3 with equal whole-number doubles (no per-line step change).
hd_fixture_ptr hd_fixture_fixed_or_doubles(uint32_t seed, bool as_doubles);

