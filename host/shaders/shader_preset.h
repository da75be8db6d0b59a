// Shader presets: multi-pass GLSL post-processing chains ("shaders = N" key
// files, or one ".glsl" file) run between the frame texture and the window.
#pragma once
#include <GL/glcorearb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/video/gl_source.h"

enum : int {
    SHADER_MAX_PASSES = 20,
    SHADER_MAX_LUTS = 10,
    SHADER_HISTORY_SLOTS = 8,
    SHADER_MAX_HISTORY = 7,  // "Prev", "Prev1" .. "Prev6"
    SHADER_MAX_INCLUDE_DEPTH = 16,
};

enum shader_scale_type : uint8_t {
    SHADER_SCALE_UNSET = 0,
    SHADER_SCALE_SOURCE = 1,
    SHADER_SCALE_VIEWPORT = 2,
    SHADER_SCALE_ABSOLUTE = 3,
};

// Locations of one texture input: P + "Texture", "InputSize", "TextureSize"
// and the attribute P + "TexCoord"; -1 when the program lacks them.
struct shader_uniform_set {
    int texture = -1;
    int input_size = -1;
    int texture_size = -1;
    int tex_coord = -1;
};

// Record 0 describes the source picture (texture, width, height only);
// records 1..N the passes in file order.
struct shader_pass {
    std::string shader_path;
    uint32_t program = 0;
    uint32_t framebuffer = 0;
    uint32_t texture = 0;
    uint16_t width = 0, height = 0;
    uint8_t scale_type_x = SHADER_SCALE_UNSET, scale_type_y = SHADER_SCALE_UNSET;
    float scale_x = 1.0f, scale_y = 1.0f;
    uint32_t filter = 0;              // 0 unset, else GL_NEAREST or GL_LINEAR
    uint32_t wrap_mode = GL_CLAMP_TO_BORDER;
    bool mipmap_input = false;
    bool float_framebuffer = false;
    bool srgb_framebuffer = false;
    int32_t frame_count_mod = 0;      // 0 (or less) = none

    shader_uniform_set input;
    int mvp_matrix = -1;
    int output_size = -1;
    int frame_count = -1;
    int frame_direction = -1;
    // Shaders declare these as int, uint or float; set with the matching call.
    uint32_t frame_count_type = GL_INT;
    uint32_t frame_direction_type = GL_INT;
    int lut_tex_coord = -1;
    int vertex_coord = -1;
    shader_uniform_set orig;
    shader_uniform_set prev[SHADER_MAX_HISTORY];  // "Prev", "Prev1" .. "Prev6"
    std::vector<shader_uniform_set> pass;         // "Pass" + j, j = 0 .. N - 1
    std::vector<shader_uniform_set> pass_prev;    // "PassPrev" + j
    int lut[SHADER_MAX_LUTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

struct shader_lut {
    std::string name;
    std::string path;                 // empty: the texture stays empty
    uint32_t filter = GL_NEAREST;  // linear when "_linear" is true
    uint32_t wrap_mode = GL_CLAMP_TO_BORDER;
    bool mipmap = false;
    uint32_t texture = 0;
};

struct shader_parameter {
    std::string name;
    float value = 0.0f;
    bool set_by_preset = false;
    float minimum = 0.0f;
    float maximum = 0.0f;
    int location[SHADER_MAX_PASSES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

struct shader_history_slot {
    uint32_t texture;
    uint16_t width, height;
};
static_assert(sizeof(shader_history_slot) == 8);

struct shader_preset {
    int pass_count = 0;                // N, 1..20
    std::vector<shader_pass> passes;   // N + 1 records
    std::vector<shader_lut> luts;      // at most 10, in "textures" order
    std::vector<shader_parameter> parameters;
    bool textures_seen = false;        // only the first "textures" key counts
    uint32_t vertex_buffer = 0;        // 16 floats: set A at byte 0, set B at byte 32
    uint32_t vertex_array = 0;
    int history_depth = 0;             // D, 0..7
    shader_history_slot history[SHADER_HISTORY_SLOTS] = {};
    // Framebuffers that copy each source picture into the history ring.
    uint32_t history_read_framebuffer = 0;
    uint32_t history_draw_framebuffer = 0;
    uint32_t frame_count = 0;
    // Driver limits read at load.
    int max_texture_size = 0;
    int max_texture_units = 0;
};

// Loads and compiles a preset; null (with a message on standard error) when
// it cannot be used.
shader_preset* shader_preset_load(const char* path);
// Reads the key = value file into `preset` (no GL calls). False when the
// file cannot be read or its "shaders" key is missing or out of range.
bool shader_preset_parse(shader_preset* preset, const char* path);
// Draws `source` through every pass; the last pass draws into the
// framebuffer bound on entry, at the viewport (x, y, width, height). The
// preset keeps its own copies of earlier frames for the "Prev" inputs, so
// the caller's texture stays the caller's.
void shader_preset_render(shader_preset* preset, const gl_source* source, int x, int y, int width,
                          int height);
void shader_preset_free(shader_preset* preset);

// Reads a pass's shader source with its includes expanded and its
// "#pragma parameter" lines taken into `preset`'s parameter list. False
// (with a message) when the file or an include cannot be read, includes
// nest deeper than 16 or a file includes itself.
bool shader_source_read(shader_preset* preset, const char* path, std::string* text);
// "repeat", "clamp_to_edge", "clamp" (any case); anything else clamps to
// the border.
uint32_t shader_wrap_mode(const char* word);
// The file that a path names: "assets/shaders/..." is looked for beside the
// executable first.
std::string shader_resolve_path(const char* path);
