// Drawing one frame through a preset's passes, and keeping the copies of
// earlier frames that the "Prev" inputs show.
#include <algorithm>

#include "host/video/gl_api.h"
#include "host/config/host_config.h"
#include "host/shaders/shader_preset.h"

namespace {

// Byte offsets of two coordinate sets in the vertex buffer: 4 vertices × 2 floats × 4 bytes = 32
// bytes per set.
const uintptr_t coordinate_set_a = 0;
const uintptr_t coordinate_set_b = 32;

// What one pass's draw has set up, to be undone after it.
struct pass_binding {
    // Texture units are taken in order from 0; the pass input, bound first, gets unit 0 when its
    // sampler exists.
    int next_unit = 0;
    // Attributes are recorded so that they can be disabled after the draw; any past 64 are enabled
    // but not recorded.
    int enabled_attributes[64];
    int enabled_count = 0;
};

void enable_coordinates(pass_binding* binding, int attribute, uintptr_t offset) {
    // A negative location means the program has no such attribute, and nothing is enabled.
    if (attribute < 0) return;
    gl.EnableVertexAttribArray((GLuint)attribute);
    gl.VertexAttribPointer((GLuint)attribute, 2, GL_FLOAT, GL_FALSE, 0, (const void*)offset);
    if (binding->enabled_count < 64) binding->enabled_attributes[binding->enabled_count++] = attribute;
}

// Binds a set's texture on the next free unit; a nonzero filter and wrap
// mode are applied to the texture there.
void bind_set(const shader_preset* preset, pass_binding* binding, const shader_uniform_set& set, uint32_t texture,
              int width, int height, uintptr_t coordinates, GLint filter = 0, GLint wrap_mode = 0) {
    // A texture is bound only if the sampler uniform exists and a unit is still free, while the
    // size uniforms are set either way.
    if (set.texture >= 0 && binding->next_unit < preset->max_texture_units) {
        gl.ActiveTexture(GL_TEXTURE0 + (GLenum)binding->next_unit);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        // A zero filter leaves the texture's own sampling state untouched. Only history frames
        // pass one in.
        if (filter) {
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap_mode);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap_mode);
        }
        gl.Uniform1i(set.texture, binding->next_unit);
        binding->next_unit++;
    }
    if (set.input_size >= 0) gl.Uniform2f(set.input_size, (float)width, (float)height);
    // Both uniforms get the same size, since each texture is allocated at exactly the picture's
    // size.
    if (set.texture_size >= 0) gl.Uniform2f(set.texture_size, (float)width, (float)height);
    enable_coordinates(binding, set.tex_coord, coordinates);
}

// The uniform's declared type picks the Uniform call, because GL needs the call to match the
// uniform's type.
void set_scalar(int location, uint32_t type, int32_t value) {
    if (type == GL_FLOAT)
        gl.Uniform1f(location, (float)value);
    else if (type == GL_UNSIGNED_INT)
        gl.Uniform1ui(location, (GLuint)value);
    else
        gl.Uniform1i(location, value);
}

// E.g. source scale 2 with previous 320 gives 640; viewport scale 0.5 at 1280 gives 640; absolute
// 256 gives 256; unset gives the viewport on the last pass, otherwise previous × scale.
uint16_t output_extent(uint8_t type, float scale, int previous, int viewport, bool last, int max_size) {
    double extent;
    if (type == SHADER_SCALE_SOURCE)
        extent = previous * (double)scale;
    else if (type == SHADER_SCALE_VIEWPORT)
        extent = viewport * (double)scale;
    else if (type == SHADER_SCALE_ABSOLUTE)
        extent = scale;
    else
        extent = last ? viewport : previous * (double)scale;
    // A zero, negative or oversized target cannot be drawn into.
    double limit = std::min(max_size, 65535);
    // Written as !(extent >= 1) so that NaN also becomes 1.
    if (!(extent >= 1)) extent = 1;
    if (extent > limit) extent = limit;
    // The cast drops the fraction: 333 × 0.5 = 166.5 gives 166.
    return (uint16_t)extent;
}

// The target's storage is specified again every frame at the size just computed; sRGB wins when
// both sRGB and float are set.
void prepare_target(shader_pass* pass) {
    gl.BindTexture(GL_TEXTURE_2D, pass->texture);
    if (pass->srgb_framebuffer)
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, pass->width, pass->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      nullptr);
    else if (pass->float_framebuffer)
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, pass->width, pass->height, 0, GL_RGBA, GL_FLOAT, nullptr);
    else
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pass->width, pass->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      nullptr);
    gl.BindFramebuffer(GL_FRAMEBUFFER, pass->framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pass->texture, 0);
    gl.Viewport(0, 0, pass->width, pass->height);
    // sRGB conversion on write is switched on only for an sRGB target, and draw_pass turns it off
    // after drawing.
    if (pass->srgb_framebuffer) gl.Enable(GL_FRAMEBUFFER_SRGB);
}

// Filter and wrap of the texture a pass reads; returns the filter for the
// pass's other frame inputs.
GLint prepare_input(const shader_pass& pass, uint32_t texture, bool last) {
    // A zero filter means the preset left it unset: the last pass follows the linear filtering
    // setting, and every other pass uses nearest.
    GLint filter = (GLint)pass.filter;
    if (!filter) filter = last && g_config.linear_filtering ? GL_LINEAR : GL_NEAREST;
    // The state is set on unit 0, where bind_set puts the pass input.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    GLint min_filter = filter;
    if (pass.mipmap_input) {
        // Mipmaps are rebuilt on every draw because the input's pixels change each frame.
        gl.GenerateMipmap(GL_TEXTURE_2D);
        min_filter = filter == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)pass.wrap_mode);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)pass.wrap_mode);
    return filter;
}

void draw_pass(shader_preset* preset, int i) {
    shader_pass& pass = preset->passes[(size_t)i];
    // For pass 1 the input is passes[0], the source picture.
    const shader_pass& input = preset->passes[(size_t)i - 1];
    const shader_pass& source = preset->passes[0];
    bool last = i == preset->pass_count;
    // The last pass, which draws into the caller's framebuffer, takes texture coordinates from the
    // second set. Vertex positions always come from the first.
    uintptr_t coordinates = last ? coordinate_set_b : coordinate_set_a;
    GLint filter = prepare_input(pass, input.texture, last);

    gl.UseProgram(pass.program);
    pass_binding binding;
    bind_set(preset, &binding, pass.input, input.texture, input.width, input.height, coordinates);
    if (pass.output_size >= 0) gl.Uniform2f(pass.output_size, pass.width, pass.height);
    if (pass.frame_count >= 0) {
        uint32_t count = preset->frame_count;
        // E.g. frame_count_mod 3 gives 0, 1, 2, 0, …; zero or negative means no wrap.
        if (pass.frame_count_mod > 0) count %= (uint32_t)pass.frame_count_mod;
        set_scalar(pass.frame_count, pass.frame_count_type, (int32_t)count);
    }
    // The direction is always 1.
    if (pass.frame_direction >= 0) set_scalar(pass.frame_direction, pass.frame_direction_type, 1);
    enable_coordinates(&binding, pass.lut_tex_coord, coordinates);
    enable_coordinates(&binding, pass.vertex_coord, coordinate_set_a);
    bind_set(preset, &binding, pass.orig, source.texture, source.width, source.height, coordinates);
    for (int k = 0; k < preset->history_depth; k++) {
        // rotate_history stored the picture of frame f at slot f, and frame_count has since gone
        // up by one, so k = 0 is the frame just before this one. An empty slot (width 0) is
        // skipped.
        const shader_history_slot& slot = preset->history[(preset->frame_count - 1 - (uint32_t)k) % SHADER_HISTORY_SLOTS];
        if (!slot.width) continue;
        // Earlier frames are filtered like the picture this pass reads.
        bind_set(preset, &binding, pass.prev[k], slot.texture, slot.width, slot.height, coordinates, filter,
                 (GLint)pass.wrap_mode);
    }
    for (size_t l = 0; l < preset->luts.size(); l++) {
        // pass.lut follows the order of preset->luts; a LUT with no sampler in this program, or
        // with no free unit left, is skipped.
        if (pass.lut[l] < 0 || binding.next_unit >= preset->max_texture_units) continue;
        gl.ActiveTexture(GL_TEXTURE0 + (GLenum)binding.next_unit);
        gl.BindTexture(GL_TEXTURE_2D, preset->luts[l].texture);
        gl.Uniform1i(pass.lut[l], binding.next_unit);
        binding.next_unit++;
    }
    // pass[k] is the output of passes[k], counted from the first pass; only passes before this one
    // exist yet.
    for (int k = 1; k < i; k++) {
        const shader_pass& earlier = preset->passes[(size_t)k];
        bind_set(preset, &binding, pass.pass[(size_t)k], earlier.texture, earlier.width, earlier.height, coordinates);
    }
    // pass_prev counts back from this pass: for i = 3, m = 1 is passes[2] and m = 2 is passes[1].
    for (int m = 1; m < i; m++) {
        const shader_pass& earlier = preset->passes[(size_t)(i - m)];
        bind_set(preset, &binding, pass.pass_prev[(size_t)m], earlier.texture, earlier.width, earlier.height,
                 coordinates);
    }
    // Locations are kept per pass as numbered in the file, hence i - 1.
    for (const shader_parameter& parameter : preset->parameters)
        if (parameter.location[i - 1] >= 0) gl.Uniform1f(parameter.location[i - 1], parameter.value);

    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    for (int a = 0; a < binding.enabled_count; a++) gl.DisableVertexAttribArray((GLuint)binding.enabled_attributes[a]);
    // Units are released from the highest down, so unit 0 is active at the end.
    for (int unit = binding.next_unit - 1; unit >= 0; unit--) {
        gl.ActiveTexture(GL_TEXTURE0 + (GLenum)unit);
        gl.BindTexture(GL_TEXTURE_2D, 0);
    }
    // For the last pass prepare_target never ran, so sRGB writes were never switched on.
    if (!last && pass.srgb_framebuffer) gl.Disable(GL_FRAMEBUFFER_SRGB);
}

// The texture that falls out of the ring takes a copy of this frame's
// source picture and becomes the newest entry; the caller's texture is only
// read.
void rotate_history(shader_preset* preset) {
    if (preset->history_depth <= 0) return;
    const shader_pass& source = preset->passes[0];
    // The slot that held the frame history_depth frames back is no longer read from the next frame
    // on; e.g. with depth 2 at frame 10 it is the slot of frame 8, and the next frame reads frames
    // 10 and 9.
    uint32_t oldest = (preset->frame_count - (uint32_t)preset->history_depth) % SHADER_HISTORY_SLOTS;
    uint32_t newest = preset->frame_count % SHADER_HISTORY_SLOTS;
    shader_history_slot slot = preset->history[oldest];
    // The old slot is cleared so that its texture is held in one slot only.
    preset->history[oldest] = shader_history_slot{};
    if (source.texture && source.width && source.height) {
        gl.BindTexture(GL_TEXTURE_2D, slot.texture);
        // Storage is specified again only when the source size has changed.
        if (slot.width != source.width || slot.height != source.height)
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width, source.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          nullptr);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, preset->history_read_framebuffer);
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.texture, 0);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, preset->history_draw_framebuffer);
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot.texture, 0);
        // The sizes are equal, so this is a plain copy.
        gl.BlitFramebuffer(0, 0, source.width, source.height, 0, 0, source.width, source.height,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Hold no reference to the caller's texture past this frame.
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        slot.width = source.width;
        slot.height = source.height;
    } else {
        // Without a source picture the slot is marked empty, so draw_pass skips it.
        slot.width = slot.height = 0;
    }
    preset->history[newest] = slot;
}

}  // namespace

void shader_preset_render(shader_preset* preset, const gl_source* source, int x, int y, int width, int height) {
    if (!preset || !source || !gl_api_loaded()) return;
    // The caller's GL state is read here and restored after the passes.
    GLint draw_framebuffer = 0, read_framebuffer = 0, program = 0, vertex_array = 0, array_buffer = 0;
    GLint active_texture = 0, viewport[4] = {};
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_framebuffer);
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);
    gl.GetIntegerv(GL_VIEWPORT, viewport);

    shader_pass& record0 = preset->passes[0];
    // passes[0] only points at the caller's texture, and is set again each frame.
    record0.texture = source->texture;
    record0.width = source->width;
    record0.height = source->height;
    gl.BindVertexArray(preset->vertex_array);
    gl.BindBuffer(GL_ARRAY_BUFFER, preset->vertex_buffer);

    for (int i = 1; i <= preset->pass_count; i++) {
        shader_pass& pass = preset->passes[(size_t)i];
        const shader_pass& previous = preset->passes[(size_t)i - 1];
        bool last = i == preset->pass_count;
        // Sizes are recomputed every frame from the pass before, so the whole chain follows
        // changes in the source size.
        pass.width = output_extent(pass.scale_type_x, pass.scale_x, previous.width, width, last,
                                   preset->max_texture_size);
        pass.height = output_extent(pass.scale_type_y, pass.scale_y, previous.height, height, last,
                                    preset->max_texture_size);
        if (last) {
            // The last pass draws straight into the caller's draw framebuffer, in the given
            // rectangle.
            gl.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)draw_framebuffer);
            gl.Viewport(x, y, width, height);
        } else {
            prepare_target(&pass);
        }
        draw_pass(preset, i);
    }

    // Runs after all passes, so this frame's passes see only earlier frames.
    rotate_history(preset);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)draw_framebuffer);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)read_framebuffer);
    gl.UseProgram((GLuint)program);
    gl.BindVertexArray((GLuint)vertex_array);
    gl.BindBuffer(GL_ARRAY_BUFFER, (GLuint)array_buffer);
    gl.ActiveTexture((GLenum)active_texture);
    gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Counted last: draw_pass and rotate_history both use the count from before the increment.
    preset->frame_count++;
}
