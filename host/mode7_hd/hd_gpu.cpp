// The high-resolution Mode 7 renderer: creation and limits, target sizing
// under the memory budget, the two passes and the fallback on OpenGL errors.
#include "host/mode7_hd/hd_gpu.h"

#include <cstdio>
#include <new>

#include "host/video/gl_api.h"
#include "host/mode7_hd/hd_gpu_internal.h"

namespace {

// Minimum driver limits checked by hd_gpu_create; below any of them the renderer is not created.
constexpr uint32_t required_texture_size = 1024;
constexpr uint32_t required_layers = 16;
constexpr GLint required_units = hd_unit_count;

// Indexed by unit: composite_pass binds sampler_names[unit] to unit, so this order must follow
// hd_gpu_unit.
const char* const sampler_names[hd_unit_count] = {
    "native_plane", "object_plane", "palette_plane", "metadata",        "picture",
    "tilemaps",     "affine_plane", "overlay_plane", "coordinate_plane",
};

// Only the picture and tilemap units hold array textures; the other seven are plain 2D textures.
bool is_array_unit(int unit) { return unit == hd_unit_picture || unit == hd_unit_tilemaps; }

GLenum unit_target(int unit) { return is_array_unit(unit) ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D; }

// Integer-format textures such as R16UI and RGBA32I are incomplete under linear filtering in
// OpenGL, so every texture here uses nearest filtering and clamped edges.
void set_nearest(GLenum target) {
    gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Binds each unit's texture to its fixed unit for both passes. The active texture is left at the
// last unit, which hd_gl_state_restore puts back.
void bind_units(const hd_gpu* r) {
    for (int unit = 0; unit < hd_unit_count; unit++) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.BindTexture(unit_target(unit), r->textures[unit]);
    }
}

// Only the two array textures get storage here. The picture holds layer_count layers of 256 x 128
// R16UI, which is 65,536 bytes per layer. The tilemaps hold 16 slots of 1,024 x 512 R8UI, which is
// 524,288 cells each. The plane textures are defined later, at their first use.
void create_textures(hd_gpu* r) {
    gl.GenTextures(hd_unit_count, r->textures);
    gl.GenVertexArrays(1, &r->vertex_array);
    for (int unit = 0; unit < hd_unit_count; unit++) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.BindTexture(unit_target(unit), r->textures[unit]);
        set_nearest(unit_target(unit));
    }
    gl.ActiveTexture(GL_TEXTURE0 + hd_unit_picture);
    gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R16UI, 256, 128, GLsizei(r->layer_count), 0, GL_RED_INTEGER,
                  GL_UNSIGNED_SHORT, nullptr);
    gl.ActiveTexture(GL_TEXTURE0 + hd_unit_tilemaps);
    gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8UI, 1024, 512, GLsizei(hd_gpu_tilemap_slots), 0, GL_RED_INTEGER,
                  GL_UNSIGNED_BYTE, nullptr);
}

// Each name is deleted only when it is nonzero, so an object from a failed hd_gpu_create can be
// released as well.
void release(hd_gpu* r) {
    hd_gpu_timing_free(r);
    // textures[0] stands for all nine textures, since GenTextures fills them in one call.
    if (r->textures[0]) gl.DeleteTextures(hd_unit_count, r->textures);
    if (r->vertex_array) gl.DeleteVertexArrays(1, &r->vertex_array);
    if (r->target_texture) gl.DeleteTextures(1, &r->target_texture);
    if (r->target_framebuffer) gl.DeleteFramebuffers(1, &r->target_framebuffer);
    if (r->coordinate_framebuffer) gl.DeleteFramebuffers(1, &r->coordinate_framebuffer);
    hd_gpu_free_programs(&r->programs);
    hd_gpu_free_caches(r);
    delete r;
}

// Bytes of the RGBA8 target (4 x w x h) plus the RGBA32I coordinate texture: (width + 1) x h
// texels at 16 bytes each. For example, width 256, w 512 and h 448 give 4 x 448 x (512 + 1,028) =
// 2,759,680 bytes.
uint64_t footprint(uint64_t w, uint64_t h, uint32_t width) { return 4 * h * (w + 4 * (uint64_t(width) + 1)); }

// Full-target size for `scale`, halved until it fits; false when even 1 x 1 does not.
bool full_target(const hd_gpu* r, uint32_t scale, uint32_t width, uint32_t lines, uint64_t budget, uint32_t* w,
                 uint32_t* h) {
    uint32_t tw = scale * width, th = scale * lines;
    while (tw > r->max_texture_size || th > r->max_texture_size || footprint(tw, th, width) > budget) {
        if (tw == 1 && th == 1) return false;
        tw = tw > 1 ? tw / 2 : 1;
        th = th > 1 ? th / 2 : 1;
    }
    *w = tw;
    *h = th;
    return true;
}

// Binds the target framebuffer with a w x h texture; false when incomplete.
bool attach_target(hd_gpu* r, uint32_t w, uint32_t h) {
    // Names are created on first use, and the storage is redefined only when the size changes.
    if (!r->target_texture) gl.GenTextures(1, &r->target_texture);
    if (!r->target_framebuffer) gl.GenFramebuffers(1, &r->target_framebuffer);
    if (r->target_width != w || r->target_height != h) {
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, r->target_texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        set_nearest(GL_TEXTURE_2D);
        r->target_width = w;
        r->target_height = h;
    }
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, r->target_framebuffer);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r->target_texture, 0);
    if (gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // Zeroing the recorded size forces TexImage2D to run again on the next call instead of
    // trusting storage that may not exist.
    if (gl.GetError() != GL_NO_ERROR) {
        r->target_width = r->target_height = 0;  // define it again next time
        return false;
    }
    return true;
}

void set_uniform_ui(GLuint program, const char* name, GLuint value) {
    gl.Uniform1ui(gl.GetUniformLocation(program, name), value);
}

// Fills the coordinate texture, one texel wider than the native width and h rows tall, with a
// single three-vertex draw. The texture is redefined only when planes[hd_unit_coordinates] shows a
// different size.
void coordinate_pass(hd_gpu* r, uint32_t scale, uint32_t width, uint32_t lines, uint32_t h) {
    const uint32_t w = width + 1;
    gl.ActiveTexture(GL_TEXTURE0 + hd_unit_coordinates);
    gl.BindTexture(GL_TEXTURE_2D, r->textures[hd_unit_coordinates]);
    hd_gpu_plane_size& size = r->planes[hd_unit_coordinates];
    if (size.width != w || size.height != h) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32I, GLsizei(w), GLsizei(h), 0, GL_RGBA_INTEGER, GL_INT, nullptr);
        size = {w, h};
    }
    if (!r->coordinate_framebuffer) gl.GenFramebuffers(1, &r->coordinate_framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, r->coordinate_framebuffer);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                            r->textures[hd_unit_coordinates], 0);
    const GLuint program = r->programs.coordinates;
    gl.UseProgram(program);
    // These sampler units match the fixed units that bind_units bound.
    gl.Uniform1i(gl.GetUniformLocation(program, "metadata"), hd_unit_metadata);
    gl.Uniform1i(gl.GetUniformLocation(program, "affine_plane"), hd_unit_affine);
    set_uniform_ui(program, "requested_height", scale * lines);
    set_uniform_ui(program, "output_height", h);
    set_uniform_ui(program, "scale", scale);
    gl.Viewport(0, 0, GLsizei(w), GLsizei(h));
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
}

// Rebinds the target framebuffer, because coordinate_pass may have left its own framebuffer bound.
// It passes both the requested size (scale x native) and the actual output size, which can be
// smaller after halving or in visible-samples mode.
void composite_pass(hd_gpu* r, GLuint program, uint32_t scale, uint32_t width, uint32_t lines, uint32_t w,
                    uint32_t h) {
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, r->target_framebuffer);
    gl.UseProgram(program);
    for (int unit = 0; unit < hd_unit_count; unit++)
        gl.Uniform1i(gl.GetUniformLocation(program, sampler_names[unit]), unit);
    gl.Uniform2ui(gl.GetUniformLocation(program, "requested"), scale * width, scale * lines);
    gl.Uniform2ui(gl.GetUniformLocation(program, "output_size"), w, h);
    set_uniform_ui(program, "scale", scale);
    gl.Viewport(0, 0, GLsizei(w), GLsizei(h));
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
}

// A single Mode 7 HD line is enough to send the whole frame down the affine programs.
bool any_affine_line(const ppu_capture_export& capture) {
    for (uint32_t i = 0; i < capture.line_count; i++) {
        if (capture.lines[i].state == ppu_capture_mode7_hd) return true;
    }
    return false;
}

// A null buffer passes. Otherwise the pitch, in bytes, must cover 4 bytes per pixel; for example,
// width 256 needs a pitch of at least 1,024.
bool pitch_ok(const uint32_t* pixels, int pitch, uint32_t width) {
    return pixels == nullptr || (pitch >= 0 && uint64_t(pitch) >= uint64_t(width) * 4);
}

// Upload and both passes into the attached target; false refuses the frame.
bool upload_and_draw(hd_gpu* r, const ppu_capture_export& capture, uint32_t scale, uint32_t w, uint32_t h,
                     const uint32_t* frame, int frame_pitch, const uint32_t* overlay, int overlay_pitch) {
    // A renderer marked as failed refuses every frame here, before it does any OpenGL work.
    if (r->failed || w > r->max_texture_size || h > r->max_texture_size) return false;
    // Each snapshot needs its own picture layer, so more snapshots than layers cannot be drawn.
    if (capture.snapshot_count > r->layer_count) return false;
    if (!pitch_ok(frame, frame_pitch, capture.width) || !pitch_ok(overlay, overlay_pitch, capture.width))
        return false;
    const bool affine = any_affine_line(capture);
    if (affine && !r->programs.composite_affine) return false;
    if (!hd_gpu_staging_resize(&r->staging, capture.width, capture.line_count)) return false;

    // Timing results are collected before the stamp advances.
    hd_gpu_timing_collect(r);
    r->frame_stamp++;
    r->stats.frame_stamp = r->frame_stamp;
    if (!hd_gpu_map_inputs(r, capture)) return false;
    hd_gpu_fill_staging(r, capture, scale, frame, frame_pitch, overlay, overlay_pitch);

    // Marks 0, 1 and 2 bracket the upload and the draw, giving the upload_ns and draw_ns figures.
    hd_gpu_timing_mark(r, 0);
    bind_units(r);
    hd_gpu_upload(r, capture);
    hd_gpu_timing_mark(r, 1);
    gl.BindVertexArray(r->vertex_array);
    r->stats.coordinate_pass = 0;
    if (affine && r->programs.coordinates) {
        coordinate_pass(r, scale, capture.width, capture.line_count, h);
        r->stats.coordinate_pass = 1;
    }
    composite_pass(r, affine ? r->programs.composite_affine : r->programs.composite, scale, capture.width,
                   capture.line_count, w, h);
    hd_gpu_timing_mark(r, 2);

    // The hook runs before the error check, so a test can raise an error that the check then
    // catches.
    if (r->after_draw_hook) r->after_draw_hook(r->after_draw_user);
    const GLenum error = gl.GetError();
    // Any OpenGL error disables the renderer for good: failed is never cleared, so every later
    // frame falls back to native.
    if (error != GL_NO_ERROR) {
        r->failed = true;
        std::fprintf(stderr, "SNES HD GPU error0x%x; native fallback\n", error);
        hd_gl_clear_errors();
        return false;
    }
    return true;
}

}  // namespace

// Checks the context's limits, builds the programs (the affine pair only at version 40 or above),
// then creates textures and timers between a state save and restore. Any failure releases what
// exists and returns null.
hd_gpu* hd_gpu_create() {
    if (!gl_api_loaded()) return nullptr;
    hd_gl_clear_errors();
    GLint max_texture = 0, max_layers = 0, max_units = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
    gl.GetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &max_layers);
    gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &max_units);
    if (max_texture < GLint(required_texture_size) || max_layers < GLint(required_layers) ||
        max_units < required_units)
        return nullptr;

    hd_gpu* r = new (std::nothrow) hd_gpu;
    if (!r) return nullptr;
    r->max_texture_size = uint32_t(max_texture);
    // Capped at hd_gpu_max_layers: a driver reporting 2,048 layers gives 256, and one reporting 16
    // gives 16.
    r->layer_count = max_layers < GLint(hd_gpu_max_layers) ? uint32_t(max_layers) : hd_gpu_max_layers;
    r->layers.resize(r->layer_count);
    if (!hd_gpu_build_programs(&r->programs, gl_api_version() >= 40)) {
        release(r);
        return nullptr;
    }

    // Creation changes texture bindings, so the backend's state is saved around it. The error
    // check after the restore covers every call made since hd_gl_clear_errors.
    hd_gl_state saved;
    hd_gl_state_save(&saved);
    hd_gl_state_prepare();
    create_textures(r);
    hd_gpu_timing_create(r);
    hd_gl_state_restore(&saved);
    if (gl.GetError() != GL_NO_ERROR) {
        hd_gl_clear_errors();
        release(r);
        return nullptr;
    }
    // GetString can return null, and "?" is printed then.
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    std::fprintf(stderr, "SNES HD GPU available: %s, max texture%u, source layers%u\n", renderer ? renderer : "?",
                 r->max_texture_size, r->layer_count);
    return r;
}

// Validates the capture and its sizes, chooses the target size, then attaches the target and draws
// inside one save/restore of OpenGL state. On success, result points at the renderer's target
// texture.
bool hd_gpu_draw(hd_gpu* r, const ppu_capture_set* set, uint32_t scale, int viewport_width, int viewport_height,
                 bool visible_samples, uint64_t budget_bytes, const uint32_t* frame, int frame_pitch,
                 const uint32_t* overlay, int overlay_pitch, hd_gpu_result* result) {
    if (!r || !result) return false;
    ppu_capture_export capture;
    if (!ppu_capture_describe(set, &capture)) return false;
    const uint32_t width = capture.width, lines = capture.line_count;
    if (width < 1 || width > ppu_capture_max_width || lines < 1 || lines > ppu_capture_set_max_lines) return false;
    // budget_bytes must be above 3, and scale must lie between 1 and 64.
    if (scale < 1 || scale > 64 || budget_bytes <= 3) return false;

    uint32_t w = 0, h = 0;
    // The full-target fit is checked even in visible-samples mode, so a frame refused here is
    // refused in both modes.
    if (!full_target(r, scale, width, lines, budget_bytes, &w, &h)) return false;
    // The viewport size is used exactly, without halving; a viewport that does not fit refuses the
    // frame.
    if (visible_samples) {
        if (viewport_width < 1 || viewport_height < 1) return false;
        w = uint32_t(viewport_width);
        h = uint32_t(viewport_height);
        if (w > r->max_texture_size || h > r->max_texture_size || footprint(w, h, width) > budget_bytes)
            return false;
    }
    // The stats record the sizes even when the draw that follows fails.
    r->stats.requested_width = scale * width;
    r->stats.requested_height = scale * lines;
    r->stats.target_width = w;
    r->stats.target_height = h;

    // Errors are cleared after the save, so a failed attach or draw sees only its own errors. The
    // restore runs on both success and failure.
    hd_gl_state saved;
    hd_gl_state_save(&saved);
    hd_gl_clear_errors();
    hd_gl_state_prepare();
    bool drawn = attach_target(r, w, h);
    if (drawn) drawn = upload_and_draw(r, capture, scale, w, h, frame, frame_pitch, overlay, overlay_pitch);
    hd_gl_state_restore(&saved);
    if (!drawn) return false;

    const int mode = visible_samples ? 1 : 0;
    // Logs only when the size, scale or mode changes; the byte count covers the target alone.
    if (w != r->last_width || h != r->last_height || scale != r->last_scale || mode != r->last_mode) {
        std::fprintf(stderr, "[snes-hd] mode=%s requested=%ux raster=%ux%u target=%ux%u bytes=%llu\n",
                     visible_samples ? "visible-samples" : "full-target", scale, scale * width, scale * lines, w, h,
                     static_cast<unsigned long long>(uint64_t(w) * h * 4));
    }
    // These values change only after a successful draw, so a refused frame does not hide the next
    // change from the log.
    r->last_width = w;
    r->last_height = h;
    r->last_scale = scale;
    r->last_mode = mode;
    *result = {r->target_texture, w, h, visible_samples ? 1u : 0u};
    return true;
}

bool hd_gpu_failed(const hd_gpu* r) { return r && r->failed; }

const hd_gpu_stats* hd_gpu_last_stats(const hd_gpu* r) { return r ? &r->stats : nullptr; }

bool hd_gpu_has_affine(const hd_gpu* r) { return r && r->programs.composite_affine != 0; }

void hd_gpu_free(hd_gpu* r) {
    if (r) release(r);
}

void hd_gpu_test_limit_max_texture(hd_gpu* r, uint32_t texels) {
    // Only lowers the limit, never raises it.
    if (texels < r->max_texture_size) r->max_texture_size = texels;
}

void hd_gpu_test_set_after_draw_hook(hd_gpu* r, void (*hook)(void* user), void* user) {
    r->after_draw_hook = hook;
    r->after_draw_user = user;
}

// Deletes both programs and zeroes them, so hd_gpu_has_affine returns false and frames with affine
// lines are refused.
void hd_gpu_test_drop_affine(hd_gpu* r) {
    if (r->programs.coordinates) gl.DeleteProgram(r->programs.coordinates);
    if (r->programs.composite_affine) gl.DeleteProgram(r->programs.composite_affine);
    r->programs.coordinates = 0;
    r->programs.composite_affine = 0;
}

// Lists the nine unit textures and the target texture, skipping zero names. The count never
// exceeds capacity, and framebuffers are not included.
int hd_gpu_test_textures(const hd_gpu* r, uint32_t* names, int capacity) {
    int count = 0;
    auto add = [&](GLuint name) {
        if (name && count < capacity) names[count++] = name;
    };
    for (GLuint t : r->textures) add(t);
    add(r->target_texture);
    return count;
}
