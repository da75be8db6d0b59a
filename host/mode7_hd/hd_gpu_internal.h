// What the files of the high-resolution Mode 7 renderer share: the renderer
// record and the helpers each file offers the others.
#pragma once
#include <GL/glcorearb.h>

#include <cstdint>
#include <vector>

#include "host/mode7_hd/hd_gpu.h"
#include "ppu/debug/mode7_capture.h"

// Fixed texture units of the nine inputs.
enum hd_gpu_unit : int {
    hd_unit_native = 0,
    hd_unit_object = 1,
    hd_unit_palette = 2,
    hd_unit_metadata = 3,
    hd_unit_picture = 4,
    hd_unit_tilemaps = 5,
    hd_unit_affine = 6,
    hd_unit_overlay = 7,
    hd_unit_coordinates = 8,
    hd_unit_count = 9,
};

constexpr uint32_t hd_gpu_max_layers = 256;
constexpr uint32_t hd_gpu_tilemap_slots = 16;
constexpr uint32_t hd_gpu_vram_bytes = 65536;
constexpr uint32_t hd_gpu_metadata_texels = 6;  // per line, four integers each
constexpr uint32_t hd_gpu_affine_texels = 4;    // per line, two doubles each

struct hd_gpu_programs {
    GLuint vertex = 0;
    GLuint composite = 0;
    GLuint composite_affine = 0;  // OpenGL 4.0 only
    GLuint coordinates = 0;       // OpenGL 4.0 only, with composite_affine
};

// The OpenGL state the renderer changes, saved before and restored after.
struct hd_gl_state {
    GLint program, vertex_array, active_texture;
    GLint viewport[4], scissor_box[4];
    GLboolean colour_mask[4];
    GLboolean blend, depth_test, cull_face, scissor_test, framebuffer_srgb;
    GLint unpack_alignment, unpack_row_length, unpack_buffer, draw_framebuffer;
    GLint texture_2d[hd_unit_count], texture_2d_array[hd_unit_count];
};

struct hd_gpu_layer_slot {
    uint64_t key = 0;
    uint8_t* copy = nullptr;  // the 64 KiB on the GPU layer, null before first use
    uint32_t stamp = 0;       // frame stamp of its last use
};

struct hd_gpu_tilemap_slot {
    uint64_t key = 0;
    uint32_t width = 0, height = 0;
    uint8_t* copy = nullptr;  // width x height cells
    uint32_t stamp = 0;
};

// CPU copies of the six per-line planes, sized for width x lines.
struct hd_gpu_staging {
    uint32_t width = 0, lines = 0;
    uint32_t* native = nullptr;   // width x lines
    uint16_t* object = nullptr;   // 4 x width x lines
    uint16_t* palette = nullptr;  // 256 x lines
    int32_t* metadata = nullptr;  // 4 x 6 x lines
    uint32_t* affine = nullptr;   // 4 x 4 x lines
    uint32_t* overlay = nullptr;  // width x lines
};

// Size each plane texture was last defined with (0 x 0 = never).
struct hd_gpu_plane_size {
    uint32_t width = 0, height = 0;
};

struct hd_gpu_timer {
    GLuint queries[3] = {};  // before the upload, after it, after the draw
    uint32_t frame = 0;
    bool pending = false;
};

struct hd_gpu {
    hd_gpu_programs programs;
    uint32_t max_texture_size = 0;
    uint32_t layer_count = 0;  // L
    GLuint textures[hd_unit_count] = {};
    hd_gpu_plane_size planes[hd_unit_count];
    GLuint vertex_array = 0;
    GLuint target_texture = 0, target_framebuffer = 0;
    uint32_t target_width = 0, target_height = 0;
    GLuint coordinate_framebuffer = 0;

    hd_gpu_staging staging;
    std::vector<hd_gpu_layer_slot> layers;
    hd_gpu_tilemap_slot tilemaps[hd_gpu_tilemap_slots];
    // The draw in progress: the layer of each snapshot and the slot of each
    // extra tilemap, and whether its content must go up.
    int16_t snapshot_layer[ppu_capture_max_snapshots] = {};
    bool snapshot_upload[ppu_capture_max_snapshots] = {};
    int8_t extra_slot[ppu_capture_max_extras] = {};
    bool extra_upload[ppu_capture_max_extras] = {};

    uint32_t frame_stamp = 0;
    uint32_t last_width = 0, last_height = 0, last_scale = 0;
    int last_mode = -1;  // 0 full target, 1 visible samples; -1 before the first draw
    bool failed = false;

    bool timing = false;
    hd_gpu_timer timers[4];
    hd_gpu_stats stats = {};

    void (*after_draw_hook)(void* user) = nullptr;
    void* after_draw_user = nullptr;
};

// hd_gpu_shaders.cpp
bool hd_gpu_build_programs(hd_gpu_programs* programs, bool with_affine);
void hd_gpu_free_programs(hd_gpu_programs* programs);

// hd_gpu_gl_state.cpp
void hd_gl_state_save(hd_gl_state* state);
void hd_gl_state_restore(const hd_gl_state* state);
// The settings every upload and pass of the renderer expects.
void hd_gl_state_prepare();
// Empties the error queue so that a later check sees only our own errors.
void hd_gl_clear_errors();

// hd_gpu_upload.cpp
// Checks the records and assigns picture layers and tilemap slots; false refuses the frame.
bool hd_gpu_map_inputs(hd_gpu* r, const ppu_capture_export& capture);
bool hd_gpu_staging_resize(hd_gpu_staging* staging, uint32_t width, uint32_t lines);
void hd_gpu_staging_free(hd_gpu_staging* staging);
void hd_gpu_fill_staging(hd_gpu* r, const ppu_capture_export& capture, uint32_t scale, const uint32_t* frame,
                         int frame_pitch, const uint32_t* overlay, int overlay_pitch);
// Uploads changed layers and tilemaps, then the per-line planes; fills the upload figures.
void hd_gpu_upload(hd_gpu* r, const ppu_capture_export& capture);
void hd_gpu_free_caches(hd_gpu* r);

// hd_gpu_timing.cpp
void hd_gpu_timing_create(hd_gpu* r);
void hd_gpu_timing_collect(hd_gpu* r);
void hd_gpu_timing_mark(hd_gpu* r, int which);
void hd_gpu_timing_free(hd_gpu* r);
