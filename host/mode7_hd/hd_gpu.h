// The high-resolution Mode 7 renderer: re-draws the Mode 7 background of a
// captured frame at a multiple of the native resolution on the GPU, keeping
// every other pixel native. Runs inside the OpenGL backend's frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ppu/debug/mode7_capture.h"

struct hd_gpu;

struct hd_gpu_result {
    uint32_t texture;  // RGBA8 target, owned by the renderer
    uint32_t width;
    uint32_t height;
    uint32_t visible_samples;  // 1 when the target is exactly the viewport
};

// Figures of the last draw, for the log and the benchmarks.
struct hd_gpu_stats {
    uint64_t upload_ns;       // GPU time of the upload of an earlier frame; 0 unknown
    uint64_t draw_ns;         // GPU time of its draw; 0 unknown
    uint32_t timed_frame;     // frame stamp those times belong to
    uint64_t uploaded_bytes;  // texel bytes of the last draw
    uint32_t layers_uploaded; // picture layers and tilemaps uploaded by the last draw
    uint32_t layers_reused;   // ... found already on the GPU
    uint32_t requested_width, requested_height;
    uint32_t target_width, target_height;
    uint32_t frame_stamp;      // counts draws that reached the upload
    uint32_t coordinate_pass;  // 1 when the last draw ran the double-precision coordinate pass
};

// An extra tilemap (one of the capture set's `extras`): a key naming its
// content, its size in cells (powers of two, at most 1,024 x 512) and one
// tile number per cell, row-major with `width` cells per row.
struct hd_gpu_tilemap {
    uint64_t key;
    uint32_t width;
    uint32_t height;
    uint8_t cells[524288];
};
static_assert(sizeof(hd_gpu_tilemap) == ppu_capture_extra_bytes);
static_assert(offsetof(hd_gpu_tilemap, cells) == 16);

// Null when the context lacks what the renderer needs (3.3 entry points,
// 1,024-texel textures, 16 array layers, 9 texture units) or a program fails.
hd_gpu* hd_gpu_create();
// Draws `set` at `scale` into the renderer's target texture. `frame` (the
// backend's CPU frame) and `overlay` (premultiplied ARGB drawn on top) may be
// null; the line records' own pixels are used then. False means the caller
// presents the native frame this time.
bool hd_gpu_draw(hd_gpu* renderer, const ppu_capture_set* set, uint32_t scale, int viewport_width,
                 int viewport_height, bool visible_samples, uint64_t budget_bytes,
                 const uint32_t* frame, int frame_pitch, const uint32_t* overlay, int overlay_pitch,
                 hd_gpu_result* result);
// An OpenGL error after a draw disables the renderer for good.
bool hd_gpu_failed(const hd_gpu* renderer);
const hd_gpu_stats* hd_gpu_last_stats(const hd_gpu* renderer);
// True when the double-precision (OpenGL 4.0) programs exist, so state-3
// lines can be drawn.
bool hd_gpu_has_affine(const hd_gpu* renderer);
void hd_gpu_free(hd_gpu* renderer);

// Test seams.
// Pretends the driver's maximum texture size is `texels` (only lowers it).
void hd_gpu_test_limit_max_texture(hd_gpu* renderer, uint32_t texels);
// Called after the passes, right before the renderer checks for an OpenGL error.
void hd_gpu_test_set_after_draw_hook(hd_gpu* renderer, void (*hook)(void* user), void* user);
// Drops the double-precision programs, as on an OpenGL 3.3 context.
void hd_gpu_test_drop_affine(hd_gpu* renderer);
// Names of every texture the renderer owns (up to `capacity`); returns the count.
int hd_gpu_test_textures(const hd_gpu* renderer, uint32_t* names, int capacity);
