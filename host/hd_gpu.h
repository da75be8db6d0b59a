// The high-resolution Mode 7 renderer: re-draws the Mode 7 background of a
// captured frame at a multiple of the native resolution on the GPU, keeping
// every other pixel native. Runs inside the OpenGL backend's frame.
#pragma once
#include <cstdint>

struct ppu_capture_set;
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
};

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
void hd_gpu_free(hd_gpu* renderer);
