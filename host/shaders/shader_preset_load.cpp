// Loading a shader preset: compiling its passes, finding their inputs,
// reading lookup textures, and freeing it all again.
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/config/config_text.h"
#include "host/video/gl_shader.h"
#include "host/video/gl_api.h"
#include "host/shaders/shader_preset.h"

namespace {

// Coordinate set A, then set B (the same square upside down): the final
// pass flips the picture, whose top row is stored first, onto the screen.
const float quad_coordinates[16] = {0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0};

// Maps the unit square onto clip space, column-major.
const float mvp_matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};

// True when the text ends with the suffix: for "crt.glsl" and ".glsl" the last 5 characters are
// compared. A text shorter than the suffix is never a match.
bool ends_with(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The source with the stage's defines after its "#version" line (or after
// a "#version 330" of our own when it has none).
std::string stage_source(const std::string& source, const char* defines) {
    // A "#version" directive must stay the first line of GLSL, so the defines are spliced in after
    // it rather than put in front.
    if (source.compare(0, 8, "#version") == 0) {
        size_t end = source.find('\n');
        // With no newline the whole source is the version line, and the defines follow it on a new
        // line.
        if (end == std::string::npos) return source + "\n" + defines;
        // For example "#version 130\nvoid main..." becomes "#version 130\n#define
        // VERTEX\n...\nvoid main...".
        return source.substr(0, end + 1) + defines + source.substr(end + 1);
    }
    return std::string("#version 330\n") + defines + source;
}

// Driver logs are shown up to 256 characters: warnings ("While") are
// printed and ignored, errors ("Error") fail the load.
constexpr int driver_log_size = 257;

// Compiles one stage of the combined pass source. The VERTEX or FRAGMENT define picks which half
// of the file the stage sees, and PARAMETER_UNIFORM is defined for both. Returns 0 on failure.
uint32_t compile_stage(const std::string& source, GLenum type, const char* path) {
    bool vertex = type == GL_VERTEX_SHADER;
    std::string text = stage_source(source, vertex ? "#define VERTEX\n#define PARAMETER_UNIFORM\n"
                                                   : "#define FRAGMENT\n#define PARAMETER_UNIFORM\n");
    const char* pointer = text.c_str();
    char log[driver_log_size];
    uint32_t shader = gl_compile_stage(type, &pointer, 1, log, sizeof log);
    // A message is printed on failure ("Error") and also when a compiled shader left a non-empty
    // log ("While"). Only a zero shader fails the load.
    if (!shader || log[0])
        std::fprintf(stderr, "%s compiling %s shader in file '%s':\n%s\n", shader ? "While" : "Error",
                     vertex ? "vertex" : "fragment", path, log);
    return shader;
}

// Both stages come from the same source text. A failed vertex stage returns before the fragment
// stage is compiled.
uint32_t build_program(const std::string& source, const char* path) {
    uint32_t vertex = compile_stage(source, GL_VERTEX_SHADER, path);
    if (!vertex) return 0;
    uint32_t fragment = compile_stage(source, GL_FRAGMENT_SHADER, path);
    // The vertex shader is deleted here so a failed fragment stage leaves no shader object behind.
    if (!fragment) {
        gl.DeleteShader(vertex);
        return 0;
    }
    char log[driver_log_size];
    uint32_t program = gl_link_stages(vertex, fragment, log, sizeof log);
    // The program keeps what it needs; the shaders go with it.
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    // The same warning-or-error rule as compile_stage applies to the link log.
    if (!program || log[0])
        std::fprintf(stderr, "%s linking shader in file '%s':\n%s\n", program ? "While" : "Error", path, log);
    return program;
}

// Looks up the four names built on a prefix: "Pass1" gives "Pass1Texture", "Pass1InputSize",
// "Pass1TextureSize" and the attribute "Pass1TexCoord". A name the program lacks comes back as -1.
shader_uniform_set find_set(uint32_t program, const std::string& prefix) {
    shader_uniform_set set;
    set.texture = gl.GetUniformLocation(program, (prefix + "Texture").c_str());
    set.input_size = gl.GetUniformLocation(program, (prefix + "InputSize").c_str());
    set.texture_size = gl.GetUniformLocation(program, (prefix + "TextureSize").c_str());
    set.tex_coord = gl.GetAttribLocation(program, (prefix + "TexCoord").c_str());
    return set;
}

// The declared type of a uniform of the program; GL_INT when it has none.
uint32_t uniform_type(uint32_t program, const char* name) {
    // Walks the program's active uniforms and returns the type of the one whose name matches
    // exactly. Names are read into a 64-byte buffer.
    GLint count = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; i++) {
        char found[64];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.GetActiveUniform(program, (GLuint)i, sizeof found, &length, &size, &type, found);
        if (!std::strcmp(found, name)) return type;
    }
    return GL_INT;
}

// index runs 1..N over the pass records. Parameter locations are stored per pass from 0, hence
// index - 1.
void find_locations(shader_preset* preset, int index) {
    shader_pass& pass = preset->passes[(size_t)index];
    uint32_t program = pass.program;
    pass.input = find_set(program, "");
    pass.mvp_matrix = gl.GetUniformLocation(program, "MVPMatrix");
    pass.output_size = gl.GetUniformLocation(program, "OutputSize");
    pass.frame_count = gl.GetUniformLocation(program, "FrameCount");
    pass.frame_direction = gl.GetUniformLocation(program, "FrameDirection");
    if (pass.frame_count >= 0) pass.frame_count_type = uniform_type(program, "FrameCount");
    if (pass.frame_direction >= 0) pass.frame_direction_type = uniform_type(program, "FrameDirection");
    pass.lut_tex_coord = gl.GetAttribLocation(program, "LUTTexCoord");
    pass.vertex_coord = gl.GetAttribLocation(program, "VertexCoord");
    pass.orig = find_set(program, "Orig");
    pass.prev[0] = find_set(program, "Prev");
    for (int k = 1; k < SHADER_MAX_HISTORY; k++) pass.prev[k] = find_set(program, "Prev" + std::to_string(k));
    // The Pass and PassPrev lists are rebuilt with N entries, each starting at -1, before they are
    // filled.
    pass.pass.assign((size_t)preset->pass_count, shader_uniform_set());
    pass.pass_prev.assign((size_t)preset->pass_count, shader_uniform_set());
    for (int j = 0; j < preset->pass_count; j++) {
        pass.pass[(size_t)j] = find_set(program, "Pass" + std::to_string(j));
        pass.pass_prev[(size_t)j] = find_set(program, "PassPrev" + std::to_string(j));
    }
    // There are at most 10 lookup textures, which matches the size of the lut location array.
    for (size_t l = 0; l < preset->luts.size(); l++)
        pass.lut[l] = gl.GetUniformLocation(program, preset->luts[l].name.c_str());
    for (shader_parameter& parameter : preset->parameters)
        parameter.location[index - 1] = gl.GetUniformLocation(program, parameter.name.c_str());
    // The matrix never changes, so it is set once at load. UseProgram changes the current program,
    // which shader_preset_load restores afterwards.
    if (pass.mvp_matrix >= 0) {
        gl.UseProgram(program);
        gl.UniformMatrix4fv(pass.mvp_matrix, 1, GL_FALSE, mvp_matrix);
    }
    // Enough history for the oldest frame any pass asks for.
    for (int k = 0; k < SHADER_MAX_HISTORY; k++)
        if (pass.prev[k].texture >= 0) preset->history_depth = std::max(preset->history_depth, k + 1);
}

// The message uses index - 1, so pass record 1 is reported as "shader0", in the preset file's own
// numbering.
bool load_pass(shader_preset* preset, int index) {
    shader_pass& pass = preset->passes[(size_t)index];
    if (pass.shader_path.empty()) {
        std::fprintf(stderr, "shader%d attribute missing\n", index - 1);
        return false;
    }
    std::string source;
    if (!shader_source_read(preset, pass.shader_path.c_str(), &source) || source.empty()) {
        std::fprintf(stderr, "Couldn't read shader in file '%s'\n", pass.shader_path.c_str());
        return false;
    }
    pass.program = build_program(source, pass.shader_path.c_str());
    if (!pass.program) return false;
    // The pass's framebuffer and output texture are created here, with no image given to the
    // texture yet.
    gl.GenFramebuffers(1, &pass.framebuffer);
    gl.GenTextures(1, &pass.texture);
    // The texture binds to the active unit, which shader_preset_load has set to unit 0.
    gl.BindTexture(GL_TEXTURE_2D, pass.texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Only data that starts with the 8-byte PNG signature reaches the decoder, so other image formats
// are refused.
bool has_png_signature(const char* data, size_t length) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return length >= 8 && std::memcmp(data, signature, 8) == 0;
}

// Decodes the PNG and uploads it into the bound texture; false when the
// file cannot be used.
bool upload_png(const char* path, int max_size) {
    // A file that cannot be read (null) makes the upload fail.
    size_t length = 0;
    char* file = read_file_or_die(path, &length);
    if (!file) return false;
    int width = 0, height = 0, channels = 0;
    // 16-bit images come back reduced to 8 bits.
    unsigned char* pixels = nullptr;
    // The length is capped because the decoder takes an int size. A requested channel count of 0
    // keeps the image's own count.
    if (has_png_signature(file, length) && length <= (size_t)INT32_MAX)
        pixels = stbi_load_from_memory((const unsigned char*)file, (int)length, &width, &height, &channels, 0);
    std::free(file);
    if (!pixels) return false;
    // Images larger than the driver's texture limit are refused.
    if (width > max_size || height > max_size) {
        stbi_image_free(pixels);
        return false;
    }
    // 4 channels stay RGBA; 3 map to RGB and 1 to RED. All of them are stored as RGBA8.
    GLenum format = GL_RGBA;
    if (channels == 3) format = GL_RGB;
    if (channels == 1) format = GL_RED;
    // A grey-alpha pixel (200, 128) becomes (200, 200, 200, 128).
    if (channels == 2) {
        // Grey with alpha has no direct upload format: spread it to RGBA.
        unsigned char* rgba = (unsigned char*)std::malloc((size_t)width * height * 4);
        if (!rgba) {
            stbi_image_free(pixels);
            return false;
        }
        for (size_t i = 0; i < (size_t)width * height; i++) {
            rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = pixels[i * 2];
            rgba[i * 4 + 3] = pixels[i * 2 + 1];
        }
        stbi_image_free(pixels);
        pixels = rgba;
    }
    // The caller's unpack alignment is saved and restored around the upload. A 3-pixel RGB row is
    // 9 bytes, which 4-byte alignment would misread.
    GLint alignment = 4;
    gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);  // RGB and grey rows are not padded
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // Each buffer is freed by the allocator it came from.
    if (channels == 2)
        std::free(pixels);
    else
        stbi_image_free(pixels);
    return true;
}

// The texture and its sampling parameters are created even when the path is empty or the PNG
// fails, so the name stays valid with no image.
void load_lut(shader_preset* preset, shader_lut* lut) {
    gl.GenTextures(1, &lut->texture);
    gl.BindTexture(GL_TEXTURE_2D, lut->texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)lut->wrap_mode);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)lut->wrap_mode);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)lut->filter);
    GLint min_filter = (GLint)lut->filter;
    // With mipmaps, linear filtering samples between levels and nearest picks one level.
    if (lut->mipmap) min_filter = lut->filter == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    if (lut->path.empty()) return;
    if (!upload_png(lut->path.c_str(), preset->max_texture_size)) {
        std::fprintf(stderr, "Unable to read PNG '%s'\n", lut->path.c_str());
        return;
    }
    // Mipmaps are generated only after a successful upload.
    if (lut->mipmap) gl.GenerateMipmap(GL_TEXTURE_2D);
}

void clamp_parameters(shader_preset* preset) {
    for (shader_parameter& parameter : preset->parameters) {
        if (parameter.value < parameter.minimum)
            parameter.value = parameter.minimum;
        else
            parameter.value = std::min(parameter.value, parameter.maximum);
    }
}

// Slots are taken from the end of the 8-slot ring: a depth of 2 uses slots 7 and 6. A zero size
// marks a slot that has no frame yet.
void create_history(shader_preset* preset) {
    for (int k = 0; k < preset->history_depth; k++) {
        shader_history_slot& slot = preset->history[SHADER_HISTORY_SLOTS - 1 - k];
        gl.GenTextures(1, &slot.texture);
        gl.BindTexture(GL_TEXTURE_2D, slot.texture);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        slot.width = slot.height = 0;
    }
    // The copy framebuffers exist only when some pass reads history.
    if (preset->history_depth > 0) {
        gl.GenFramebuffers(1, &preset->history_read_framebuffer);
        gl.GenFramebuffers(1, &preset->history_draw_framebuffer);
    }
}

// The caller's vertex array and buffer bindings are saved and restored. Only the buffer's data is
// filled here.
void create_quad(shader_preset* preset) {
    GLint vertex_array = 0, array_buffer = 0;
    gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);
    gl.GenVertexArrays(1, &preset->vertex_array);
    gl.GenBuffers(1, &preset->vertex_buffer);
    gl.BindVertexArray(preset->vertex_array);
    gl.BindBuffer(GL_ARRAY_BUFFER, preset->vertex_buffer);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof quad_coordinates, quad_coordinates, GL_STATIC_DRAW);
    gl.BindVertexArray((GLuint)vertex_array);
    gl.BindBuffer(GL_ARRAY_BUFFER, (GLuint)array_buffer);
}

// Order matters here. Passes load first and stop at the first failure; the objects already made
// are left for shader_preset_free. Parameters come from reading the pass sources, so clamping
// follows every pass. Lookup textures must be known before locations are found. history_depth is
// set by find_locations before the ring is created.
bool load_gl_objects(shader_preset* preset) {
    for (int i = 1; i <= preset->pass_count; i++)
        if (!load_pass(preset, i)) return false;
    for (shader_lut& lut : preset->luts) load_lut(preset, &lut);
    clamp_parameters(preset);
    for (int i = 1; i <= preset->pass_count; i++) find_locations(preset, i);
    create_history(preset);
    create_quad(preset);
    return true;
}

}  // namespace

// A null or empty path, or GL functions that are not loaded, give null with no message.
shader_preset* shader_preset_load(const char* path) {
    if (!path || !*path || !gl_api_loaded()) return nullptr;
    std::string file = shader_resolve_path(path);
    shader_preset* preset = new shader_preset();
    // A single ".glsl" file is one pass: record 0 for the source picture and record 1 for the
    // shader.
    if (ends_with(file, ".glsl")) {
        preset->pass_count = 1;
        preset->passes.assign(2, shader_pass());
        preset->passes[1].shader_path = file;
    } else if (!shader_preset_parse(preset, file.c_str())) {
        std::fprintf(stderr, "Unable to read file '%s'\n", file.c_str());
        delete preset;
        return nullptr;
    }
    // The limits are read before loading because upload_png checks against max_texture_size.
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &preset->max_texture_size);
    gl.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &preset->max_texture_units);
    // The current program, active unit and unit 0's texture binding are saved. Loading binds
    // textures on unit 0 and calls UseProgram, and all three are restored whether loading succeeds
    // or fails.
    GLint program = 0, texture = 0, active_texture = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    bool loaded = load_gl_objects(preset);
    gl.UseProgram((GLuint)program);
    gl.BindTexture(GL_TEXTURE_2D, (GLuint)texture);
    gl.ActiveTexture((GLenum)active_texture);
    // A failed load is freed only after the state is restored. The free deletes whatever GL
    // objects were already made.
    if (!loaded) {
        shader_preset_free(preset);
        return nullptr;
    }
    return preset;
}

// Without loaded GL functions, only the memory is released.
void shader_preset_free(shader_preset* preset) {
    if (!preset) return;
    if (gl_api_loaded()) {
        // Record 0 is the caller's picture: its texture is not ours to delete.
        for (size_t i = 1; i < preset->passes.size(); i++) {
            shader_pass& pass = preset->passes[i];
            if (pass.program) gl.DeleteProgram(pass.program);
            if (pass.framebuffer) gl.DeleteFramebuffers(1, &pass.framebuffer);
            if (pass.texture) gl.DeleteTextures(1, &pass.texture);
        }
        for (shader_lut& lut : preset->luts)
            if (lut.texture) gl.DeleteTextures(1, &lut.texture);
        // History slots that were never created hold texture 0 and are skipped.
        for (shader_history_slot& slot : preset->history)
            if (slot.texture) gl.DeleteTextures(1, &slot.texture);
        if (preset->history_read_framebuffer) gl.DeleteFramebuffers(1, &preset->history_read_framebuffer);
        if (preset->history_draw_framebuffer) gl.DeleteFramebuffers(1, &preset->history_draw_framebuffer);
        if (preset->vertex_buffer) gl.DeleteBuffers(1, &preset->vertex_buffer);
        if (preset->vertex_array) gl.DeleteVertexArrays(1, &preset->vertex_array);
    }
    delete preset;
}
