// Saving and restoring the OpenGL state the high-resolution renderer touches,
// so the backend's frame continues exactly as it left it.
#include "host/video/gl_api.h"
#include "host/mode7_hd/hd_gpu_internal.h"

namespace {

// Reads a capability in the same GLboolean type that hd_gl_state stores it in.
GLboolean enabled(GLenum cap) { return gl.IsEnabled(cap); }

void set_enabled(GLenum cap, GLboolean on) {
    if (on)
        gl.Enable(cap);
    else
        gl.Disable(cap);
}

}  // namespace

// Saves only the nine units the renderer binds, each for both the 2D and the array target, since
// either kind may be bound there. The loop moves the active unit, so the saved unit is restored at
// the end.
void hd_gl_state_save(hd_gl_state* s) {
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &s->program);
    gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &s->vertex_array);
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &s->active_texture);
    gl.GetIntegerv(GL_VIEWPORT, s->viewport);
    gl.GetIntegerv(GL_SCISSOR_BOX, s->scissor_box);
    gl.GetBooleanv(GL_COLOR_WRITEMASK, s->colour_mask);
    s->blend = enabled(GL_BLEND);
    s->depth_test = enabled(GL_DEPTH_TEST);
    s->cull_face = enabled(GL_CULL_FACE);
    s->scissor_test = enabled(GL_SCISSOR_TEST);
    s->framebuffer_srgb = enabled(GL_FRAMEBUFFER_SRGB);
    gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &s->unpack_alignment);
    gl.GetIntegerv(GL_UNPACK_ROW_LENGTH, &s->unpack_row_length);
    gl.GetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &s->unpack_buffer);
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s->draw_framebuffer);
    for (int unit = 0; unit < hd_unit_count; unit++) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &s->texture_2d[unit]);
        gl.GetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &s->texture_2d_array[unit]);
    }
    gl.ActiveTexture(GLenum(s->active_texture));
}

// Unit bindings are restored first, because the loop changes the active unit; the saved active
// unit is set only afterwards.
void hd_gl_state_restore(const hd_gl_state* s) {
    for (int unit = 0; unit < hd_unit_count; unit++) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.BindTexture(GL_TEXTURE_2D, GLuint(s->texture_2d[unit]));
        gl.BindTexture(GL_TEXTURE_2D_ARRAY, GLuint(s->texture_2d_array[unit]));
    }
    gl.ActiveTexture(GLenum(s->active_texture));
    gl.UseProgram(GLuint(s->program));
    gl.BindVertexArray(GLuint(s->vertex_array));
    gl.Viewport(s->viewport[0], s->viewport[1], s->viewport[2], s->viewport[3]);
    gl.Scissor(s->scissor_box[0], s->scissor_box[1], s->scissor_box[2], s->scissor_box[3]);
    gl.ColorMask(s->colour_mask[0], s->colour_mask[1], s->colour_mask[2], s->colour_mask[3]);
    set_enabled(GL_BLEND, s->blend);
    set_enabled(GL_DEPTH_TEST, s->depth_test);
    set_enabled(GL_CULL_FACE, s->cull_face);
    set_enabled(GL_SCISSOR_TEST, s->scissor_test);
    set_enabled(GL_FRAMEBUFFER_SRGB, s->framebuffer_srgb);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, s->unpack_alignment);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, s->unpack_row_length);
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(s->unpack_buffer));
    // The draw framebuffer comes last, undoing the target or coordinate framebuffer that the
    // passes bound.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(s->draw_framebuffer));
}

// Alignment 1 with row length 0 uploads tightly packed rows of any width. Unbinding the unpack
// buffer makes upload pointers refer to client memory. Turning off blending, depth, culling,
// scissor and sRGB lets the passes write raw values over the whole viewport.
void hd_gl_state_prepare() {
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_FRAMEBUFFER_SRGB);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The 32-read cap stops the loop on a context that never stops reporting errors.
void hd_gl_clear_errors() {
    // A lost context can report errors forever; a few reads empty any real queue.
    for (int i = 0; i < 32 && gl.GetError() != GL_NO_ERROR; i++) {
    }
}
